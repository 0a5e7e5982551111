#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "printing/UExportDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TFormulData;
enum class TEmfRecords;

// The file of page N (Page) or of document N: the name's base, "_s" or "_d", N
// with at least three digits, the name's extension.
QString EMFNumberedFileName(const QString& FileName, bool Page, int N);

// The files an export of Documents to FileName writes (What and Where as in WriteEMF).
QStringList EMFFileNames(const std::vector<TFormulData*>& Documents, const QString& FileName, int What, int Where);

// Writes the documents' pages as enhanced metafiles at Scale percent: Where 0 each
// page in a file of its own, 1 all pages one under the other in FileName, 2 each
// document in a file. Every file appears whole or not at all; False, after a
// message, when one cannot be written.
bool WriteEMF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set, const QString& FileName,
              int Scale, int What, bool AAFont, int Where, bool UsePrinter);

// Where the export's metafiles keep their records while painted: on disk, so that a file of
// many pages takes no more memory than a page of it (a test makes them in memory to compare).
TEmfRecords& EMFExportRecords();

class TForm_ExportEMF0 : public TExportDialog {
public:
    explicit TForm_ExportEMF0(QWidget* Parent = nullptr);

    QComboBox* l_Scale;
    QSpinBox* UpDown_Scale;
    QCheckBox* c_AAFont;
    QGroupBox* rg_To;
    QButtonGroup* rg_ToItems;

    int Where() const;
    int Scale() const;
    void SetScale(int Percent);
    void Button1Click();

protected:
    void showEvent(QShowEvent* Event) override;
};

class TForm_ExportEMF : public TForm_ExportEMF0 {
public:
    explicit TForm_ExportEMF(QWidget* Parent = nullptr);
};

std::function<std::unique_ptr<TForm_ExportEMF0>()>& ExportEMFDialogClass();
TForm_ExportEMF0& ExportEMFDialog();
void FreeExportEMFDialog();

bool ShowExportEMFDialog(QString& FileName, int& Scale, int& What, bool& AAFont, int& Where, bool& UsePrinter,
                         const QString& ProposedFileName = {});
bool ExportToEMF(TFormulData* Data, QWidget* Parent, const std::vector<TFormulData*>& Set,
                 const QString& ProposedFileName = {});
