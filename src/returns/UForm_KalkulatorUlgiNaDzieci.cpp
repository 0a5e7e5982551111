/*
 * Carries the child relief from numbered fields of a calculation object through a modal dialog and
 * back. The field procedure at the end reads the fields into a record and gives the dialog its
 * form data, amount per child and joint flag before that record, because loading already
 * calculates. In the dialog a changed control puts its value into FData and then calls
 * Recalculate, which sets the amount and decides whether the months panel is shown. The dialog
 * edits its own copy, so cancelling leaves the fields as they were; accepting hands the copy to
 * WriteBack.
 */
#include "returns/UForm_KalkulatorUlgiNaDzieci.h"
#include "foundation/UCommand.h"

#include "returns/PITO_15.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "returns/UFormHelp.h"

using namespace Qt::StringLiterals;

namespace {

const char* const kMonthLabels[12] = {"Styczeń:", "Luty:",     "Marzec:",  "Kwiecień:",    "Maj:",      "Czerwiec:",
                                      "Lipiec:",  "Sierpień:", "Wrzesień:", "Październik:", "Listopad:", "Grudzień:"};
// The labels of the months as the form names them: Label2, then Label4 to Label14.
const int kMonthLabelNumbers[12] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// The calculated relief goes into 235 and 236. Fields 35 and 36 are cleared in WriteBack and not
// filled by this code.
constexpr int kIloscDzieciField = 34;
constexpr int kUlgaField = 35;
constexpr int kUlgaMalzonkaField = 36;
constexpr int kKwotaUlgiField = 235;
constexpr int kKwotaUlgiMalzonkaField = 236;
// January; month M, counted from 0, is field 2101 + M, so December is 2112.
constexpr int kFirstMonthField = 2101;
constexpr int kRozwodField = 2120;
constexpr int kCalyRokField = 2121;

// Numerator / Denominator (Denominator > 0), half to even.
qint64 divideHalfEven(qint64 Numerator, qint64 Denominator)
{
    // C++ division truncates toward zero. A negative remainder is therefore lifted into
    // 0..Denominator - 1 and the quotient lowered by one, so that the rounding below starts from
    // the floor: -7 / 2 gives Q = -3, R = -1, then Q = -4, R = 1.
    qint64 Q = Numerator / Denominator;
    qint64 R = Numerator % Denominator;
    if (R < 0) {
        R += Denominator;
        --Q;
    }
    // A tie moves up from an odd quotient and stays at an even one: 5 / 2 has Q = 2 and stays 2, 7
    // / 2 has Q = 3 and becomes 4.
    if (2 * R > Denominator || (2 * R == Denominator && (Q & 1)))
        ++Q;
    return Q;
}

QString flagText(TPITFormulCalc* Calc, int FieldNo)
{
    // The callers compare the result with "1", so an empty field or another text reads as an
    // unticked box.
    QString Text;
    Calc->GetText(FieldNo, Text);
    return Text;
}

// Ends the update in the destructor, so an exception between two writes cannot leave it open.
// Copying is forbidden because a copy would end the same update a second time.
struct TFieldUpdate {
    TPITFormulCalc* Calc;
    explicit TFieldUpdate(TPITFormulCalc* C) : Calc(C) { BeginFieldUpdate(Calc); }
    ~TFieldUpdate() { EndFieldUpdate(Calc); }
    TFieldUpdate(const TFieldUpdate&) = delete;
    TFieldUpdate& operator=(const TFieldUpdate&) = delete;
};

void WriteBack(TPITFormulCalc* Calc, const TKalkulatorUlgiData& D, bool Joint)
{
    // Lives until the function returns, so the closing Calculate also runs inside the update.
    TFieldUpdate Update(Calc);
    // Without children the count and the amounts become empty texts, not zeros.
    const bool None = D.IloscDzieci < 1;
    if (None)
        Calc->SetText(kIloscDzieciField, QString());
    else
        Calc->SetInteger(kIloscDzieciField, D.IloscDzieci);
    const auto WriteRelief = [&](int AmountField, int ReliefField) {
        if (None) {
            Calc->SetText(AmountField, QString());
            Calc->SetText(ReliefField, QString());
        } else {
            Calc->SetAmount(AmountField, D.KwotaUlgi.toLongDouble());
        }
    };
    // In a joint return both columns get the same full amount; it is not split between them.
    WriteRelief(kKwotaUlgiField, kUlgaField);
    if (Joint) {
        WriteRelief(kKwotaUlgiMalzonkaField, kUlgaMalzonkaField);
    } else {
        // Removes what an earlier joint return may have left in the spouse's fields.
        Calc->SetText(kKwotaUlgiMalzonkaField, QString());
        Calc->SetText(kUlgaMalzonkaField, QString());
    }
    // Unticked is stored as an empty text, not "0"; the field procedure reads both flags back by
    // comparing with "1".
    Calc->SetText(kRozwodField, D.CzyRozwod ? u"1"_s : QString());
    Calc->SetText(kCalyRokField, D.CalyRok ? u"1"_s : QString());
    // The months are stored even when the panel was hidden and they had no part in the amount, so
    // the numbers are there when the dialog is opened again.
    for (int M = 0; M < 12; ++M)
        Calc->SetInteger(kFirstMonthField + M, D.iloscDzieci[size_t(M)]);
    Calc->Calculate(TCalcSender(), false, false, true, false);
}

}   // namespace

