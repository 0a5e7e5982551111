#pragma once

// The folders page of the settings dialog. Until the page itself is built, its unit
// registers the default of the documents folder, from the start-up sequence: the user's
// documents folder + "Dokumenty ZAv" (section default of "DocumentsDir_def"), where the
// open and save dialogs start.
void RegisterFoldersParamsDefaults();
