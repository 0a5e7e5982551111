// The rehabilitation frame of PIT/O positions 17 and 18, typed into through its
// widgets on a page of the fixture form.
#include <gtest/gtest.h>

#include "../PitoProbaFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

#include "platform/QORError.h"

using namespace Qt::StringLiterals;
using pitoproba::PitoPage;

namespace {

struct RehabFrame : PitoPage {
    // The help service is the program's: what a test puts in its place goes with the test.
    QScopedValueRollback<TRehabilitacjaHelpProc> help{RehabilitacyjneHelpHook()};

    void SetUp() override
    {
        PitoPage::SetUp();
        if (HasFatalFailure())
            return;
        ShowPage();
    }
    void open(int Position)
    {
        manager->GoToField(QString::number(Position), QString());
        ASSERT_TRUE(frame) << Position;
    }
    QLineEdit* input(int Entry) { return frame->InputEdit(Entry); }
    QLineEdit* output(int Entry) { return frame->OutputEdit(Entry); }
    // Typed into the entry's edit, then Tab, as the user moves on (Shift+Tab from the
    // unlimited entry, the last of the frame).
    void type(int Entry, const QString& Text)
    {
        QLineEdit* e = input(Entry);
        ASSERT_TRUE(e->isVisible()) << Entry;
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }));
        e->selectAll();
        if (Text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, Text);
        QTest::keyClick(e, Qt::Key_Tab, Entry == 12 ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    Currency zl(const char* Text) { return *Currency::parse(QString::fromUtf8(Text)); }
};

}   // namespace

