/*
 * Shows and stores the spending behind one rehabilitation deduction: twelve months of medicines,
 * three limited items and one unlimited sum. Each entry lives in a document field of its own,
 * whose number is derived from that of the main position. LoadValues prepares the year's limits
 * through SetUp, creates the entry fields, and shows the amount spent beside the deductible part.
 * StoreValues writes the edited entries first and then has WriteTotal put their deductible total
 * into the position. A key hook on the application leads from December to the second page.
 */
#include "returns/RehabilitacyjneField_Frame.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "returns/UFormHelp.h"

using namespace Qt::StringLiterals;

namespace {

const QColor clSilver(192, 192, 192);

// These names become part of the number text of the entry fields, so they are data as well as
// wording; the labels below are only shown.
const char* const kMonthNames[12] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",      "czerwiec",
                                     "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
const char* const kMonthLabels[12] = {"1.Styczeń:",  "2.Luty:",      "3.Marzec:",  "4.Kwiecień:",
                                      "5.Maj:",      "6.Czerwiec:",  "7.Lipiec:",  "8.Sierpień:",
                                      "9.Wrzesień:", "10.Październik:", "11.Listopad:", "12:Grudzień:"};

// Sees every key of the program while installed.
class TKeyHook : public QObject {
public:
    // The handler decides what happens to a key: true swallows it, false lets it go on to its
    // target.
    explicit TKeyHook(std::function<bool(QObject*, QKeyEvent*)> Handler) : m_handler(std::move(Handler)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The type is tested first, because the cast is valid for key events alone.
        return Event->type() == QEvent::KeyPress && m_handler(Watched, static_cast<QKeyEvent*>(Event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> m_handler;
};

QLabel* makeLabel(QWidget* Parent, const QString& Text, const QRect& R, bool WordWrap = false)
{
    auto* L = new QLabel(Text, Parent);
    L->setGeometry(R);
    L->setWordWrap(WordWrap);
    L->setAlignment(Qt::AlignLeft | (WordWrap ? Qt::AlignTop : Qt::AlignVCenter));
    return L;
}

// A wrapped caption made as high as its words need in its font; its height.
int wrapToText(QLabel* L)
{
    // Grows the label but never shrinks it: a 40 pixel box whose words need 52 becomes 52, and one
    // whose words need 30 stays at 40.
    L->resize(L->width(), std::max(L->height(), L->heightForWidth(L->width())));
    return L->height();
}

QLabel* makeHeading(QWidget* Parent, const QString& Text, const QRect& R)
{
    QLabel* L = makeLabel(Parent, Text, R);
    QFont F = L->font();
    F.setBold(true);
    L->setFont(F);
    L->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return L;
}

QLineEdit* makeEdit(QWidget* Parent, const QString& Name, const QRect& R, bool Output)
{
    auto* E = new QLineEdit(Parent);
    E->setObjectName(Name);
    E->setGeometry(R);
    E->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Result boxes take no focus, so neither Tab nor a click can stop in them, and the silver
    // ground sets them apart from the entries.
    if (Output) {
        E->setReadOnly(true);
        E->setFocusPolicy(Qt::NoFocus);
        QPalette P = E->palette();
        P.setColor(QPalette::Base, clSilver);
        E->setPalette(P);
    }
    return E;
}

QToolButton* makeHelpButton(QWidget* Parent, const QString& Name, const QRect& R)
{
    auto* B = new QToolButton(Parent);
    B->setObjectName(Name);
    B->setText(u"?"_s);
    B->setGeometry(R);
    // Without a focus policy, pressing help leaves the cursor in the entry being filled.
    B->setFocusPolicy(Qt::NoFocus);
    return B;
}

QPushButton* makeNextButton(QWidget* Parent, const QString& Name, const QRect& R)
{
    auto* B = new QPushButton(u"Dalej >"_s, Parent);
    B->setObjectName(Name);
    B->setGeometry(R);
    // Keeps a dialog from treating the button as its default one when Enter is pressed in an
    // entry.
    B->setAutoDefault(false);
    return B;
}

QString amountText(TCustomFormulCalc* Calc, Currency Value)
{
    QString Text;
    FormatAmount(dynamic_cast<TPITFormulCalc*>(Calc), Text, Value);
    return Text;
}

// The field of one spending entry of Position, made with the position's attributes and
// its own number text ("17 styczeń", "17 inne(1)"), by which sets written by number keep it.
TFormulField* rehabilitacjaEntryField(TFormulData& Doc, const TFormulField& Position, int Entry, bool Create,
                                      bool KeepOwnMarks = false)
{
    const QString Symbol = Position.Symbol();
    // Positions lie 20 numbers apart and use 16 of them, so they cannot overlap: position 17 has
    // entries 840 to 855, and position 18 starts at 860.
    const QString EntrySymbol = QString::number(Symbol.toInt() * 20 + 500 + Entry);
    // Looked up before anything is created, to tell an entry that was already there from a new
    // one; the marks to keep come from the former.
    TFormulField* Own = Doc.FindField(EntrySymbol, QString());
    TFormulField* F = Own ? Own : Doc.FindOrCreateField(EntrySymbol, QString(), &Position, Create);
    // A plain lookup ends here and may give null; the definition is rewritten only when Create is
    // set.
    if (!F || !Create)
        return F;
    // Made for the reader, an entry the form lays out itself stays as the form says (hidden,
    // outside the field box) until the panel takes it up.
    const bool Hidden = Own ? Own->Hidden() : Position.Hidden();
    const bool ReadOnly = Own ? Own->ReadOnly() : Position.ReadOnly();
    // Replaces the definition with the position's, which is why the hidden and read-only marks
    // were read above. Only a caller that sets KeepOwnMarks gets them back; the panel does not,
    // and so takes the entry over.
    F->AssignDefinition(Position);
    if (KeepOwnMarks) {
        F->SetHidden(Hidden);
        F->SetReadOnly(ReadOnly);
    }
    F->SetSaveAllAttributes(true);
    // Entries 0 to 11 are months. Entry 12 becomes "inne(1)" and entry 15 "inne(4)".
    F->SetNumberText(Entry < 12 ? Symbol + u' ' + QString::fromUtf8(kMonthNames[Entry])
                                : Symbol + u" inne("_s + QString::number(Entry - 11) + u')');
    return F;
}

}   // namespace

// Prepares the entry fields without a panel. It needs the position's own field as the pattern and
// does nothing when the document or that field is absent.
void MakeRehabilitacjaFields(TFormulData* Doc, int Position)
{
    TFormulField* Main = Doc ? Doc->FindField(QString::number(Position), QString()) : nullptr;
    if (!Main)
        return;
    for (int I = 0; I < TFrame_RehabilitacyjneField_2007::EntryCount; ++I)
        rehabilitacjaEntryField(*Doc, *Main, I, true, true);
}

TRehabilitacjaHelpProc& RehabilitacyjneHelpHook()
{
    // A reference into the shared help service, so assigning through it changes the page procedure
    // for the whole service.
    return HelpService().ShowPage;
}

// --- TFrame_RehabilitacyjneField_2007 --------------------------------------------------

TFrame_RehabilitacyjneField_2007::TFrame_RehabilitacyjneField_2007(QWidget* AOwner) : TFrame_FormulField(AOwner)
{
    resize(540, 456);

    p_Caption = new QLabel(u"Odliczenia rehabilitacyjne - poz.%s w PIT/O"_s, this);
    p_Caption->setObjectName(u"p_Caption"_s);
    p_Caption->setGeometry(8, 18, 524, 22);
    p_Caption->setAlignment(Qt::AlignCenter);
    p_Caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont CaptionFont = p_Caption->font();
    CaptionFont.setBold(true);
    p_Caption->setFont(CaptionFont);
    // The pattern is kept with its %s, because the position number and the person are known only
    // in SetUp.
    FCaptionFormat = p_Caption->text();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setGeometry(8, 44, 524, 374);
    // Page tabs stay out of the Tab order, so that the key moves between entries.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Made without a parent; addTab hands both pages to the tab widget, which then owns them.
    ts_Leki = new QWidget;
    ts_Leki->setObjectName(u"ts_Leki"_s);
    ts_Inne = new QWidget;
    ts_Inne->setObjectName(u"ts_Inne"_s);
    PageControl1->addTab(ts_Leki, u"Leki"_s);
    PageControl1->addTab(ts_Inne, u"Inne"_s);

    // Filled with nulls first, since the boxes are put in by index and not in order. The output of
    // the unlimited entry stays null for good, because that sum is deducted as spent.
    for (int I = 0; I < EntryCount; ++I) {
        FInputs.append(nullptr);
        FOutputs.append(nullptr);
    }

    // "Leki": one row a month.
    makeLabel(ts_Leki, u"Kwota wydana\nna leki:"_s, QRect(130, 2, 110, 34));
    makeLabel(ts_Leki, u"Kwota\ndo odliczenia:"_s, QRect(250, 2, 110, 34));
    for (int I = 0; I < 12; ++I) {
        // Rows are 24 apart: December starts at 38 + 11 * 24 = 302 and ends at 323, just above the
        // limit row at 328.
        const int Y = 38 + I * 24;
        makeLabel(ts_Leki, QString::fromUtf8(kMonthLabels[I]), QRect(10, Y, 116, 21));
        FInputs[I] = makeEdit(ts_Leki, u"e_kw%1"_s.arg(I + 1), QRect(130, Y, 110, 21), false);
        FOutputs[I] = makeEdit(ts_Leki, u"e_%1"_s.arg(I + 1), QRect(250, Y, 110, 21), true);
    }
    makeLabel(ts_Leki, u"Dolny limit odliczeń w miesiącu:"_s, QRect(10, 328, 236, 21));
    e_LekiLim = makeEdit(ts_Leki, u"e_LekiLim"_s, QRect(250, 328, 110, 21), true);
    b_Help[0] = makeHelpButton(ts_Leki, u"b_Help1"_s, QRect(366, 328, 22, 21));
    b_Dalej1 = makeNextButton(ts_Leki, u"b_Dalej1"_s, QRect(420, 326, 84, 24));

    // "Inne": the limited items first, then the unlimited one. Each caption takes the lines its
    // words need in the font at hand, and the rows follow one another below it.
    int Y = 4;
    makeHeading(ts_Inne, u" Odliczenia limitowane:"_s, QRect(4, Y, 480, 18));
    b_Help[1] = makeHelpButton(ts_Inne, u"b_Help2"_s, QRect(488, Y - 1, 22, 20));
    Y += 20;
    makeLabel(ts_Inne, u"Kwota wydana:"_s, QRect(300, Y, 95, 18));
    makeLabel(ts_Inne, u"Do odliczenia:"_s, QRect(400, Y, 95, 18));
    Y += 20;
    const QString ItemTexts[3] = {u"Utrzymanie psa przewodnika"_s,
                                  u"Używanie samochodu osobowego na potrzeby koniecznego przewozu na zabiegi "
                                  u"leczniczo-rehabilitacyjne"_s,
                                  u"Opłacanie przewodników osób niewidomych i osób z niepełnosprawnością narządu "
                                  u"ruchu"_s};
    for (int K = 0; K < 3; ++K) {
        // Index 12 is skipped here, as it belongs to the unlimited item further down. Object names
        // count from one, so entry 13 is "e_kw14".
        const int Entry = 13 + K;
        const int H = wrapToText(makeLabel(ts_Inne, ItemTexts[K], QRect(10, Y, 284, 40), true));
        FInputs[Entry] = makeEdit(ts_Inne, u"e_kw%1"_s.arg(Entry + 1), QRect(300, Y, 95, 21), false);
        FOutputs[Entry] = makeEdit(ts_Inne, u"e_%1"_s.arg(Entry + 1), QRect(400, Y, 95, 21), true);
        // A row takes at least 44 pixels; a caption of 52 pushes the next one down by 58.
        Y += std::max(44, H + 6);
    }
    Y += 4;
    makeHeading(ts_Inne, u" Odliczenia nielimitowane:"_s, QRect(4, Y, 480, 18));
    b_Help[2] = makeHelpButton(ts_Inne, u"b_Help3"_s, QRect(488, Y - 1, 22, 20));
    Y += 20;
    const int Unlimited = wrapToText(
        makeLabel(ts_Inne,
                  u"Adaptacja i wyposażenie mieszkania, przystosowanie pojazdu, zakup i naprawa sprzętu "
                  u"rehabilitacyjnego, turnusy rehabilitacyjne, pobyt w zakładach leczniczych i "
                  u"rehabilitacyjnych, opieka pielęgniarska, usługi opiekuńcze, tłumacz języka migowego, "
                  u"kolonie i obozy, odpłatny przejazd środkami transportu publicznego"_s,
                  QRect(10, Y, 284, 96), true));
    makeLabel(ts_Inne, u"Kwota wydana do odliczenia:"_s, QRect(300, Y, 195, 18));
    FInputs[UnlimitedEntry] = makeEdit(ts_Inne, u"e_kw13"_s, QRect(300, Y + 20, 95, 21), false);
    // The 41 is the lower edge of the amount box, 20 below the row's top and 21 high, so the next
    // heading clears both the caption and the box.
    Y += std::max(Unlimited, 41) + 4;
    makeHeading(ts_Inne, u" Odliczenia osób, na których utrzymaniu są osoby niepełnosprawne"_s,
                QRect(4, Y, 480, 18));
    b_Help[3] = makeHelpButton(ts_Inne, u"b_Help4"_s, QRect(488, Y - 1, 22, 20));
    Y += 20;
    wrapToText(makeLabel(ts_Inne,
                         u"Z odliczeń może skorzystać także podatnik, na którego utrzymaniu jest osoba "
                         u"niepełnosprawna."_s,
                         QRect(10, Y, 400, 30), true));
    b_Dalej2 = makeNextButton(ts_Inne, u"b_Dalej2"_s, QRect(420, Y + 2, 84, 24));

    p_Razem = new QLabel(u" Razem odliczenia:"_s, this);
    p_Razem->setObjectName(u"p_Razem"_s);
    p_Razem->setGeometry(8, 424, 200, 24);
    p_Razem->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p_Razem->setFont(CaptionFont);
    e_Razem = makeEdit(this, u"e_Razem"_s, QRect(214, 425, 120, 22), true);

    // The pages hold what they show: the page control grows to the taller page's content, and
    // the total below it follows.
    int Content = 0;
    // QRect::bottom() is the last row inside the rectangle, hence the added one.
    for (QWidget* Page : {ts_Leki, ts_Inne})
        for (QWidget* C : Page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            Content = std::max(Content, C->geometry().bottom() + 1);
    const int Chrome = PageControl1->tabBar()->sizeHint().height()
        + 2 * PageControl1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, PageControl1);
    // With content 350 high, a 24 pixel tab bar and a frame of 1, this is 350 + 12 + 26 - 374 =
    // 14. The page control, the total row and the frame all move by the same amount, and nothing
    // shrinks when there is room.
    const int Grow = std::max(0, Content + 12 + Chrome - PageControl1->height());
    PageControl1->resize(PageControl1->width(), PageControl1->height() + Grow);
    for (QWidget* W : std::initializer_list<QWidget*>{p_Razem, e_Razem})
        W->move(W->x(), W->y() + Grow);
    resize(width(), height() + Grow);

    // Entry order: the months, then the limited items, the unlimited one last.
    const int Order[EntryCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
    // Chains neighbours in pairs. The order differs from the index order because the unlimited
    // entry, index 12, stands last on the page.
    for (int K = 1; K < EntryCount; ++K)
        setTabOrder(FInputs[Order[K - 1]], FInputs[Order[K]]);

    connectCommand(b_Dalej1, &QPushButton::clicked, this, &TFrame_RehabilitacyjneField_2007::b_Dalej1Click);
    connectCommand(b_Dalej2, &QPushButton::clicked, this, &TFrame_RehabilitacyjneField_2007::b_Dalej2Click);
    for (QToolButton* B : b_Help)
        connectCommand(B, &QToolButton::clicked, this, &TFrame_RehabilitacyjneField_2007::HelpClick);
}

TFrame_RehabilitacyjneField_2007::~TFrame_RehabilitacyjneField_2007()
{
    // The hook's handler holds this object, so it must leave the application before the panel is
    // gone.
    RemoveTabHook();
}

void TFrame_RehabilitacyjneField_2007::AfterCreate()
{
    // The base comes first, as Qt asks the filter installed last before the earlier ones.
    TFrame_FormulField::AfterCreate();
    PageControl1->setCurrentWidget(ts_Leki);
    InstallTabHook();
}

// --- entries ------------------------------------------------------------------------------

Currency TFrame_RehabilitacyjneField_2007::Deduction(int Entry, Currency Spent, const TRehabilitacjaLimits& Limits)
{
    return RehabilitacjaDeduction(Entry, Spent, Limits);
}

void TFrame_RehabilitacyjneField_2007::SetUp()
{
    // Without a position nothing is marked as done, so a later LoadValues tries again. Once done,
    // the year and the limits stay fixed for this panel.
    if (FSetUpDone || !MainField)
        return;
    FSetUpDone = true;
    const int Position = MainField->Symbol().toInt();
    FBase = RehabilitacjaItemBase(Position);
    // A form whose year field is empty is still this year's form: reading it as
    // the year before would caption the spouse's position as the taxpayer's.
    const TFormulData* Doc = GetFormulData();
    FYear = Doc ? RehabilitacjaYear(*Doc) : 2007;
    FLimits = RehabilitacjaLimits(FYear);
    e_LekiLim->setText(amountText(Calc, FLimits.MonthlyLimit));
    // The spouse's position is the one right after the taxpayer's: if the taxpayer has 17, then 18
    // is captioned for the spouse.
    const QString Person = Position == FLimits.TaxpayerPosition + 1 ? u" (małżonka) "_s : u" (podatnika) "_s;
    QString Caption = FCaptionFormat;
    Caption.replace(u"%s"_s, MainField->Symbol() + Person);
    p_Caption->setText(Caption);
}

TFormulField* TFrame_RehabilitacyjneField_2007::EntryField(int Entry, bool Create)
{
    TFormulData* Doc = GetFormulData();
    // Goes without KeepOwnMarks, so with Create set an entry takes the position's hidden and
    // read-only marks and becomes usable in the panel.
    return Doc && MainField ? rehabilitacjaEntryField(*Doc, *MainField, Entry, Create) : nullptr;
}

Currency TFrame_RehabilitacyjneField_2007::EntryAmount(int Entry)
{
    return Calc ? Calc->GetAmountBySymbol(EntrySymbol(Entry), QString()) : Currency();
}

Currency TFrame_RehabilitacyjneField_2007::Total()
{
    const TFormulData* Doc = GetFormulData();
    return Doc && MainField ? RehabilitacjaTotal(*Doc, MainField->Symbol().toInt()).value_or(Currency()) : Currency();
}

void TFrame_RehabilitacyjneField_2007::WriteTotal()
{
    if (!Calc || !MainField)
        return;
    const Currency Sum = Total();
    // A zero total empties the position instead of writing 0 into it.
    if (!Sum.isZero())
        Calc->SetAmountBySymbol(MainField->Symbol(), MainField->SubSymbol(), Sum.toLongDouble());
    else
        Calc->SetFieldText(MainField->Symbol(), MainField->SubSymbol(), QString());
}

// --- loading and storing --------------------------------------------------------------------

void TFrame_RehabilitacyjneField_2007::LoadValues()
{
    TFrame_FormulField::LoadValues();
    // Has to come before the loop, which uses the field base and the limits set there.
    SetUp();
    // A reload in the middle of a store would replace typed texts and their modified marks before
    // they are saved.
    if (FStoring || !Calc || !MainField)
        return;
    for (int I = 0; I < EntryCount; ++I) {
        // Creates the entry if needed, so that the reads by number below find a field.
        EntryField(I, true);
        QString Text;
        Calc->GetFieldInputText(std::uint16_t(FBase + I), Text);
        FInputs[I]->setText(Text);
        // StoreValues relies on this mark: what was loaded counts as unedited until the user
        // types.
        FInputs[I]->setModified(false);
        // The unlimited entry has no output box.
        if (QLineEdit* Out = FOutputs[I])
            Out->setText(amountText(Calc, Deduction(I, EntryAmount(I), FLimits)));
    }
    QString Total;
    // Shows the total as the position holds it, not a fresh sum, so it follows what WriteTotal
    // last stored.
    Calc->GetFieldInputText(std::uint16_t(MainField->Symbol().toInt()), Total);
    e_Razem->setText(Total);
}

bool TFrame_RehabilitacyjneField_2007::StoreValues()
{
    if (!Manager || !Manager->HasEditor())
        return false;
    // Runs on both ways out. The storing marks are dropped before DoChangeValue, so that a reload
    // it causes is not ignored by LoadValues.
    const auto Finish = [this] {
        FStoring = false;
        Manager->SetStoringFrameValues(false);
        if (GetModified())
            Manager->DoChangeValue();
        SetModified(false);
    };
    Manager->SetStoringFrameValues(true);
    FStoring = true;
    try {
        for (int I = 0; I < EntryCount; ++I) {
            QLineEdit* Edit = FInputs[I];
            // Untouched entries are not written back.
            if (Edit->isModified())
                if (TFormulField* F = EntryField(I, true))
                    Manager->StoreValue(F, Edit->text(), Edit);
        }
        // Comes after the entries, because the total is worked out from the document and not from
        // the boxes.
        WriteTotal();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return true;
}

bool TFrame_RehabilitacyjneField_2007::GetUpdateValuesImpl()
{
    // Brings the position up to date before the base gives its answer.
    WriteTotal();
    return TFrame_FormulField::GetUpdateValuesImpl();
}

TFormulField* TFrame_RehabilitacyjneField_2007::GetCurrentField()
{
    QWidget* Focus = QApplication::focusWidget();
    // Matches the amount boxes alone; focus on a button or elsewhere gives null. The lookup does
    // not create the entry, so asking for the current field leaves the document as it was.
    for (int I = 0; I < EntryCount; ++I)
        if (Focus && FInputs[I] == Focus)
            return EntryField(I, false);
    return nullptr;
}

// --- keys and buttons ----------------------------------------------------------------------

void TFrame_RehabilitacyjneField_2007::InstallTabHook()
{
    // Calling it twice is harmless: the flag prevents a second installation, and the hook object
    // is reused after a removal.
    if (FHookActive)
        return;
    if (!FHook)
        FHook = std::make_unique<TKeyHook>([this](QObject* W, QKeyEvent* K) { return TabHook(W, K); });
    // Installed after the base frame's own hook, so it sees the key first.
    qApp->installEventFilter(FHook.get());
    FHookActive = true;
}

void TFrame_RehabilitacyjneField_2007::RemoveTabHook()
{
    if (FHook && FHookActive)
        qApp->removeEventFilter(FHook.get());
    FHookActive = false;
}

bool TFrame_RehabilitacyjneField_2007::TabHook(QObject* /*Watched*/, QKeyEvent* Key)
{
    if (Key->key() != Qt::Key_Tab && Key->key() != Qt::Key_Backtab)
        return false;
    // Index 11 is December, the last entry of the first page. Elsewhere the key goes on to the
    // base frame's handling.
    if (QApplication::focusWidget() != FInputs[11])
        return false;
    ToSecondPage();
    return true;
}

void TFrame_RehabilitacyjneField_2007::ToSecondPage()
{
    // The focus stays inside while the first page goes, so that the editor
    // does not see it leave the frame.
    QWidget::setFocus(Qt::OtherFocusReason);
    PageControl1->setCurrentWidget(ts_Inne);
    // Entry 13 is the first limited item and the top box of the second page.
    FInputs[13]->setFocus(Qt::TabFocusReason);
}

bool TFrame_RehabilitacyjneField_2007::EnterNextRow(QWidget* From)
{
    // December's next row is the first of the second page, as Tab goes there.
    if (From == FInputs[11] && FHookActive) {
        // Taken only while the hook is active; after b_Dalej1Click has removed it, Enter in
        // December follows the base rule.
        ToSecondPage();
        return true;
    }
    return TFrame_FormulField::EnterNextRow(From);
}

void TFrame_RehabilitacyjneField_2007::b_Dalej1Click()
{
    // Must come before the posted Tab: with the hook still in place, a Tab from December would
    // open the second page instead of going on from there.
    RemoveTabHook();
    FInputs[11]->setFocus(Qt::OtherFocusReason);
    PostTab();
}

void TFrame_RehabilitacyjneField_2007::b_Dalej2Click()
{
    // The unlimited entry is last in the entry order, so the posted Tab goes on from the end of
    // the panel.
    FInputs[UnlimitedEntry]->setFocus(Qt::OtherFocusReason);
    PostTab();
}

void TFrame_RehabilitacyjneField_2007::HelpClick()
{
    // Every help button opens the same topic, whichever section it stands in.
    ShowFormHelp(this, GetFormulData(), u"pozor"_s);
}

// --- creation ---------------------------------------------------------------------------------

QWidget* CreateRehabilitacyjneFrame(QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                                    TFormulEditManager* Manager)
{
    if (!Field)
        return nullptr;
    QWidget* Parent = Manager && Manager->FormulScrollBox() ? Manager->FormulScrollBox() : Owner;
    // Without an editor the panel gets an empty rectangle, and without a scroll box it is placed
    // in Owner.
    const QRect R = Manager && Manager->Editor() ? Manager->Editor()->FieldRect() : QRect();
    return TFrame_FormulField::Create<TFrame_RehabilitacyjneField_2007>(Parent, Calc, Field, R, Manager);
}
