/*
 * Fills the shared DocumentWindows() table with lambdas that answer questions about the open
 * documents. Those that need the open frames ask FormulWindowList() anew at each call, so the
 * table holds no frame pointer that could outlive its window.
 */
#include "docwindow/DocumentWindowServices.h"

#include <algorithm>

#include "formview/DocumentWindowHooks.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/USaveSet.h"

void InstallDocumentWindows()
{
    TDocumentWindows& windows = DocumentWindows();
    if (windows.Documents)
        return;
    windows.Documents = [](QWidget* Window) {
        const auto* frame = qobject_cast<const TFrame_FormulWindow*>(Window);
        // The cast gives null for a null pointer or another kind of widget, and the caller then
        // gets an empty list.
        return frame ? frame->DocumentList() : std::vector<TFormulData*>();
    };
    windows.TitleShowing = [](const TFormulData* Data) -> std::optional<QString> {
        for (TFrame_FormulWindow* frame : FormulWindowList())
            if (frame->ActiveDocument() == Data)
                return frame->window()->windowTitle();
        return std::nullopt;
    };
    windows.AllMayClose = [] {
        // The frames go in back to front: for A, B, C the check receives C, B, A.
        const std::vector<TFrame_FormulWindow*> frames = FormulWindowList();
        return CanCloseWindows(std::vector<TSaveSetHost*>(frames.rbegin(), frames.rend()));
    };
    windows.ProposedFile = [](const TFormulData* Data, const QString& Extension) {
        for (TFrame_FormulWindow* frame : FormulWindowList()) {
            const std::vector<TFormulData*> documents = frame->DocumentList();
            if (std::find(documents.begin(), documents.end(), Data) != documents.end())
                return frame->ProposedExportFile(Extension);
        }
        return QString();
    };
}