TEST_F(RehabFrame, OpeningMakesTheSixteenEntryFieldsWithThePositionsAttributes)
{
    setYear(2007);
    for (int n = 840; n <= 855; ++n)
        ASSERT_EQ(field(n), nullptr) << n;
    open(17);
    EXPECT_EQ(frame->Base(), 840);
    const QStringList months{u"styczeń"_s,  u"luty"_s,     u"marzec"_s,   u"kwiecień"_s,
                             u"maj"_s,      u"czerwiec"_s, u"lipiec"_s,   u"sierpień"_s,
                             u"wrzesień"_s, u"październik"_s, u"listopad"_s, u"grudzień"_s};
    for (int i = 0; i < 16; ++i) {
        TFormulField* f = field(840 + i);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->Kind(), field(17)->Kind()) << i;
        EXPECT_EQ(f->Decimals(), field(17)->Decimals()) << i;
        EXPECT_TRUE(f->SaveAllAttributes()) << i;
        const QString number = i < 12 ? u"17 "_s + months[i] : u"17 inne(%1)"_s.arg(i - 11);
        EXPECT_EQ(f->GetNumberText(), number) << i;
    }
    EXPECT_EQ(frame->p_Caption->text(), u"Odliczenia rehabilitacyjne - poz.17 (podatnika)  w PIT/O"_s);
    EXPECT_EQ(frame->e_LekiLim->text(), u"100,00"_s);
    EXPECT_EQ(frame->PageControl1->tabText(0), u"Leki"_s);
    EXPECT_EQ(frame->PageControl1->tabText(1), u"Inne"_s);
    EXPECT_EQ(frame->PageControl1->currentWidget(), frame->ts_Leki);
    for (QLineEdit* e : {output(0), output(13), frame->e_LekiLim, frame->e_Razem}) {
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_FALSE(e->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(output(12), nullptr) << "the unlimited entry shows no deduction of its own";
}

TEST_F(RehabFrame, EveryAmountIsKeptAndWhatMayBeDeductedOfEachIsShownAndTotalled)
{
    setYear(2007);
    open(17);
    struct {
        int Entry;
        const char* Typed;
        const char* Kept;
        const char* Shown;   // nullptr: no output edit
    } const cases[] = {
        {0, "150", "150,00", "50,00"},          // above the monthly lower limit by 50
        {1, "100", "100,00", "0,00"},           // the limit itself deducts nothing
        {2, "99,99", "99,99", "0,00"},
        {11, "100,01", "100,01", "0,01"},       // to the grosz
        {13, "2000", "2 000,00", "2 000,00"},   // under the cap of a limited item
        {14, "3000", "3 000,00", "2 280,00"},   // capped
        {15, "2280,01", "2 280,01", "2 280,00"},
        {12, "500,55", "500,55", nullptr},       // unlimited: all of it
    };
    for (const auto& c : cases) {
        if (c.Entry >= 12 && frame->PageControl1->currentWidget() != frame->ts_Inne)
            frame->PageControl1->setCurrentWidget(frame->ts_Inne);
        type(c.Entry, QString::fromUtf8(c.Typed));
        ASSERT_TRUE(frame);
        TFormulField* kept = field(840 + c.Entry);
        EXPECT_EQ(kept->GetValueText(), QString::fromUtf8(c.Kept)) << c.Entry;
        if (c.Shown) {
            EXPECT_EQ(output(c.Entry)->text(), QString::fromUtf8(c.Shown)) << c.Entry;
        }
    }
    // 50 + 0,01 + 2 000 + 2 280 + 2 280 + 500,55
    EXPECT_EQ(amount(17), zl("7110,56"));
    EXPECT_EQ(frame->e_Razem->text(), u"7 110,56"_s);
    EXPECT_EQ(frame->Total(), zl("7110,56"));
}

TEST_F(RehabFrame, NothingToDeductEmptiesThePositionRatherThanWritingZero)
{
    setYear(2007);
    open(17);
    type(0, u"150"_s);
    EXPECT_EQ(amount(17), zl("50"));
    type(0, u"80"_s);   // below the limit: nothing deductible is left
    EXPECT_EQ(text(840), u"80,00"_s);
    EXPECT_EQ(text(17), QString());
    EXPECT_TRUE(field(17)->GetValueText().isEmpty());
}

TEST_F(RehabFrame, TheSpousesPositionUsesItsOwnFieldsAndCaption)
{
    setYear(2007);
    open(18);
    EXPECT_EQ(frame->Base(), 860);
    EXPECT_EQ(frame->p_Caption->text(), u"Odliczenia rehabilitacyjne - poz.18 (małżonka)  w PIT/O"_s);
    EXPECT_EQ(field(860)->GetNumberText(), u"18 styczeń"_s);
    EXPECT_EQ(field(875)->GetNumberText(), u"18 inne(4)"_s);
    type(3, u"250"_s);
    EXPECT_EQ(text(863), u"250,00"_s);
    EXPECT_EQ(amount(18), zl("150"));
    EXPECT_EQ(field(843), nullptr);
    EXPECT_TRUE(text(17).isEmpty());
}

// The year field is empty on attachments whose year the return gives: the form
// is still the 2007 one, and position 18 still the spouse's.
TEST_F(RehabFrame, AnEmptyYearIsTheFormsOwnYear)
{
    ASSERT_TRUE(text(3).isEmpty());
    open(18);
    EXPECT_EQ(frame->FormYear(), 2007);
    EXPECT_EQ(frame->p_Caption->text(), u"Odliczenia rehabilitacyjne - poz.18 (małżonka)  w PIT/O"_s);
    EXPECT_EQ(frame->e_LekiLim->text(), u"100,00"_s);
}

TEST_F(RehabFrame, AYearWithoutLimitsDeductsWholeMonthsAndNoLimitedItem)
{
    setYear(2003);
    open(17);
    EXPECT_EQ(frame->e_LekiLim->text(), u"0,00"_s);
    type(0, u"150"_s);
    EXPECT_EQ(output(0)->text(), u"150,00"_s);
    frame->PageControl1->setCurrentWidget(frame->ts_Inne);
    type(14, u"3000"_s);
    EXPECT_EQ(output(14)->text(), u"0,00"_s);
    EXPECT_EQ(amount(17), zl("150"));
    // 2003 is not 2007 either: the taxpayer's position of an unknown year is 12.
    EXPECT_EQ(frame->p_Caption->text(), u"Odliczenia rehabilitacyjne - poz.17 (podatnika)  w PIT/O"_s);
}

TEST_F(RehabFrame, TabInDecemberGoesToTheSecondPageUntilTheFirstPagesNextButton)
{
    setYear(2007);
    open(17);
    QLineEdit* december = input(11);
    december->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([december] { return december->hasFocus(); }));
    QTest::keyClicks(december, u"300"_s);
    QTest::keyClick(december, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->PageControl1->currentWidget(), frame->ts_Inne);
    EXPECT_EQ(QApplication::focusWidget(), input(13));
    EXPECT_EQ(text(851), u"300,00"_s) << "leaving December stored it";
    EXPECT_EQ(amount(17), zl("200"));

    // Back on the first page, "Dalej >" moves past the frame to the next position.
    frame->PageControl1->setCurrentWidget(frame->ts_Leki);
    input(0)->setFocus();
    QTest::mouseClick(frame->b_Dalej1, Qt::LeftButton);
    EXPECT_FALSE(frame && frame->TabHookActive());
    ASSERT_TRUE(QTest::qWaitFor([this] { return edited() == u"18"_s; }));
    EXPECT_EQ(amount(17), zl("200"));
    EXPECT_EQ(text(851), u"300,00"_s);
}

