/*
 * Puts a revenue entry above the costs of the base frame and ties that frame to one person and one
 * group of cost fields. CreateKosztySPFrameZG picks the group from the field number, the
 * constructor keeps it, and SetUpPerson hands it to the base class. LoadIncome and StoreIncome
 * carry the revenue between its edit and the field that IncomeField derives from the main field.
 */
#include "returns/UFrame_KosztySPFieldZG.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"

using namespace Qt::StringLiterals;

TFrame_KosztySPFieldZG::TFrame_KosztySPFieldZG(QWidget* AOwner, int FieldBase)
    : TFrame_KosztySPField(AOwner), FFieldBase(FieldBase)
{
    constexpr int kRow = 28;
    Label1 = new QLabel(u"Kwota przychodu:"_s, this);
    // The new label and edit take their places from the costs row, so they are set before that row
    // moves down by kRow.
    Label1->setGeometry(l_KosztySP->x(), l_KosztySP->y(), 100, 21);
    Label1->adjustSize();
    e_PrzychodSP = new QLineEdit(this);
    e_PrzychodSP->setObjectName(u"e_PrzychodSP"_s);
    e_PrzychodSP->setGeometry(Label1->geometry().right() + 1 + 3, e_KosztySP->y(), e_KosztySP->width(),
                              e_KosztySP->height());
    l_KosztySP->move(l_KosztySP->x(), l_KosztySP->y() + kRow);
    e_KosztySP->move(e_KosztySP->x(), e_KosztySP->y() + kRow);
    ShiftBelowCosts(kRow);
    SpeedButton3->hide();
    // The revenue comes first, where a person types the row's amount.
    OrderEntries(e_PrzychodSP);
}

void TFrame_KosztySPFieldZG::SetUpPerson()
{
    FBase = FFieldBase;
    FPerson = 1;
    FPersonWord.clear();
}

QString TFrame_KosztySPFieldZG::CaptionFormat() const
{
    return u"Podpola do poz. %1. Dochód\r\n%2 ze stosunku pracy ..."_s;
}

TFormulField* TFrame_KosztySPFieldZG::IncomeField() const
{
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    if (!calc || !MainField)
        return nullptr;
    // Position 9 gives field 109 and position 10 gives field 110.
    return calc->FieldByNumber(SymbolToFieldNo(MainField->Symbol()) + 100);
}

void TFrame_KosztySPFieldZG::LoadIncome()
{
    TFormulField* income = IncomeField();
    QString t;
    if (income)
        Calc->GetFieldInputText(std::uint16_t(SymbolToFieldNo(income->Symbol())), t);
    // Without a revenue field the edit is emptied, so no earlier text stays in it.
    e_PrzychodSP->setText(t);
    e_PrzychodSP->setModified(false);
}

void TFrame_KosztySPFieldZG::StoreIncome()
{
    TFormulField* income = IncomeField();
    if (!income)
        return;
    // The adder rows of the revenue stay with it; the typed total replaces only the value.
    const QString adder = income->AdderData();
    income->SetAdderData(QString());
    StoreText(income, e_PrzychodSP->text(), e_PrzychodSP);
    income->SetAdderData(adder);
}

void MakeKosztySPFieldsZG(TFormulData* Doc)
{
    MakeKosztySPFields(Doc, 1);
}

QWidget* CreateKosztySPFrameZG(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager)
{
    if (!Field || !Calc)
        return nullptr;
    const int n = SymbolToFieldNo(Field->Symbol());
    if (n != 9 && n != 10)
        return nullptr;
    QWidget* parent = Manager && Manager->FormulScrollBox() ? Manager->FormulScrollBox() : Owner;
    const QRect r = Manager && Manager->Editor() ? Manager->Editor()->FieldRect() : QRect();
    // The base goes in through the constructor, before Create calls Initialize, so that it is
    // there when SetUpPerson copies it.
    return TFrame_KosztySPFieldZG::Create(parent, Calc, n == 9 ? 30 : 40, Field, r, Manager);
}
