#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class TFormulData;

// What the document windows and the rooms above them (printing, the update) offer each
// other without knowing each other's windows. A Window here is the document window's
// working area, the widget that calls the hook.

// The exports the printing subsystem plugs in; until then their items stay
// disabled. Each takes the current document, the control its page view lies in
// and the documents of all tabs; an export to a file also the file it proposes.
struct TDocumentExports {
    std::function<bool(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                       const QString& ProposedFileName)>
        ExportToPDF;
    std::function<bool(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, QString& FileName)>
        ExportToPDFForMail;
    std::function<bool(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                       const QString& ProposedFileName)>
        ExportToEMF;
};
TDocumentExports& DocumentExportsHook();

// The print window the printing subsystem plugs in; until then "Drukuj" does nothing.
struct TPrintWindowHooks {
    // Shows Data in the program's print window.
    std::function<void(QWidget* Window, TFormulData* Data)> Show;
    // Data is about to leave its window: a print window only showing it lets go of it.
    std::function<void(TFormulData* Data)> DocumentClosing;
    // Data left its window: a print window printing it may take it over (Data moved).
    std::function<void(std::unique_ptr<TFormulData>& Data)> TakeDocument;
    // Asked before the window's documents close; false keeps them.
    std::function<bool(QWidget* Window)> CanClose;
};
TPrintWindowHooks& PrintWindowHook();

// What the document windows tell the rooms above them of themselves: installed by the
// document window's room with its first window; while none exists there is none to ask.
struct TDocumentWindows {
    // The documents of Window, in order.
    std::function<std::vector<TFormulData*>(QWidget* Window)> Documents;
    // The title of the first window whose current document is Data; nothing when none shows it.
    std::function<std::optional<QString>(const TFormulData* Data)> TitleShowing;
    // Asks every window, the last made first, whether it may close, as when the program
    // ends; false at the first that refuses.
    std::function<bool()> AllMayClose;
    // The file an export of Data's set is proposed as (the documents folder and the set's
    // name, as its save proposes, with Extension); empty when no window holds Data.
    std::function<QString(const TFormulData* Data, const QString& Extension)> ProposedFile;
};
TDocumentWindows& DocumentWindows();