TEST_F(RehabFrame, TheSecondPagesNextButtonLeavesFromTheUnlimitedEntry)
{
    setYear(2007);
    open(17);
    frame->PageControl1->setCurrentWidget(frame->ts_Inne);
    QLineEdit* car = input(14);
    car->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([car] { return car->hasFocus(); }));
    QTest::keyClicks(car, u"1000"_s);
    QTest::mouseClick(frame->b_Dalej2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return edited() == u"18"_s; }));
    EXPECT_EQ(amount(17), zl("1000"));
    EXPECT_EQ(text(854), u"1 000,00"_s);
}

TEST_F(RehabFrame, TheHelpButtonsOpenTheFormsHelpAtTheRehabilitationAnchor)
{
    setYear(2007);
    open(17);
    QStringList opened;
    RehabilitacyjneHelpHook() = [&opened](QWidget*, const QString& File, const QString&, const QString& Anchor) {
        opened << File + u'#' + Anchor;
    };
    for (QToolButton* b : frame->b_Help) {
        frame->PageControl1->setCurrentWidget(b->parentWidget());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(opened, QStringList(4, u"pito.htm#pozor"_s));

    // A help that cannot be opened says so.
    RehabilitacyjneHelpHook() = [](QWidget*, const QString&, const QString&, const QString&) {
        throw EQORError(u"brak"_s);
    };
    QTest::mouseClick(frame->b_Help[0], Qt::LeftButton);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked().front().question.text.contains(u"tekst jest jeszcze niedostępny"_s));

    // So does a form without help, and the program without a help viewer.
    RehabilitacyjneHelpHook() = [&opened](QWidget*, const QString&, const QString&, const QString&) {
        opened << u"?"_s;
    };
    doc->SetHelpFileName(QString());
    QTest::mouseClick(frame->b_Help[0], Qt::LeftButton);
    RehabilitacyjneHelpHook() = nullptr;
    doc->SetHelpFileName(u"pito.htm"_s);
    QTest::mouseClick(frame->b_Help[0], Qt::LeftButton);
    EXPECT_EQ(answers->asked().size(), 3u);
    EXPECT_EQ(opened.size(), 4);
}

// Every text of both pages shows whole in the fonts at hand, at the page's own scale and at a
// small screen's: a caption takes the lines its words need, no caption runs into another, and
// nothing stands past the bottom of its page.
TEST_F(RehabFrame, EveryTextOfBothPagesShowsWhole)
{
    setYear(2007);
    open(17);
    for (const double scale : {frame->GetScaleX(), frame->GetScaleX() * 0.7}) {
        frame->SetScaleX(scale);
        for (QWidget* page : {frame->ts_Leki, frame->ts_Inne}) {
            SCOPED_TRACE(page->objectName().toStdString() + " at " + std::to_string(scale));
            frame->PageControl1->setCurrentWidget(page);
            ASSERT_TRUE(QTest::qWaitFor([page] { return page->isVisible(); }));
            const QList<QLabel*> labels = page->findChildren<QLabel*>();
            for (QLabel* l : labels) {
                const int needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
                EXPECT_LE(needed, l->height()) << l->text().toStdString();
                if (!l->wordWrap() && !l->text().contains(u'\n'))
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                        << l->text().toStdString();
                for (QLabel* other : labels)
                    EXPECT_TRUE(l == other || !l->geometry().intersects(other->geometry()))
                        << l->text().toStdString() << " | " << other->text().toStdString();
            }
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_LE(w->geometry().bottom(), page->rect().bottom())
                    << w->metaObject()->className() << ' ' << w->objectName().toStdString();
        }
    }
}