Currency KwotaUlgiNaDziecko()
{
    return PitOChildLimit(1);
}

Currency MonthlyChildRelief(const std::array<int, 12>& Children, Currency AmountPerChild)
{
    // Exact in ten-thousandths: (total x 12 + n x amount) / 12, rounded once a month.
    qint64 Total = 0;
    // Rounding every month is part of the result. For one child and 1145.08 (raw 11450800) a month
    // adds 954233.33, which is rounded to 954233; twelve such months give 11450796, or 1145.0796,
    // where a single rounding at the end would give 1145.08.
    for (const int N : Children)
        Total = divideHalfEven(Total * 12 + qint64(N) * AmountPerChild.raw(), 12);
    return Currency::fromRaw(Total);
}

// --- TWrapCheckBox --------------------------------------------------------------------------

int TWrapCheckBox::IndicatorWidth() const
{
    // The box plus its gap to the label. Both heightForWidth and paintEvent take the text's left
    // edge from here, so the measured wrapping matches the drawn one.
    QStyleOptionButton Opt;
    Opt.initFrom(this);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &Opt, this)
        + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &Opt, this);
}

int TWrapCheckBox::heightForWidth(int Width) const
{
    // Measures the text wrapped in the width left beside the box, at least one pixel so that a
    // very narrow widget still gives a valid rectangle. The 10000 is just a height too large to
    // limit the text.
    const QRect R = fontMetrics().boundingRect(QRect(0, 0, std::max(1, Width - IndicatorWidth()), 10000),
                                               Qt::TextWordWrap, text());
    return std::max(R.height(), style()->pixelMetric(QStyle::PM_IndicatorHeight)) + 2;
}

QSize TWrapCheckBox::sizeHint() const
{
    // The text wraps, so it has no natural width; a fixed one is proposed and the height follows
    // from it.
    const int W = 360;
    return {W, heightForWidth(W)};
}

QSize TWrapCheckBox::minimumSizeHint() const
{
    return {IndicatorWidth() + 60, heightForWidth(IndicatorWidth() + 60)};
}

void TWrapCheckBox::paintEvent(QPaintEvent*)
{
    // The box and the text are drawn separately, since the text has to wrap: the style draws the
    // bare indicator at the top, level with the first line, and the label follows as wrapped text
    // beside it.
    QPainter P(this);
    QStyleOptionButton Opt;
    initStyleOption(&Opt);
    const int Indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &Opt, this);
    const int IndicatorH = style()->pixelMetric(QStyle::PM_IndicatorHeight, &Opt, this);
    Opt.rect = QRect(0, 1, Indicator, IndicatorH);
    Opt.text.clear();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Opt, &P, this);
    const QRect TextRect = rect().adjusted(IndicatorWidth(), 0, 0, 0);
    P.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    P.drawText(TextRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    // The focus frame surrounds the text and leaves out the indicator.
    if (hasFocus()) {
        QStyleOptionFocusRect Focus;
        Focus.initFrom(this);
        Focus.rect = TextRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, &P, this);
    }
}

