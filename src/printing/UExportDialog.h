#pragma once
// What the PDF and EMF export dialogs share: the file edit with its save dialog
// and its checks, the printer the pages are fitted to, which documents go, the
// row of buttons, and the one dialog of each kind for the program's run.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/UQORUtils.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

class TExportDialog : public QDialog {
public:
    using QDialog::QDialog;

    QLineEdit* FilenameEdit = nullptr;
    QPushButton* FilenameButton = nullptr;
    QComboBox* c_PrinterList = nullptr;
    QGroupBox* rg_CoEksportowac = nullptr;
    QButtonGroup* rg_Items = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    bool UsePrinter = false;
    // The save dialog of the file edit; empty result: nothing chosen.
    std::function<QString(QWidget* Owner, const QString& Current)> OnChooseFile;
    // Where the save dialog starts while the file edit is empty (the documents folder
    // and the set's name); empty: wherever the dialog itself starts.
    QString ProposedFileName;
    // The files an export to a name writes, asked before the dialog closes: one of them that
    // is there already is replaced only when the user says so. Unset: nothing is asked.
    std::function<QStringList(const QString& FileName)> OutputFiles;

    // The item chosen as the export takes it: 0 the visible document, 1 the set,
    // 2 every open document (the items list them as 0, 2, 1).
    virtual int What() const;
    void OpenFileChooser();
    // The file edit shows Proposed, the name made from the set on show: a name chosen for
    // another set is never offered again.
    void Propose(const QString& Proposed);

protected:
    // The file edit and its "..." button, in Owner.
    void MakeFileEdit(QWidget* Owner);
    // The list of printers the pages are fitted to, in Owner; filled by FillPrinterList.
    void MakePrinterList(QWidget* Owner);
    // "Bez drukarki" and the system's printers, the current one chosen.
    void FillPrinterList();
    // Export (the default), cancel and the hidden help button, in Owner.
    QHBoxLayout* MakeButtons(QWidget* Owner);
    // The buttons' commands and the save dialog (Title, Filter; Extension added to a
    // name without one). Button 1 runs Export.
    void ConnectCommands(const QString& Title, const QString& Filter, const QString& Extension,
                         std::function<void()> Export);
    // The file name is given and valid, and no file it would write over is kept; otherwise
    // false after a message (and the save dialog for a missing one).
    bool FileNameAccepted();
    // The program's dialog offers no "whole set" item.
    void RemoveSetItem();
};

// True when none of Files is there, or when the user agrees to replace those that are.
bool ReplaceAccepted(const QStringList& Files);

// The one dialog of a kind for the program's run: made by Make on first use, freed
// by Free before the application object goes.
template <class TDialog>
TDialog& ExportDialogOnce(std::unique_ptr<TDialog>& Instance, const std::function<std::unique_ptr<TDialog>()>& Make,
                          void (*Free)())
{
    if (!Instance) {
        struct TReleaser : TObject {
            void (*FreeDialog)() = nullptr;
            ~TReleaser() override { FreeDialog(); }
        };
        Instance = Make();
        auto* releaser = new TReleaser;
        releaser->FreeDialog = Free;
        AddToAutoFreeList(releaser);
    }
    return *Instance;
}
