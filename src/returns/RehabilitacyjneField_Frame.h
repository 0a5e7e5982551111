#pragma once
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "formview/FormulField_Frame.h"
#include "platform/Currency.h"
#include "platform/HelpService.h"
#include "returns/PITO_15Rehabilitacja.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TCustomFormulCalc;
class TFormulEditManager;
class TFormulData;
class TFormulField;

// Opens a document's help file at its index page and Anchor; raises EQORError when it cannot.
using TRehabilitacjaHelpProc = decltype(THelpService::ShowPage);
// The help service's page step (installed by the program: the help viewer lives above
// this room); without it, or for a document without a help file, the help buttons say
// that the text is not available.
TRehabilitacjaHelpProc& RehabilitacyjneHelpHook();

// The pop-up frame of the rehabilitation positions of PIT/O (17 taxpayer, 18
// spouse): sixteen spending entries, each kept in a field of its own, B+i with
// B = position x 20 + 500; twelve months of medicines above a monthly lower
// limit, one unlimited entry and three capped ones. The position receives
// what may be deducted in total.
class TFrame_RehabilitacyjneField_2007 : public TFrame_FormulField {
    Q_OBJECT
public:
    static constexpr int EntryCount = RehabilitacjaItemCount;
    static constexpr int UnlimitedEntry = RehabilitacjaUnlimitedItem;

    explicit TFrame_RehabilitacyjneField_2007(QWidget* AOwner);
    ~TFrame_RehabilitacyjneField_2007() override;

    // What may be deducted of Spent in Entry under the limits.
    static Currency Deduction(int Entry, Currency Spent, const TRehabilitacjaLimits& Limits);

    int Base() const { return FBase; }
    int FormYear() const { return FYear; }
    const TRehabilitacjaLimits& Limits() const { return FLimits; }
    QLineEdit* InputEdit(int Entry) const { return FInputs.value(Entry); }
    // nullptr for the unlimited entry.
    QLineEdit* OutputEdit(int Entry) const { return FOutputs.value(Entry); }
    // The sum of the entries' deductions, as the calculation works it out.
    Currency Total();
    // The total into the position; nothing deducted empties it.
    void WriteTotal();
    bool TabHookActive() const { return FHookActive; }

    // --- designed components ---
    QLabel* p_Caption = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* ts_Leki = nullptr;
    QWidget* ts_Inne = nullptr;
    QLineEdit* e_LekiLim = nullptr;
    QLabel* p_Razem = nullptr;
    QLineEdit* e_Razem = nullptr;
    QPushButton* b_Dalej1 = nullptr;
    QPushButton* b_Dalej2 = nullptr;
    std::array<QToolButton*, 4> b_Help{};

protected:
    void AfterCreate() override;
    void LoadValues() override;
    bool StoreValues() override;
    bool GetUpdateValuesImpl() override;
    TFormulField* GetCurrentField() override;
    bool EnterNextRow(QWidget* From) override;

private:
    void SetUp();
    TFormulField* EntryField(int Entry, bool Create);
    QString EntrySymbol(int Entry) const { return QString::number(FBase + Entry); }
    Currency EntryAmount(int Entry);
    bool TabHook(QObject* Watched, QKeyEvent* Key);
    void ToSecondPage();
    void InstallTabHook();
    void RemoveTabHook();
    void b_Dalej1Click();
    void b_Dalej2Click();
    void HelpClick();

    bool FSetUpDone = false;
    int FBase = 0;
    int FYear = 0;
    TRehabilitacjaLimits FLimits;
    QString FCaptionFormat;
    QList<QLineEdit*> FInputs;
    QList<QLineEdit*> FOutputs;
    bool FStoring = false;
    bool FHookActive = false;
    std::unique_ptr<QObject> FHook;
};

// Makes the sixteen entry fields of the rehabilitation position Position in Doc, as
// the frame makes them: a set read from a text finds them there before any frame is
// opened. Nothing for a document without that position.
void MakeRehabilitacjaFields(TFormulData* Doc, int Position);

// The frame of a PIT/O rehabilitation position, ready for the editor: the kind 1
// answer of the PIT/O field-frame procedure for fields 17 and 18. Its parent is
// the manager's page view (Owner without one).
QWidget* CreateRehabilitacyjneFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                                    TFormulEditManager* Manager);
