#pragma once

// Start-up: the export dialogs of the program (the visible document or all open
// documents) and the document window's "Do PDF", "e-mail z PDF" and
// "Do metapliku (EMF)" commands.
void RegisterDocumentExports();
