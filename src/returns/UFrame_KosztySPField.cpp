/*
 * A panel that splits one cost field of a return into its parts. FBase, the main field's number,
 * leads to the rest: the parts are fields FBase + 400 to FBase + 405, and SetField has to find it
 * before LoadValues or StoreValues can do their work. The first four parts share a single entry,
 * and the boxes for several jobs and for commuting decide which of them receives it. Commuting and
 * the separation allowance exclude each other when the user ticks them, and ticket costs are open
 * for commuting alone.
 */
#include "returns/UFrame_KosztySPField.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "platform/Questions.h"
#include "returns/UFormHelp.h"

using namespace Qt::StringLiterals;

namespace {

// The allowance flag of person P (1 the taxpayer, 2 the spouse) is field kAllowanceField + P.
constexpr int kAllowanceField = 890;

const QString kAllowanceMessage =
    u"Ponieważ był wypłacany dodatek za rozłąkę, nie można zastosować podwyższonych kosztów z tytułu dojazdów !"_s;

}   // namespace

TFrame_KosztySPField::TFrame_KosztySPField(QWidget* AOwner) : TFrame_FormulField(AOwner)
{
    resize(330, 250);
    l_Caption = new QLabel(this);
    l_Caption->setGeometry(10, 6, 300, 30);
    l_KosztySP = new QLabel(u"Kwota kosztów:"_s, this);
    l_KosztySP->setGeometry(10, 44, 100, 21);
    // The label shrinks or grows to its text because Arrange places the entry right after the
    // label's edge.
    l_KosztySP->adjustSize();
    e_KosztySP = new QLineEdit(this);
    e_KosztySP->setObjectName(u"e_KosztySP"_s);
    e_KosztySP->setGeometry(110, 42, 110, 23);
    Label2 = new QLabel(u"Zaznacz przełączniki, jeśli wystąpiły\npodwyższone koszty uzyskania przychodów z tytułu:"_s, this);
    Label2->setGeometry(10, 72, 310, 34);
    c_WieleSP = new QCheckBox(u"Wielu stosunków pracy"_s, this);
    c_WieleSP->setGeometry(10, 108, 300, 21);
    c_Dojazd = new QCheckBox(u"Dojazdów do pracy z innej miejscowości"_s, this);
    c_Dojazd->setGeometry(10, 130, 300, 21);
    c_Dodatek = new QCheckBox(u"Był wypłacany dodatek za rozłąkę"_s, this);
    c_Dodatek->setGeometry(10, 152, 300, 21);
    l_KosztBiletow = new QLabel(u"Jeśli dojazdy były opłacane\nbiletami imiennymi, wpisz ich koszt:"_s, this);
    l_KosztBiletow->setGeometry(10, 178, 200, 34);
    l_KosztBiletow->adjustSize();
    e_KosztBiletow = new QLineEdit(this);
    e_KosztBiletow->setObjectName(u"e_KosztBiletow"_s);
    e_KosztBiletow->setGeometry(220, 184, 100, 23);
    l_KosztyBezLim = new QLabel(u"Kwota kosztów nielimitowanych,\nnp. z tytułu praw autorskich:"_s, this);
    l_KosztyBezLim->setGeometry(10, 216, 200, 34);
    l_KosztyBezLim->adjustSize();
    e_KosztyBezLim = new QLineEdit(this);
    e_KosztyBezLim->setObjectName(u"e_KosztyBezLim"_s);
    e_KosztyBezLim->setGeometry(220, 222, 100, 23);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    // Without focus of its own the help button leaves the cursor in the entry, so GetCurrentField
    // still finds the field being edited.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    SpeedButton3->setGeometry(10, 256, 25, 25);
    b_Dalej = new QPushButton(u"Dalej >"_s, this);
    b_Dalej->setGeometry(240, 256, 80, 25);
    OrderEntries(e_KosztySP);
    // The boxes are connected by clicked, which setChecked does not emit, so ticking them in
    // LoadValues does not count as the user's choice.
    connectCommand(c_WieleSP, &QCheckBox::clicked, this, [this] { CheckBoxClick(c_WieleSP); });
    connectCommand(c_Dojazd, &QCheckBox::clicked, this, [this] { DojazdClick(c_Dojazd); });
    connectCommand(c_Dodatek, &QCheckBox::clicked, this, [this] { DodatekClick(c_Dodatek); });
    connectCommand(b_Dalej, &QPushButton::clicked, this, [this] { DalejClick(); });
    connectCommand(SpeedButton3, &QToolButton::clicked, this, [this] { HelpClick(); });
}

