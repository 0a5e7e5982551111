/*
 * Lets the user tick who signs a registration form and keeps the answer in two separate check
 * fields. The shared frame does the work, while the derived classes supply the label number and
 * the two field numbers. LoadValues fills the boxes from the calculator, boxClick keeps them
 * exclusive, and StoreValues writes both back; the Storing flag keeps a reload from interfering
 * with a store.
 */
#include "returns/PodpisNIPField_Frame.h"
#include "foundation/UCommand.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "formengine/UFormulCalc.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"

using namespace Qt::StringLiterals;

TFrame_PodpisNIPField::TFrame_PodpisNIPField(QWidget* AOwner) : TFrame_FormulField(AOwner)
{
    resize(300, 120);
    Label1 = new QLabel(u"%s. Podpis (i pieczątka):"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(10, 8, 280, 21);
    c_s = new QCheckBox(u"Składającego"_s, this);
    c_s->setObjectName(u"c_s"_s);
    c_s->setGeometry(20, 32, 270, 21);
    c_or = new QCheckBox(u"Osoby reprezentującej składającego"_s, this);
    c_or->setObjectName(u"c_or"_s);
    c_or->setGeometry(20, 56, 270, 21);
    b_Dalej = new QPushButton(u"Dalej >"_s, this);
    b_Dalej->setObjectName(u"b_Dalej"_s);
    b_Dalej->setGeometry(210, 86, 80, 25);
    connectCommand(c_s, &QCheckBox::clicked, this, [this] { boxClick(c_s, c_or); });
    connectCommand(c_or, &QCheckBox::clicked, this, [this] { boxClick(c_or, c_s); });
    connectCommand(b_Dalej, &QPushButton::clicked, this, [this] { DalejClick(); });
}

void TFrame_PodpisNIPField::AfterCreate()
{
    TFrame_FormulField::AfterCreate();
    // Done here because LabelNumber is pure virtual and the derived override cannot be reached
    // from the constructor.
    Label1->setText(Label1->text().replace(u"%s"_s, QString::number(LabelNumber())));
}

void TFrame_PodpisNIPField::boxClick(QCheckBox* Clicked, QCheckBox* Other)
{
    // Unticking clears nothing else, so both boxes may be empty. The base is told last, when the
    // pair is already settled.
    if (Clicked->isChecked()) {
        const QSignalBlocker block(Other);
        Other->setChecked(false);
    }
    CheckBoxClick(Clicked);
}

void TFrame_PodpisNIPField::DalejClick()
{
    // The posted Tab then starts from the last choice instead of from the button.
    c_or->setFocus();
    PostTab();
}

void TFrame_PodpisNIPField::LoadValues()
{
    TFrame_FormulField::LoadValues();
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    // A reload between the two SetText calls of StoreValues would put the old second value back
    // into its box before it is stored.
    if (Storing || !calc)
        return;
    const QSignalBlocker b1(c_s), b2(c_or);
    c_s->setChecked(calc->IsOptionSet(ApplicantField(), {1}));
    c_or->setChecked(calc->IsOptionSet(RepresentativeField(), {1}));
}

bool TFrame_PodpisNIPField::StoreValues()
{
    if (!Manager || !Calc)
        return true;
    Manager->SetStoringFrameValues(true);
    Storing = true;
    // Runs after success and after an exception alike, so the storing marks cannot stay set. They
    // are dropped before the change is announced, which lets a reload through.
    const auto finish = [this] {
        Storing = false;
        Manager->SetStoringFrameValues(false);
        if (GetModified())
            Manager->DoChangeValue();
        SetModified(false);
    };
    try {
        Calc->SetText(ApplicantField(), c_s->isChecked() ? u"01"_s : QString());
        Calc->SetText(RepresentativeField(), c_or->isChecked() ? u"01"_s : QString());
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

namespace {

template <class T>
QWidget* makeFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager)
{
    // Without an editor the frame gets an empty rectangle.
    if (!Field || !Calc)
        return nullptr;
    QWidget* parent = Manager && Manager->FormulScrollBox() ? Manager->FormulScrollBox() : Owner;
    const QRect r = Manager && Manager->Editor() ? Manager->Editor()->FieldRect() : QRect();
    return TFrame_FormulField::Create<T>(parent, Calc, Field, r, Manager);
}

}   // namespace

QWidget* CreatePodpisNIP1Frame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager)
{
    return makeFrame<TFrame_PodpisNIP1Field>(Owner, Calc, Field, Manager);
}

QWidget* CreatePodpisNIP3Frame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                               TFormulEditManager* Manager)
{
    return makeFrame<TFrame_PodpisNIP3Field>(Owner, Calc, Field, Manager);
}