// --- TForm_KalkulatorUlgiNaDzieci ----------------------------------------------------------------

// The number of children, the divorce and whole-year boxes.
void TForm_KalkulatorUlgiNaDzieci::buildCountPanel()
{
    p_top = new QFrame(this);
    p_top->setObjectName(u"p_top"_s);
    p_top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* Top = new QGridLayout(p_top);
    Label1 = new QLabel(u"Ilość dzieci:"_s, p_top);
    Label1->setObjectName(u"Label1"_s);
    e_IloscDzieci = new QSpinBox(p_top);
    e_IloscDzieci->setObjectName(u"e_IloscDzieci"_s);
    e_IloscDzieci->setRange(0, 99);
    b_help1 = new QToolButton(p_top);
    b_help1->setObjectName(u"b_help1"_s);
    b_help1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    c_Czyrozwod = new QCheckBox(u"Należy zaznaczyć, jeśli małżonkowie mają orzeczony rozwód lub separację."_s, p_top);
    c_Czyrozwod->setObjectName(u"c_Czyrozwod"_s);
    c_CalyRok = new TWrapCheckBox(
        u"Dziecko / dzieci zamieszkiwało / zamieszkiwały wszystkie miesiące u jednego rodzica (podatnika)."_s, p_top);
    c_CalyRok->setObjectName(u"c_CalyRok"_s);
    auto* CountRow = new QHBoxLayout;
    CountRow->addWidget(Label1);
    CountRow->addWidget(e_IloscDzieci);
    CountRow->addStretch(1);
    CountRow->addWidget(b_help1);
    Top->addLayout(CountRow, 0, 0);
    Top->addWidget(c_Czyrozwod, 1, 0);
    Top->addWidget(c_CalyRok, 2, 0);
}

// The children living with the taxpayer month by month.
void TForm_KalkulatorUlgiNaDzieci::buildMonthsPanel()
{
    p_Mies = new QFrame(this);
    p_Mies->setObjectName(u"p_Mies"_s);
    p_Mies->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* Months = new QGridLayout(p_Mies);
    Label3 = new QLabel(u"Ilość dzieci zamieszkujących z podatnikiem w miesiącach:"_s, p_Mies);
    Label3->setObjectName(u"Label3"_s);
    Months->addWidget(Label3, 0, 0, 1, 5);
    for (int M = 0; M < 12; ++M) {
        auto* L = new QLabel(QString::fromUtf8(kMonthLabels[M]), p_Mies);
        L->setObjectName(u"Label%1"_s.arg(kMonthLabelNumbers[M]));
        auto* S = new QSpinBox(p_Mies);
        S->setObjectName(u"e_IloscDzieci%1"_s.arg(M + 1));
        S->setRange(0, 99);
        MonthLabels[size_t(M)] = L;
        e_IloscDzieciM[size_t(M)] = S;
        // Two columns of six: January to June, then July to December.
        const int Row = 1 + M % 6;
        const int Col = M < 6 ? 0 : 3;
        Months->addWidget(L, Row, Col);
        Months->addWidget(S, Row, Col + 1);
    }
    // Column 2 holds no widget: it is the gap between the half-years, which use columns 0 and 1,
    // and 3 and 4.
    Months->setColumnMinimumWidth(2, 24);
}

// The relief's amount and the buttons.
void TForm_KalkulatorUlgiNaDzieci::buildButtonsPanel()
{
    p_Bottom = new QFrame(this);
    p_Bottom->setObjectName(u"p_Bottom"_s);
    p_Bottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* Bottom = new QGridLayout(p_Bottom);
    Label15 = new QLabel(u"Maksymalna kwota ulgi:"_s, p_Bottom);
    Label15->setObjectName(u"Label15"_s);
    DBEdit1 = new QLineEdit(p_Bottom);
    DBEdit1->setObjectName(u"DBEdit1"_s);
    DBEdit1->setReadOnly(true);
    DBEdit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    b_OK = new QPushButton(u"Akceptuj"_s, p_Bottom);
    b_OK->setObjectName(u"b_OK"_s);
    b_OK->setDefault(true);
    BitBtn1 = new QPushButton(u"Anuluj"_s, p_Bottom);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    Bottom->addWidget(Label15, 0, 0);
    Bottom->addWidget(DBEdit1, 0, 1);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(b_OK);
    Buttons->addWidget(BitBtn1);
    Bottom->addLayout(Buttons, 1, 0, 1, 2);
}

