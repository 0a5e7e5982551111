// The child-relief calculator opened through its field procedure on the fixture
// PIT/O and driven through its widgets.
#include <gtest/gtest.h>

#include "../PitoProbaFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "returns/UForm_KalkulatorUlgiNaDzieci.h"
#include "foundation/UQORClasses2.h"
#include "help/HTML_Form.h"

using namespace Qt::StringLiterals;
using pitoproba::PitoPage;

namespace {

struct ChildRelief : PitoPage {
    // The procedure asks for this through a callback while run() is under way, so a test sets it
    // before calling run().
    bool joint = false;

    // Runs the field procedure as the editor does for Field; Drive works the
    // dialog once it is shown.
    void run(int Field, std::function<void(TForm_KalkulatorUlgiNaDzieci&)> Drive)
    {
        bool driven = false;
        // The zero timer is queued before the blocking call below and fires inside the dialog's
        // own event loop, the only time its widgets can be worked. The captures by reference hold
        // because run() is still on the stack then.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TForm_KalkulatorUlgiNaDzieci*>(QApplication::activeModalWidget());
            if (!form)
                return;   // the test then fails below; the dialog stays until the caller gives up
            driven = true;
            Drive(*form);
        });
        const TFormulFieldProc proc = KalkulatorUlgiNaDzieciProc([this](TPITFormulCalc* C) {
            EXPECT_EQ(C, calc);
            return joint;
        });
        const THostQueryHandler handler = [this](int R, const QString& Q, THostAnswer& A) {
            calc->QueryAnswer(R, Q, A);
        };
        ASSERT_TRUE(RunModuleFieldProc(proc, QString::number(Field), handler));
        EXPECT_TRUE(driven);
    }
    // Typing goes through the keyboard path, so the range and the change signals act as for a
    // user; selecting first lets the digits replace the old value instead of joining it.
    static void setSpin(QSpinBox* Spin, int Value)
    {
        Spin->setFocus();
        Spin->selectAll();
        QTest::keyClicks(Spin, QString::number(Value));
    }
    // Clicks near the left edge, where a check box has its indicator; a box wider than its label
    // may ignore a click in its centre.
    static void click(QAbstractButton* B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(6, B->height() / 2)); }
    static Currency zl(const char* Text) { return *Currency::parse(QString::fromUtf8(Text)); }
    void setText(int N, const QString& Text) { field(N)->SetValue(Text); }
};

}   // namespace

TEST_F(ChildRelief, DivorcedParentOneChildInJanuaryAndFebruaryKeepsFourDecimals)
{
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        EXPECT_EQ(f.windowTitle(), u"Kalkulator ulgi z tytułu wychowywania dzieci"_s);
        EXPECT_TRUE(f.p_Mies->isHidden());
        setSpin(f.e_IloscDzieci, 1);
        EXPECT_EQ(f.DBEdit1->text(), u"1 145,08"_s);
        EXPECT_FALSE(f.c_CalyRok->isEnabled());
        click(f.c_Czyrozwod);
        EXPECT_TRUE(f.c_CalyRok->isEnabled());
        EXPECT_FALSE(f.p_Mies->isHidden());
        // Ticking divorce switches from the yearly amount to a sum over months, and no month has a
        // child yet, so the relief falls from 1145,08 to zero.
        EXPECT_EQ(f.DBEdit1->text(), u"0,00"_s);
        setSpin(f.e_IloscDzieciM[0], 1);
        setSpin(f.e_IloscDzieciM[1], 1);
        // Raw units are ten-thousandths. 1145,08 / 12 is cut to 95,4233 before it is multiplied,
        // so two months give 190,8466; rounding only at the end would give 190,8467.
        EXPECT_EQ(f.Data1().KwotaUlgi, Currency::fromRaw(1908466));
        EXPECT_EQ(f.DBEdit1->text(), u"190,85"_s);
        click(f.b_OK);
    });
    EXPECT_EQ(text(34), u"1"_s);
    // The position keeps what its definition keeps: grosze.
    EXPECT_EQ(text(235), u"190,85"_s);
    EXPECT_TRUE(text(236).isEmpty());
    EXPECT_TRUE(text(36).isEmpty());
    // 2120 holds the divorce tick and 2121 the all-year tick; the second was not ticked and stays
    // empty rather than 0.
    EXPECT_EQ(text(2120), u"1"_s);
    EXPECT_TRUE(text(2121).isEmpty());
    // 2101 to 2112 hold the children for January to December, one field per edit of
    // e_IloscDzieciM.
    EXPECT_EQ(field(2101)->GetInteger(), 1);
    EXPECT_EQ(field(2102)->GetInteger(), 1);
    EXPECT_EQ(field(2103)->GetInteger(), 0);
}

TEST_F(ChildRelief, TwoChildrenAllYearGiveTwiceTheRelief)
{
    setText(236, u"500"_s);
    run(235, [](TForm_KalkulatorUlgiNaDzieci& f) {
        setSpin(f.e_IloscDzieci, 2);
        click(f.c_Czyrozwod);
        click(f.c_CalyRok);   // all year with the taxpayer: no months to give
        EXPECT_TRUE(f.p_Mies->isHidden());
        // With all year ticked the month sum is dropped and the yearly amount counts again: 2 x
        // 1145,08 = 2290,16.
        EXPECT_EQ(f.DBEdit1->text(), u"2 290,16"_s);
        click(f.b_OK);
    });
    EXPECT_EQ(text(34), u"2"_s);
    EXPECT_EQ(amount(235), zl("2290,16"));
    EXPECT_TRUE(text(236).isEmpty()) << "not a joint return: the spouse's relief goes";
    EXPECT_EQ(text(2120), u"1"_s);
    EXPECT_EQ(text(2121), u"1"_s);
}