void TFrame_KosztySPField::OrderEntries(QWidget* First)
{
    QWidget* previous = First;
    for (QWidget* W : std::initializer_list<QWidget*>{e_KosztySP, c_WieleSP, c_Dojazd, c_Dodatek, e_KosztBiletow,
                                                      e_KosztyBezLim}) {
        // First may be an entry that precedes the chain or e_KosztySP itself; in the second case
        // this test keeps it from being paired with itself.
        if (W != previous)
            setTabOrder(previous, W);
        previous = W;
    }
}

void TFrame_KosztySPField::ShiftBelowCosts(int Shift)
{
    // The caption and the costs line stay in place. The move is relative, so repeated calls add
    // up, and a negative Shift moves the rest upwards.
    for (QWidget* W : std::initializer_list<QWidget*>{Label2, c_WieleSP, c_Dojazd, c_Dodatek, l_KosztBiletow,
                                                      e_KosztBiletow, l_KosztyBezLim, e_KosztyBezLim, SpeedButton3,
                                                      b_Dalej})
        W->move(W->x(), W->y() + Shift);
}

void TFrame_KosztySPField::SetUpPerson()
{
    // FBase stays 0 without a main field, and the methods that load, store or look up the parts
    // then do nothing.
    const int n = MainField ? SymbolToFieldNo(MainField->Symbol()) : 0;
    FBase = n;
    // A main field from 30 to 60 belongs to the taxpayer, any other number to the spouse. Field
    // 36, for example, has its parts in 436 to 441 and its allowance flag in 891.
    const bool taxpayer = n >= 30 && n <= 60;
    FPerson = taxpayer ? 1 : 2;
    FPersonWord = taxpayer ? u"podatnika"_s : u"małżonka"_s;
}

QString TFrame_KosztySPField::CaptionFormat() const
{
    return u"Podpola do poz. %1. Koszty uzyskania\r\nprzychodu %2 ze stosunku pracy ..."_s;
}

void TFrame_KosztySPField::SetField(TFormulField* Field)
{
    TFrame_FormulField::SetField(Field);
    if (!Field)
        return;
    // Comes before the caption, which needs FPersonWord.
    SetUpPerson();
    // The label breaks the line itself.
    l_Caption->setText(CaptionFormat().arg(Field->Symbol(), FPersonWord).replace(u"\r\n"_s, u"\n"_s));
}

TFormulField* TFrame_KosztySPField::CostField(int K) const
{
    // Gives null for another kind of calculation object or while FBase is 0, so a caller has to
    // test the result before using it.
    auto* calc = dynamic_cast<TPITFormulCalc*>(Calc);
    return calc && FBase ? calc->FieldByNumber(FBase + K) : nullptr;
}

int TFrame_KosztySPField::ChosenKind() const
{
    // The offset from FBase of the part that takes the amount: 400 with neither box ticked, 401
    // for several jobs, 402 for commuting, 403 for both. StoreValues uses it less 400 as an array
    // index, so it must stay within 400 to 403.
    const bool several = c_WieleSP->isChecked();
    const bool commuting = c_Dojazd->isChecked();
    return commuting ? (several ? 403 : 402) : (several ? 401 : 400);
}

void TFrame_KosztySPField::LoadValues()
{
    TFrame_FormulField::LoadValues();
    // While StoreValues writes the fields one by one, a reload would replace entries not yet
    // stored with the old values.
    if (FStoring || !Calc || !FBase)
        return;
    const auto inputText = [this](int N) {
        QString t;
        Calc->GetFieldInputText(std::uint16_t(N), t);
        return t;
    };
    LoadIncome();
    const QSignalBlocker b1(c_WieleSP), b2(c_Dojazd), b3(c_Dodatek);
    // The reverse of ChosenKind: the part that has text supplies the amount and the ticks, so text
    // in FBase + 403 ticks both boxes. If several have text, the amount of the last one stays.
    for (int k = 400; k <= 403; ++k) {
        const QString t = inputText(FBase + k);
        if (t.isEmpty())
            continue;
        e_KosztySP->setText(t);
        c_WieleSP->setChecked(k == 401 || k == 403);
        if (k >= 402)
            c_Dojazd->setChecked(true);
    }
    const QString tickets = inputText(FBase + 404);
    e_KosztBiletow->setText(tickets);
    // A ticket cost implies commuting, even when the amount itself is empty.
    if (!tickets.isEmpty())
        c_Dojazd->setChecked(true);
    e_KosztyBezLim->setText(inputText(FBase + 405));
    QString allowance;
    Calc->GetText(kAllowanceField + FPerson, allowance);
    c_Dodatek->setChecked(allowance == u"1"_s);
    for (QLineEdit* e : {e_KosztySP, e_KosztBiletow, e_KosztyBezLim})
        e->setModified(false);
    // Passing the frame instead of a box applies the rules without a user's choice: a conflict is
    // reported but neither box is unticked, and the ticket entry is enabled or disabled to match.
    DodatekClick(this);
    DojazdClick(this);
}

