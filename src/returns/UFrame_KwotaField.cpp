/*
 * Lets a person enter the amount of a payment form and choose the way of paying and the form of
 * the amount in words. The base frame handles the controls, loading and storing, and reaches the
 * form through virtual readers and writers; the slip and the order each supply their own. A click
 * recalculates the form at once, while an edited amount goes through the manager. The Storing flag
 * keeps loading out while values are being written.
 */
#include "returns/UFrame_KwotaField.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/UApliParams.h"
#include "returns/BPW_KOD.h"
#include "returns/USPW0_2.h"

using namespace Qt::StringLiterals;

namespace {

// A null Calc gives an empty text, which equals none of the codes compared with it, so no choice
// counts as set.
QString fieldText(TCustomFormulCalc* Calc, int N)
{
    QString t;
    if (Calc)
        Calc->GetText(N, t);
    return t;
}

}   // namespace

TFrame_KwotaField::TFrame_KwotaField(QWidget* AOwner) : TFrame_FormulField(AOwner)
{
    resize(260, 150);
    l_Kwota = new QLabel(u"Kwota:"_s, this);
    l_Kwota->setGeometry(10, 10, 50, 21);
    e_Kwota = new QLineEdit(this);
    e_Kwota->setObjectName(u"e_Kwota"_s);
    e_Kwota->setGeometry(60, 8, 180, 23);
    c_Przelew = new QCheckBox(u"Przelew"_s, this);
    c_Przelew->setGeometry(10, 40, 110, 21);
    c_Wplata = new QCheckBox(u"Wpłata"_s, this);
    c_Wplata->setGeometry(130, 40, 110, 21);
    c_rodz1 = new QCheckBox(u"Trzyliterowe skróty"_s, this);
    c_rodz1->setGeometry(30, 66, 210, 21);
    c_rodz2 = new QCheckBox(u"Pełna kwota słownie"_s, this);
    c_rodz2->setGeometry(30, 90, 210, 21);
    b_Dalej = new QPushButton(u"Dalej >"_s, this);
    b_Dalej->setGeometry(160, 118, 80, 25);
    connectCommand(c_Przelew, &QCheckBox::clicked, this, [this] { pairClick(c_Przelew, c_Wplata); });
    connectCommand(c_Wplata, &QCheckBox::clicked, this, [this] { pairClick(c_Wplata, c_Przelew); });
    connectCommand(c_rodz1, &QCheckBox::clicked, this, [this] { pairClick(c_rodz1, c_rodz2); });
    connectCommand(c_rodz2, &QCheckBox::clicked, this, [this] { pairClick(c_rodz2, c_rodz1); });
    connectCommand(b_Dalej, &QPushButton::clicked, this, [this] { DalejClick(); });
}

// Keeps a pair exclusive but does not force a choice: unticking the ticked box leaves Other as it
// is, because Other changes only when Clicked ends up ticked.
void TFrame_KwotaField::pairClick(QCheckBox* Clicked, QCheckBox* Other)
{
    if (Clicked->isChecked()) {
        const QSignalBlocker block(Other);
        Other->setChecked(false);
    }
    CheckBoxClick(Clicked);
    // The words follow the way of paying and their form at once, not when the amount is next typed.
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    if (!calc)
        return;
    BeginFieldUpdate(calc);
    calc->Calculate(TCalcSender(), false, false, true, false);
    EndFieldUpdate(calc);
}

void TFrame_KwotaField::DalejClick()
{
    // A disabled box cannot take the focus, so with the word forms switched off the tab starts
    // from the cash box.
    if (c_rodz2->isEnabled())
        c_rodz2->setFocus();
    else
        c_Wplata->setFocus();
    PostTab();
}

void TFrame_KwotaField::LoadValues()
{
    TFrame_FormulField::LoadValues();
    // During StoreValues a reload would put the stored values over choices not written yet.
    if (Storing || !Calc)
        return;
    QString amount;
    Calc->GetFieldInputText(std::uint16_t(AmountField()), amount);
    e_Kwota->setText(amount);
    e_Kwota->setModified(false);
    // The blockers last to the end of the method, so filling the boxes does not send their
    // signals.
    const QSignalBlocker b1(c_Przelew), b2(c_Wplata), b3(c_rodz1), b4(c_rodz2);
    c_Przelew->setChecked(Transfer());
    c_Wplata->setChecked(Cash());
    c_rodz1->setEnabled(c_Wplata->isChecked());
    c_rodz2->setEnabled(c_Wplata->isChecked());
    const int words = WordsMode();
    // Mode -1, which the order gives when field 901 holds neither 0 nor 1, leaves both boxes
    // unticked.
    c_rodz1->setChecked(words == 0);
    c_rodz2->setChecked(words == 1);
}

