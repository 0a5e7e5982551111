#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "printing/PdfOutline.h"
#include "printing/UExportDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SafeFile;
class TFormulData;

// What an export takes: 0 the visible document, 1 the set it belongs to,
// 2 every open document.
std::vector<TFormulData*> ExportDocuments(TFormulData* Data, const std::vector<TFormulData*>& Set, int What);
int ExportPageCount(TFormulData* Data, const std::vector<TFormulData*>& Set, int What);

// A name the file edit accepts: the file's own name is not empty and holds none of
// < > " ? * | (the folder part is a path and may hold slashes).
bool IsValidExportFileName(const QString& FileName);

// Writes an export file whole or not at all, readable by its owner only when new; False,
// after a message saying why, when it cannot be written.
bool SaveExportFile(const QString& FileName, const QByteArray& Bytes);
// Tells the user why File, an export to FileName, was not saved.
void TellExportFileFailed(const QString& FileName, const SafeFile& File);

// Writes the documents as one PDF, each page on a PDF page of its sheet's size,
// with the fonts embedded and an outline: the document's short caption, then
// " Strona:" and the page number for each of its pages. Pages reach the disk as they
// are made, under a progress window whose "Przerwij" stops the export. The file
// appears whole or not at all; False when stopped, and after a message when it
// cannot be written. A file the outline could not be added to is written without
// it, and the user is told. False at once while another export runs.
bool WritePDF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, const QString& FileName,
              bool AutoLaunch, bool UsePrinter, int What);

// How the outline of a finished PDF is made (PdfOutlineUpdate): the bytes appended to the
// file; nothing leaves the PDF without one.
using TPdfOutlineStep =
    std::function<std::optional<QByteArray>(const TPdfParts& Pdf, const QList<TPdfOutlineEntry>& Entries)>;
TPdfOutlineStep& PdfOutlineStep();

class TForm_ExportPDF0 : public TExportDialog {
public:
    explicit TForm_ExportPDF0(QWidget* Parent = nullptr);

    QWidget* p_ToFile;
    QLabel* Label1;
    QWidget* p_PrinterList;
    QPushButton* b_ShowPDF;
    QCheckBox* c_AutoLaunch;

    TFormulData* Data = nullptr;
    std::vector<TFormulData*> Set;
    QWidget* ParentControl = nullptr;

    void Button1Click();
    void b_ShowPDFClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void AddItem(const QString& Caption);
};

// The program's dialog: the visible document or all open documents.
class TForm_ExportPDF : public TForm_ExportPDF0 {
public:
    explicit TForm_ExportPDF(QWidget* Parent = nullptr);
};

// The dialog class the export is made from; start-up puts TForm_ExportPDF in.
std::function<std::unique_ptr<TForm_ExportPDF0>()>& ExportPDFDialogClass();
// The one dialog of the program's run, made on first use.
TForm_ExportPDF0& ExportPDFDialog();
void FreeExportPDFDialog();
// The viewer option of the last accepted export.
extern bool AutoLaunch;

bool ShowExportPDFDialog(QString& FileName, int& What, bool& UsePrinter, const QString& ProposedFileName = {});
bool ShowSendPDFDialog(QString& FileName, int& What, bool& UsePrinter, const std::vector<TFormulData*>& Set,
                       QWidget* Parent, TFormulData* Data);
bool ExportToPDF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                 const QString& ProposedFileName = {});
bool ExportToPDFForMail(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, QString& FileName);