bool TFrame_KosztySPField::StoreText(TFormulField* Field, const QString& Text, QWidget* Control)
{
    return Field && Manager ? Manager->StoreValue(Field, Text, Control) : false;
}

bool TFrame_KosztySPField::StoreValues()
{
    if (!Manager || !Calc || !FBase)
        return false;
    // Nothing typed or ticked since the fields were last stored: they hold what the box
    // shows, and writing it again would mark an unchanged set changed.
    if (!GetModified())
        return true;
    bool result = false;
    // Both marks are set before the first write and taken back by finish on either way out.
    Manager->SetStoringFrameValues(true);
    FStoring = true;
    // The order matters: FStoring goes first so that LoadValues works again if the change notice
    // leads to a reload, and the modified flag is cleared last because it decides whether the
    // notice is given.
    const auto finish = [this] {
        FStoring = false;
        Manager->SetStoringFrameValues(false);
        if (GetModified())
            Manager->DoChangeValue();
        SetModified(false);
    };
    try {
        StoreIncome();
        QString adder;
        // Has to be read before the loop below empties it. The first part with adder data supplies
        // it, and it then follows the amount to the chosen part.
        for (int k = 400; k <= 403 && adder.isEmpty(); ++k)
            if (TFormulField* f = CostField(k))
                adder = f->AdderData();
        const int kind = ChosenKind();
        // The slots stand for FBase + 400 to FBase + 405. Those left empty are written too, which
        // clears the part used before: when commuting is newly ticked for field 36, 436 is emptied
        // and 438 gets the amount.
        QString texts[6];
        texts[kind - 400] = e_KosztySP->text();
        if (c_Dojazd->isChecked())
            texts[4] = e_KosztBiletow->text();
        texts[5] = e_KosztyBezLim->text();
        // For each slot, the entry its value came from: the four amounts share e_KosztySP, then
        // come the tickets and the unlimited costs.
        static const int kControl[6] = {0, 0, 0, 0, 1, 2};
        QWidget* controls[3] = {e_KosztySP, e_KosztBiletow, e_KosztyBezLim};
        for (int k = 400; k <= 405; ++k) {
            TFormulField* f = CostField(k);
            if (!f)
                continue;
            if (k <= 403)
                f->SetAdderData(QString());
            result = StoreText(f, texts[k - 400], controls[kControl[k - 400]]);
            if (k <= 403)
                f->SetAdderData(k == kind ? adder : QString());
        }
        // Unticked is written as "0" here; LoadValues ticks the box for "1" alone.
        Calc->SetText(kAllowanceField + FPerson, c_Dodatek->isChecked() ? u"1"_s : u"0"_s);
    } catch (...) {
        // Without this an exception would leave FStoring set, and later loads would be skipped.
        finish();
        throw;
    }
    finish();
    return result;
}

void TFrame_KosztySPField::DojazdClick(QObject* Source)
{
    // The latest click wins: ticking commuting removes the allowance without a message.
    if (Source == c_Dojazd && c_Dojazd->isChecked()) {
        const QSignalBlocker block(c_Dodatek);
        c_Dodatek->setChecked(false);
    }
    if (!c_Dojazd->isChecked())
        e_KosztBiletow->clear();
    e_KosztBiletow->setEnabled(c_Dojazd->isChecked());
    l_KosztBiletow->setEnabled(c_Dojazd->isChecked());
    // Loading calls this for its rules only: nothing to store back.
    if (Source == c_Dojazd)
        CheckBoxClick(c_Dojazd);
}

void TFrame_KosztySPField::DodatekClick(QObject* Source)
{
    if (c_Dojazd->isChecked() && c_Dodatek->isChecked()) {
        // The opposite case is explained to the user. If the allowance was just clicked it stays
        // and commuting goes; since setChecked sends no clicked, the ticket entry has to be
        // cleared and disabled here as well.
        Questions::message(kAllowanceMessage, u"Informacja..."_s, Questions::Kind::Information);
        if (Source == c_Dodatek) {
            const QSignalBlocker block(c_Dojazd);
            c_Dojazd->setChecked(false);
            e_KosztBiletow->clear();
            e_KosztBiletow->setEnabled(false);
            l_KosztBiletow->setEnabled(false);
        }
    }
    if (Source == c_Dodatek)
        CheckBoxClick(c_Dodatek);
}

