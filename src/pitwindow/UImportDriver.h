#pragma once
#include <QString>

class TForm_Import2006;
class TFormulWindowController;

// The filing mode of the set: field "1005" of the last document that has one; 0 when none.
int ImportFilingMode(TFormulWindowController& C);

struct TImportOutcome {
    bool Written = false;   // identification data or amounts went into the set
    bool NeedsPitD = false; // amounts to carry but no PIT/D in the set
};

// What an import brings into the set held by C once its documents are there: the
// identification lines as the user chose, the housing amounts into PIT/D, then one full
// recalculation and one undo step named "Import " + ItemCaption. Every step, and what the
// importer could not take over, goes into the program's report.
TImportOutcome ApplyImportResults(TFormulWindowController& C, TForm_Import2006& Imp, const QString& ItemCaption);

// The amounts message of a set without PIT/D.
QString ImportNeedsPitDText();

class TForm_PITWindow;

// The import command of the tax-return window: runs the importer (owned by the call),
// opens the set it made (in Window when that is empty, else in a new tax-return window),
// then applies the data as above. The window that received the import; null when cancelled.
TForm_PITWindow* RunImportInPITWindow(TForm_PITWindow* Window, TForm_Import2006* Importer, const QString& ItemCaption);

// The caption of the window's "Z Zefo 2006" item, which names the import's undo step.
QString ImportMenuItemCaption(TForm_PITWindow& Window);