TEST_F(ChildRelief, JointReturnWritesTheReliefForBothAndHasNoMonths)
{
    joint = true;
    setText(2120, u"1"_s);   // a divorce on record is not asked about on a joint return
    run(36, [](TForm_KalkulatorUlgiNaDzieci& f) {
        EXPECT_FALSE(f.c_Czyrozwod->isEnabled());
        EXPECT_FALSE(f.c_CalyRok->isEnabled());
        EXPECT_TRUE(f.p_Mies->isHidden());
        setSpin(f.e_IloscDzieci, 2);
        EXPECT_TRUE(f.p_Mies->isHidden());
        EXPECT_EQ(f.DBEdit1->text(), u"2 290,16"_s);
        click(f.b_OK);
    });
    // Both positions get the full 2290,16; it is not split between the spouses.
    EXPECT_EQ(amount(235), zl("2290,16"));
    EXPECT_EQ(amount(236), zl("2290,16"));
}

TEST_F(ChildRelief, CancelWritesNothing)
{
    setText(34, u"1"_s);
    setText(235, u"1145,08"_s);
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        EXPECT_EQ(f.e_IloscDzieci->value(), 1);
        setSpin(f.e_IloscDzieci, 3);
        click(f.c_Czyrozwod);
        click(f.BitBtn1);
    });
    EXPECT_EQ(text(34), u"1"_s);
    EXPECT_EQ(amount(235), zl("1145,08"));
    // The divorce tick was on when the dialog closed, so an empty 2120 shows that nothing is
    // written while the dialog is being worked.
    EXPECT_TRUE(text(2120).isEmpty());
    EXPECT_TRUE(text(2101).isEmpty());
}

TEST_F(ChildRelief, NoChildrenEmptiesTheNumberAndTheReliefs)
{
    joint = true;
    // Every position starts filled, with 2 children in 34 and 100 in the others, so each empty
    // result below is the dialog's doing.
    for (int n : {34, 35, 36, 235, 236})
        setText(n, n == 34 ? u"2"_s : u"100"_s);
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        EXPECT_EQ(f.e_IloscDzieci->value(), 2);
        setSpin(f.e_IloscDzieci, 0);
        EXPECT_EQ(f.DBEdit1->text(), u"0,00"_s);
        click(f.b_OK);
    });
    for (int n : {34, 35, 36, 235, 236})
        EXPECT_TRUE(text(n).isEmpty()) << n;
}

TEST_F(ChildRelief, MonthsFollowTheNumberOfChildrenTheDocumentGives)
{
    // The document is set up as a divorced parent with two children in January and December; the
    // edit's index is the field number less 2101, so 2112 loads into index 11.
    setText(34, u"2"_s);
    setText(2120, u"1"_s);
    setText(2101, u"2"_s);
    setText(2112, u"2"_s);
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        EXPECT_TRUE(f.c_Czyrozwod->isChecked());
        EXPECT_FALSE(f.p_Mies->isHidden());
        EXPECT_EQ(f.e_IloscDzieciM[0]->value(), 2);
        EXPECT_EQ(f.e_IloscDzieciM[11]->value(), 2);
        EXPECT_EQ(f.DBEdit1->text(), u"381,69"_s);   // 2 x 2 x 1 145,08 / 12
        // Fewer children take the months down with them.
        setSpin(f.e_IloscDzieci, 1);
        EXPECT_EQ(f.e_IloscDzieciM[0]->maximum(), 1);
        EXPECT_EQ(f.e_IloscDzieciM[0]->value(), 1);
        EXPECT_EQ(f.e_IloscDzieciM[11]->value(), 1);
        setSpin(f.e_IloscDzieciM[5], 1);
        QTest::keyClick(f.e_IloscDzieciM[5], Qt::Key_Up);   // no more than the total
        EXPECT_EQ(f.e_IloscDzieciM[5]->value(), 1);
        // Three twelfths of 1145,08 are exactly 286,27; the raw 286,2699 shows that the month is
        // rounded first and then multiplied.
        EXPECT_EQ(f.Data1().KwotaUlgi, Currency::fromRaw(2862699));
        click(f.b_OK);
    });
    EXPECT_EQ(field(2101)->GetInteger(), 1);
    EXPECT_EQ(field(2106)->GetInteger(), 1);
    EXPECT_EQ(field(2112)->GetInteger(), 1);
    // January, June and December: 95,4233; 190,8466; 286,2699.
    EXPECT_EQ(text(235), u"286,27"_s);
}

TEST_F(ChildRelief, HelpOpensTheFormsHelpOrSaysThereIsNone)
{
    // The page the fixture's form names as its help.
    PutMemFile(u"pito.htm"_s, QByteArray("<html><body>PIT/O</body></html>"));
    const auto release = qScopeGuard([] { ReleaseMemFile(u"pito.htm"_s); });
    const int before = HelpWindowsOpened();
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        QTest::mouseClick(f.b_help1, Qt::LeftButton);
        // The help button leaves the dialog open; it has to be closed for run() to return.
        click(f.BitBtn1);
    });
    EXPECT_EQ(HelpWindowsOpened(), before + 1);
    EXPECT_TRUE(answers->asked().empty());
    CloseHelpWindows();

    doc->SetHelpFileName(QString());
    run(34, [](TForm_KalkulatorUlgiNaDzieci& f) {
        QTest::mouseClick(f.b_help1, Qt::LeftButton);
        click(f.BitBtn1);
    });
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked().front().question.text.contains(u"tekst jest jeszcze niedostępny"_s));
}