void TFrame_KosztySPField::DalejClick()
{
    // Focus goes to the last entry first, so that moving on starts from the end of the entries and
    // not from the button.
    e_KosztyBezLim->setFocus(Qt::OtherFocusReason);
    PostTab();
}

void TFrame_KosztySPField::HelpClick()
{
    ShowFormHelp(this, GetFormulData(), u"wzpkc"_s);
}

TFormulField* TFrame_KosztySPField::GetCurrentField()
{
    if (!GetFormulData())
        return nullptr;
    // For the shared amount the field depends on the boxes as they are ticked now. With the focus
    // elsewhere, such as on a box, the last call decides.
    if (e_KosztySP->hasFocus())
        return CostField(ChosenKind());
    if (e_KosztBiletow->hasFocus())
        return CostField(404);
    if (e_KosztyBezLim->hasFocus())
        return CostField(405);
    return CurrentFieldOtherwise();
}

void TFrame_KosztySPField::SetFocus()
{
    TFrame_FormulField::SetFocus();
    TFormulField* edited = GetEditedField();
    if (!edited || !FBase)
        return;
    // A disabled entry cannot take the focus, so without commuting the base class's choice stands.
    if (edited == CostField(404) && e_KosztBiletow->isEnabled())
        e_KosztBiletow->setFocus(Qt::OtherFocusReason);
    else if (edited == CostField(405))
        e_KosztyBezLim->setFocus(Qt::OtherFocusReason);
}

void TFrame_KosztySPField::Arrange()
{
    // QRect::right() is x + width - 1, hence the added 1; the 3 is the gap. A label at 10 that is
    // 90 wide ends at 99, so the entry starts at 103.
    e_KosztySP->move(l_KosztySP->geometry().right() + 1 + 3, e_KosztySP->y());
    // The two lower entries share a left edge, set by the wider of their labels.
    const int left = std::max(l_KosztBiletow->geometry().right() + 1 + 3, l_KosztyBezLim->geometry().right() + 1 + 3);
    e_KosztBiletow->move(left, e_KosztBiletow->y());
    e_KosztyBezLim->move(left, e_KosztyBezLim->y());
    b_Dalej->move(e_KosztyBezLim->geometry().right() + 1 - b_Dalej->width(), b_Dalej->y());
    // The close button sits on the right edge: counting it would widen the
    // frame at every resize.
    int w = 0, h = 0;
    for (QObject* o : children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c == Shape1 || c == b_Close || c->isWindow())
            continue;
        w = std::max(w, c->x() + c->width());
        h = std::max(h, c->y() + c->height());
    }
    // This resize raises another resizeEvent, which FArranging ends at once.
    resize(w + 15, h + 15);
}

void TFrame_KosztySPField::resizeEvent(QResizeEvent* Event)
{
    TFrame_FormulField::resizeEvent(Event);
    if (FArranging || !l_KosztySP)
        return;
    FArranging = true;
    Arrange();
    FArranging = false;
}

QWidget* CreateKosztySPFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                             TFormulEditManager* Manager)
{
    if (!Field || !Calc)
        return nullptr;
    // The scroll box is preferred as parent; the owner serves when there is no manager or it has
    // none. Without an editor the field rectangle is empty.
    QWidget* parent = Manager && Manager->FormulScrollBox() ? Manager->FormulScrollBox() : Owner;
    const QRect r = Manager && Manager->Editor() ? Manager->Editor()->FieldRect() : QRect();
    return TFrame_FormulField::Create<TFrame_KosztySPField>(parent, Calc, Field, r, Manager);
}

void MakeKosztySPFields(TFormulData* Doc, int Persons)
{
    if (!Doc)
        return;
    // As the calculation's text writer makes a field the form does not have.
    for (int person = 1; person <= Persons; ++person) {
        // One person gets field 891, two get 891 and 892. A field the document already has is left
        // as it is, so a repeated call does not hide it or make it twice.
        const QString symbol = QString::number(kAllowanceField + person);
        if (!Doc->FindOrCreateValueField(symbol, QString(), false, fkText, 0))
        {
            // The panel's own storage, never a position of the form: kept out of the field box.
            TFormulField* made = Doc->FindOrCreateValueField(symbol, QString(), true, fkText, 0);
            made->SetMadeAhead(true);
            made->SetHidden(true);
        }
    }
}
