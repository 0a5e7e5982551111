#pragma once

// Offers the rooms above the document windows what they may know of them
// (formview/DocumentWindowHooks.h: DocumentWindows). Called as each window is made;
// the first call installs it.
void InstallDocumentWindows();