TForm_KalkulatorUlgiNaDzieci::TForm_KalkulatorUlgiNaDzieci(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(u"Form_KalkulatorUlgiNaDzieci"_s);
    setWindowTitle(u"Kalkulator ulgi z tytułu wychowywania dzieci"_s);
    QFont F(u"Arial"_s);
    F.setPixelSize(12);
    setFont(F);

    auto* Main = new QVBoxLayout(this);
    // Also lets the dialog grow and shrink when Recalculate shows or hides the months panel.
    Main->setSizeConstraint(QLayout::SetFixedSize);   // auto-sized, fixed border
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(1);

    buildCountPanel();
    Main->addWidget(p_top);

    buildMonthsPanel();
    Main->addWidget(p_Mies);

    buildButtonsPanel();
    Main->addWidget(p_Bottom);

    connect(b_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(b_help1, &QToolButton::clicked, this, [this] { b_help1Click(); });
    connectCommand(e_IloscDzieci, &QSpinBox::valueChanged, this, [this] { e_IloscDzieciChange(e_IloscDzieci); });
    for (QSpinBox* S : e_IloscDzieciM)
        connectCommand(S, &QSpinBox::valueChanged, this, [this, S] { e_IloscDzieciChange(S); });
    // The data-bound boxes write their field; a change of the record recalculates.
    connectCommand(c_Czyrozwod, &QCheckBox::toggled, this, [this](bool On) {
        FData.CzyRozwod = On;
        RecordChanged();
    });
    connectCommand(c_CalyRok, &QCheckBox::toggled, this, [this](bool On) {
        FData.CalyRok = On;
        RecordChanged();
        c_CalyRokChange();
    });

    StartEmptyRecord();
    ShowRecord();
}

void TForm_KalkulatorUlgiNaDzieci::StartEmptyRecord()
{
    FData = TKalkulatorUlgiData();
}

void TForm_KalkulatorUlgiNaDzieci::ShowRecord()
{
    // With live signals the first setValue would already recalculate, while the month boxes still
    // show the previous record, and a number cut by a lowered maximum would then overwrite a month
    // just loaded into FData.
    const QSignalBlocker B1(e_IloscDzieci), B2(c_Czyrozwod), B3(c_CalyRok);
    e_IloscDzieci->setValue(FData.IloscDzieci);
    c_Czyrozwod->setChecked(FData.CzyRozwod);
    c_CalyRok->setChecked(FData.CalyRok);
    for (int M = 0; M < 12; ++M) {
        const QSignalBlocker B(e_IloscDzieciM[size_t(M)]);
        e_IloscDzieciM[size_t(M)]->setValue(FData.iloscDzieci[size_t(M)]);
    }
    DBEdit1->setText(FData.KwotaUlgi.format(2, true));
}

void TForm_KalkulatorUlgiNaDzieci::LoadRecord(const TKalkulatorUlgiData& Data)
{
    FData = Data;
    // The controls must hold the record before the calculation, because Recalculate takes the
    // months' maximum from the count box. The KwotaUlgi that came with Data is replaced.
    ShowRecord();
    RecordChanged();
}

void TForm_KalkulatorUlgiNaDzieci::RecordChanged()
{
    Recalculate();
}

void TForm_KalkulatorUlgiNaDzieci::c_CalyRokChange()
{
    Recalculate();
}

void TForm_KalkulatorUlgiNaDzieci::e_IloscDzieciChange(QSpinBox* Sender)
{
    // One handler serves thirteen boxes and tells them apart by pointer; a month box's position in
    // the array is its month.
    if (Sender == e_IloscDzieci) {
        FData.IloscDzieci = Sender->value();
    } else {
        for (int M = 0; M < 12; ++M)
            if (e_IloscDzieciM[size_t(M)] == Sender)
                FData.iloscDzieci[size_t(M)] = Sender->value();
    }
    RecordChanged();
}

void TForm_KalkulatorUlgiNaDzieci::Recalculate()
{
    // Lowering a maximum below changes a month box, whose handler updates FData and calls back
    // here. That inner call returns at once, and the outer run calculates after all twelve boxes
    // are settled.
    if (Updating)
        return;
    // Resets the flag on leaving, by an exception too; a flag left set would stop all later
    // calculations.
    struct TGuard {
        bool& Flag;
        explicit TGuard(bool& F) : Flag(F) { Flag = true; }
        ~TGuard() { Flag = false; }
    } Guard(Updating);

    c_Czyrozwod->setEnabled(!Joint);
    // The whole-year box matters just for divorced or separated parents in an individual return,
    // so it is disabled elsewhere.
    c_CalyRok->setEnabled(FData.CzyRozwod && !Joint);
    // Months count when the parents are divorced, the children did not stay the whole year with
    // one parent, and the return is not joint. Otherwise the relief is the full amount per child:
    // 2 children at 1145.08 give 2290.16.
    if (!FData.CzyRozwod || FData.CalyRok || Joint) {
        p_Mies->setVisible(false);
        FData.KwotaUlgi = AmountPerChild * FData.IloscDzieci;
    } else {
        // The panel sits in the layout right below p_top.
        p_Mies->setVisible(true);
        // A lower maximum takes the month's number down with it, and the
        // month's change handler takes it into the record.
        for (QSpinBox* S : e_IloscDzieciM)
            S->setMaximum(e_IloscDzieci->value());
        // Comes after the loop because the loop may have lowered months in FData: with a count of
        // 2, a month loaded as 3 counts here as 2.
        FData.KwotaUlgi = MonthlyChildRelief(FData.iloscDzieci, AmountPerChild);
    }
    DBEdit1->setText(FData.KwotaUlgi.format(2, true));
}

void TForm_KalkulatorUlgiNaDzieci::FormShow()
{
    Recalculate();
}

void TForm_KalkulatorUlgiNaDzieci::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
    if (const QScreen* S = screen())
        move(S->availableGeometry().center() - rect().center());
}