bool TFrame_KwotaField::StoreValues()
{
    if (!Manager || !Calc)
        return false;
    // The amount was stored when its edit was left: leaving the box then stores nothing more.
    bool result = true;
    Manager->SetStoringFrameValues(true);
    Storing = true;
    // Runs on the normal way out and after an exception, so that neither storing flag stays up.
    // Both flags fall before DoChangeValue, so LoadValues no longer turns away a reload made from
    // there.
    const auto finish = [this] {
        Storing = false;
        Manager->SetStoringFrameValues(false);
        if (GetModified())
            Manager->DoChangeValue();
        SetModified(false);
    };
    try {
        // With neither box of a pair ticked nothing is written, and the stored choice stays.
        if (c_Przelew->isChecked())
            WriteTransfer(false);
        else if (c_Wplata->isChecked())
            WriteTransfer(true);
        if (c_rodz1->isChecked())
            WriteWordsMode(0);
        else if (c_rodz2->isChecked())
            WriteWordsMode(1);
        // Only an edited amount is stored, and once the check at the top has passed only this step
        // can make the result false.
        if (e_Kwota->isModified())
            if (TFormulField* f = dynamic_cast<TPITFormulCalc*>(Calc) ? dynamic_cast<TPITFormulCalc*>(Calc)->FieldByNumber(AmountField()) : nullptr)
                result = Manager->StoreValue(f, e_Kwota->text(), e_Kwota);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

TFormulField* TFrame_KwotaField::GetCurrentField()
{
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    return e_Kwota->hasFocus() && calc ? calc->FieldByNumber(AmountField()) : nullptr;
}

// --- the slip ---------------------------------------------------------------------------

bool TFrame_KwotaBPWField::Transfer()
{
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    return calc && calc->IsOptionSet(6, {1});
}

bool TFrame_KwotaBPWField::Cash()
{
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    return calc && calc->IsOptionSet(6, {2});
}

int TFrame_KwotaBPWField::WordsMode()
{
    // Without a parameters object the slip falls back to mode 0, the three-letter codes.
    TApliParams* params = ApliParams();
    return params ? params->GetParam(u"bpw_tks"_s).toInt() : 0;
}

void TFrame_KwotaBPWField::WriteTransfer(bool IsCash)
{
    // Counted from zero, the digit 1 stands at position 1 for transfer and at position 2 for cash.
    // These are the options that Transfer and Cash ask for, so texts and queries must change
    // together.
    Calc->SetText(6, IsCash ? u"001"_s : u"01"_s);
    if (auto* calc = dynamic_cast<TPITFormulCalc*>(Calc))
        if (TFormulField* f = calc->FieldByNumber(6))
            f->SetKind(6);
}

void TFrame_KwotaBPWField::WriteWordsMode(int Mode)
{
    if (TApliParams* params = ApliParams())
        params->SetParam(u"bpw_tks"_s, Mode);
    // WordsMode reads the parameter back, while FullWords carries the same choice to the slip that
    // is open.
    if (auto* slip = dynamic_cast<TPolaFormulBPW_1*>(Calc))
        slip->FullWords = Mode == 1;
}

// --- the order to the tax office ---------------------------------------------------------

bool TFrame_KwotaUSPField::Transfer()
{
    return fieldText(Calc, 900) == u"1"_s;
}

bool TFrame_KwotaUSPField::Cash()
{
    // An empty field 900 answers false here and in Transfer, so both boxes open unticked.
    return fieldText(Calc, 900) == u"2"_s;
}

int TFrame_KwotaUSPField::WordsMode()
{
    const QString mode = fieldText(Calc, 901);
    return mode == u"0"_s ? 0 : mode == u"1"_s ? 1 : -1;
}

void TFrame_KwotaUSPField::WriteTransfer(bool IsCash)
{
    Calc->SetText(900, IsCash ? u"2"_s : u"1"_s);
    if (auto* order = dynamic_cast<TPolaformulUSPW_2*>(Calc))
        order->Mode = IsCash ? 2 : 1;
}

void TFrame_KwotaUSPField::WriteWordsMode(int Mode)
{
    Calc->SetText(901, Mode == 1 ? u"1"_s : u"0"_s);
    if (auto* order = dynamic_cast<TPolaformulUSPW_2*>(Calc))
        order->FullWords = Mode == 1;
}

// --- field-frame procedures ----------------------------------------------------------------

namespace {

template <class T>
QWidget* makeFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager)
{
    QWidget* parent = Manager && Manager->FormulScrollBox() ? Manager->FormulScrollBox() : Owner;
    const QRect r = Manager && Manager->Editor() ? Manager->Editor()->FieldRect() : QRect();
    return TFrame_FormulField::Create<T>(parent, Calc, Field, r, Manager);
}

}   // namespace

QWidget* CreateKwotaBPWFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager)
{
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    if (!Field || !calc)
        return nullptr;
    const int n = SymbolToFieldNo(Field->Symbol());
    // A frame opened at field 8 still edits the amount in field 7, because AmountField is fixed by
    // the class and not by Field.
    if (n == 7 || (n == 8 && calc->IsOptionSet(6, {2})))
        return makeFrame<TFrame_KwotaBPWField>(Owner, Calc, Field, Manager);
    return nullptr;
}

QWidget* CreateKwotaUSPFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager)
{
    if (!Field || !Calc)
        return nullptr;
    const int n = SymbolToFieldNo(Field->Symbol());
    // Field 900 is read as text, so this check works without a TPITFormulCalc.
    if (n == 5 || (n == 6 && fieldText(Calc, 900) == u"2"_s))
        return makeFrame<TFrame_KwotaUSPField>(Owner, Calc, Field, Manager);
    return nullptr;
}
