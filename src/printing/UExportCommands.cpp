/*
 * Plugs the PDF and EMF exports into the document windows at start-up; the EMF factory must be set
 * before that dialog is first made.
 */
#include "printing/UExportCommands.h"

#include "formview/DocumentWindowHooks.h"
#include "printing/UExportEMF.h"
#include "printing/UExportPDF.h"

void RegisterDocumentExports()
{
    ExportPDFDialogClass() = [] { return std::make_unique<TForm_ExportPDF>(); };
    TDocumentExports& hook = DocumentExportsHook();
    hook.ExportToPDF = ExportToPDF;
    hook.ExportToPDFForMail = ExportToPDFForMail;
    ExportEMFDialogClass() = [] { return std::make_unique<TForm_ExportEMF>(); };
    hook.ExportToEMF = ExportToEMF;
}