void TForm_KalkulatorUlgiNaDzieci::b_help1Click()
{
    // A dialog without form data needs no test here: ShowFormHelp answers a null document with its
    // notice.
    ShowFormHelp(this, FormulData, u"uldziec"_s);
}

// --- the field procedure ----------------------------------------------------------------------------

void KalkulatorUlgiNaDzieci(THostQueryProc Query, void* Reserved, int /*FieldNo*/, const THostQueryHandler& Handler,
                            int /*Reserved2*/, const TJointReturnQuery& JointReturn)
{
    // Without a query or a calculation object there is nothing to read or write, so no dialog
    // opens.
    TPITFormulCalc* Calc = Query ? Query(Reserved, u"GPF"_s, Handler).AsCalc() : nullptr;
    if (!Calc)
        return;
    // An empty JointReturn is allowed and means an individual return.
    const bool Joint = JointReturn ? JointReturn(Calc) : false;

    TForm_KalkulatorUlgiNaDzieci Form(QApplication::activeWindow());
    Form.SetFormulData(Calc->FormulData());
    Form.SetAmountPerChild(KwotaUlgiNaDziecko());
    Form.SetJointReturn(Joint);
    TKalkulatorUlgiData D;
    D.IloscDzieci = Calc->GetInteger(kIloscDzieciField);
    D.CzyRozwod = flagText(Calc, kRozwodField) == u"1"_s;
    D.CalyRok = flagText(Calc, kCalyRokField) == u"1"_s;
    for (int M = 0; M < 12; ++M)
        D.iloscDzieci[size_t(M)] = Calc->GetInteger(kFirstMonthField + M);
    Form.LoadRecord(D);
    if (Form.exec() != QDialog::Accepted)
        return;
    WriteBack(Calc, Form.Data1(), Joint);
}

TFormulFieldProc KalkulatorUlgiNaDzieciProc(TJointReturnQuery JointReturn)
{
    // The returned procedure owns the moved query, so it can be called long after the caller's
    // argument is gone.
    return [JointReturn = std::move(JointReturn)](THostQueryProc Query, void* Reserved, int FieldNo,
                                                  const THostQueryHandler& Handler, int Reserved2) {
        KalkulatorUlgiNaDzieci(Query, Reserved, FieldNo, Handler, Reserved2, JointReturn);
    };
}
