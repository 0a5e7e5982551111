#include "printing/UExportCommands.h"

#include "printing/UExportEMF.h"
#include "printing/UExportPDF.h"
#include "shell/FormulWindow_Frame.h"

void RegisterDocumentExports()
{
    ExportPDFDialogClass() = [] { return std::make_unique<TForm_ExportPDF>(); };
    TDocumentExports& hook = DocumentExportsHook();
    hook.ExportToPDF = ExportToPDF;
    hook.ExportToPDFForMail = ExportToPDFForMail;
    ExportEMFDialogClass() = [] { return std::make_unique<TForm_ExportEMF>(); };
    hook.ExportToEMF = ExportToEMF;
}
