#pragma once
#include <QPointer>

#include <memory>

#include "foundation/controls/UQORForm.h"

class TFormulData;
class TFrame_FormulPrint;
class TFormStorage;

// The print window "Wydruk": the print frame of one document. Closing hides it;
// the document window reuses it for its next print.
class TForm_FormulPrint : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_FormulPrint(QWidget* Owner = nullptr);
    ~TForm_FormulPrint() override;

    TFrame_FormulPrint* FormulPrint = nullptr;
    TFormStorage* FormStorage2 = nullptr;

    TFormulData* GetFormulData() const;
    void SetFormulData(TFormulData* Data);
    void UpdateCaption();
    // False when the window stays (a print not to be broken off, or Cancel at the
    // profile question).
    bool FormCloseQuery();
    // "Drukuj": the settings stored, the window hidden, then the job queued.
    void FormulPrintb_PrintClick();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void reject() override;
};

// The print window the document windows reuse; a second one is made while it prints.
QPointer<TForm_FormulPrint>& FormulPrintWindow();
// Every print window there is, the program's first.
QList<TForm_FormulPrint*> PrintWindows();

// The document window's "Drukuj": the print window for Data, shown and in front.
TForm_FormulPrint* OpenPrintWindow(QWidget* Window, TFormulData* Data);

// Start-up: the document windows' "Drukuj", their print-window services and the
// amount adder's printout.
void RegisterPrintWindow();
