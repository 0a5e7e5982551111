// The PIT/O beside its PIT-37, both from the built-in definitions.
#include "PIT37_12Fixture.h"
#include "returns/PITO_15.h"
#include "docwindow/UFormulWindowController.h"

using namespace pit37test;

namespace {

struct PitOSet : Pit37Set {
    TFormulData* ret = nullptr;
    TFormulData* pitO = nullptr;

    // A PIT-37 filed with the variant Box (1 alone, 2 jointly) and its first PIT/O.
    void build(int Box)
    {
        ret = open(u"PIT37_12"_s);
        pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, ret);
        check(ret, 6, Box);
    }
    // Both forms until they settle, as a change in either would start it.
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            recalc(ret);
            recalc(pitO);
        }
    }
};

// Donations are capped at 6% of the income the return shows (field 60), with the
// capped amount reported; within the cap nothing is said.
// By hand: 60 = 10 000,00; 6% = 600,00.
TEST_F(PitOSet, DonationCappedAtSixPercentOfTheIncome)
{
    const struct {
        QString given;
        double deducted;
        bool reported;
    } cases[] = {{u"700"_s, 600, true}, {u"600"_s, 600, false}, {u"250,50"_s, 250.50, false}};
    for (const auto& c : cases) {
        build(1);
        set(ret, 35, u"10000"_s);
        set(pitO, 42, u"FUNDACJA POMOCY"_s);
        set(pitO, 251, c.given);
        settle();
        EXPECT_EQ(amount(pitO, 213), zl(Currency::parse(c.given)->toLongDouble())) << qPrintable(c.given);
        EXPECT_EQ(amount(pitO, 13), zl(c.deducted)) << qPrintable(c.given);
        EXPECT_EQ(amount(ret, 93), zl(c.deducted)) << qPrintable(c.given);
        finalCheck(pitO);
        EXPECT_EQ(hasMessage(pitO, 13,
                             u"Skorygowano kwotę darowizny podatnika z poz.13 do wysokości 6% dochodu podatnika "
                             u"wykazanego w poz.60 zeznania PIT-37."_s),
                  c.reported)
            << messages(pitO, 13).join(u'|').toStdString();
    }
}

// The child relief: 1 145,08 zl a child, cut to the tax left in the return.
// By hand: 35 = 40 000 -> 101 = 19% x 40 000 - 572,54 = 7 027,46; the health
// contribution 104 leaves 5 000 (or 1 000) of tax.
TEST_F(PitOSet, ChildReliefCappedPerChildAndAtTheTax)
{
    const struct {
        QString health;
        double relief;
    } cases[] = {{u"2027,46"_s, 2290.16}, {u"6027,46"_s, 1000}, {u"7027,46"_s, 0}};
    for (const auto& c : cases) {
        build(1);
        set(ret, 35, u"40000"_s);
        set(ret, 314, c.health);
        set(pitO, 34, u"2"_s);
        set(pitO, 235, u"3000"_s);
        settle();
        ASSERT_EQ(amount(ret, 101), zl(7027.46));
        EXPECT_EQ(amount(pitO, 35), zl(c.relief)) << qPrintable(c.health);
        EXPECT_EQ(amount(pitO, 235), zl(3000)) << "the maximum stays as given";
        EXPECT_EQ(amount(pitO, 40), zl(c.relief));
        EXPECT_EQ(amount(ret, 106), zl(c.relief));
    }
}

// Jointly: the spouse's deductions go to the spouse's columns and from there to
// 94 and 107; the spouse's child relief gets what the taxpayer's leaves of the limit.
// By hand: 2 children -> 2 290,16; 35 = 2 000 -> 36 at most 290,16.
TEST_F(PitOSet, JointReturnTakesTheSpousesColumn)
{
    build(2);
    set(ret, 35, u"40000"_s);
    set(ret, 62, u"30000"_s);
    set(pitO, 222, u"500"_s);
    set(pitO, 34, u"2"_s);
    set(pitO, 235, u"2000"_s);
    set(pitO, 236, u"2290,16"_s);
    settle();
    typed(ret, 9, u"NOWAK"_s);
    typed(ret, 22, u"NOWAK"_s);
    typed(ret, 23, u"ANNA"_s);
    EXPECT_EQ(amount(pitO, 22), zl(500));
    EXPECT_EQ(amount(pitO, 29), zl(500));
    EXPECT_EQ(amount(ret, 94), zl(500));
    EXPECT_EQ(amount(pitO, 35), zl(2000));
    EXPECT_EQ(amount(pitO, 36), zl(290.16));
    EXPECT_EQ(amount(pitO, 41), zl(290.16));
    EXPECT_EQ(amount(ret, 107), zl(290.16));
    EXPECT_EQ(text(pitO, 5), u"NOWAK"_s) << "the taxpayer's data come from the return";
    EXPECT_EQ(text(pitO, 9), u"NOWAK"_s) << "so do the spouse's on a joint return";
    EXPECT_EQ(text(pitO, 10), u"ANNA"_s);

    // Filed alone, the spouse's column is a mistake the check names.
    build(1);
    set(ret, 35, u"40000"_s);
    set(pitO, 222, u"500"_s);
    settle();
    EXPECT_EQ(text(ret, 94), QString());
    finalCheck(pitO);
    EXPECT_TRUE(hasMessage(pitO, 222, u"W poz.22a niepotrzebnie wpisano odliczenia małżonka."_s)
                || hasMessage(pitO, 22, u"niepotrzebnie wpisano odliczenia małżonka."_s))
        << messages(pitO, 22).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(pitO, 29, u"Nie należy wpisywać odliczeń małżonka, jeśli w zeznaniu PIT-36 lub PIT-37 w poz.6 nie "
                                     u"zaznaczono kwadratu 2 lub 3."_s))
        << messages(pitO, 29).join(u'|').toStdString();
}

// Part D of every PIT/O of the set is summed into the first one, whatever numbers
// the others carry: with PIT/O 1 and 3, the third one's donation counts too.
TEST_F(PitOSet, DonationsOfEveryLaterAttachmentAreSummed)
{
    build(1);
    set(ret, 35, u"40000"_s);
    TFormulData* third = attach(u"PITO_15"_s, u"PITO_Z3"_s, ret);
    set(pitO, 42, u"FUNDACJA A"_s);
    set(pitO, 251, u"100"_s);
    set(pitO, 351, u"40"_s);
    set(third, 42, u"FUNDACJA B"_s);
    set(third, 251, u"150"_s);
    set(third, 53, u"PARAFIA"_s);
    set(third, 362, u"60"_s);
    recalc(third);
    settle();
    EXPECT_EQ(field(third, 4)->GetInteger(), 3);
    auto* c3 = dynamic_cast<TPolaFormulPITO_15*>(manager->CalcOfData(third));
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->AttNo, 3);
    EXPECT_EQ(c3->AttCount, 2);
    EXPECT_EQ(amount(pitO, 213), zl(250));
    EXPECT_EQ(amount(pitO, 13), zl(250));
    EXPECT_EQ(amount(pitO, 15), zl(100));
    EXPECT_EQ(amount(pitO, 28), zl(350));
    EXPECT_EQ(text(third, 28), QString()) << "a later PIT/O carries no totals";
    EXPECT_EQ(amount(ret, 93), zl(350));
    finalCheck(third);
    EXPECT_TRUE(hasMessage(third, 4, u"W zestawie brak pierwszego PIT/O."_s) == false);
}

// A later PIT/O: amounts of parts B and C belong in the first one, and a wrong
// NIP, which comes from the return, is reported once.
TEST_F(PitOSet, LaterAttachmentTakesOnlyItsPartD)
{
    build(1);
    TFormulData* second = attach(u"PITO_15"_s, u"PITO_Z2"_s, ret);
    set(second, 17, u"500"_s);
    recalc(second);
    settle();
    typed(ret, 1, u"1234563219"_s);
    recalc(second);
    EXPECT_EQ(field(second, 4)->GetInteger(), 2) << qPrintable(text(second, 4)) << " " << calcOf(ret)->PitOCount;
    auto* c2 = dynamic_cast<TPolaFormulPITO_15*>(manager->CalcOfData(second));
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->AttNo, 2);
    EXPECT_TRUE(c2->HasParent);
    EXPECT_EQ(text(second, 28), QString());
    finalCheck(second);
    EXPECT_TRUE(hasMessage(second, 17, u"Kwotę odliczenia z poz.17 należy wpisać w załączniku PIT/O nr 1."_s))
        << messages(second, 17).join(u'|').toStdString();
    EXPECT_EQ(messages(second, 1).count(u"Numer NIP podatnika jest nieprawidłowy."_s), 1)
        << messages(second, 1).join(u'|').toStdString();
}

// Internet expenses over 760 zl are cut to 760 zl.
TEST_F(PitOSet, InternetExpensesCappedAt760)
{
    build(1);
    set(ret, 35, u"40000"_s);
    set(pitO, 221, u"1200"_s);
    settle();
    EXPECT_EQ(amount(pitO, 221), zl(1200));
    EXPECT_EQ(amount(pitO, 21), zl(760));
    EXPECT_EQ(amount(ret, 93), zl(760));
}

}   // namespace

namespace {

// Typing into the PIT/O of a joint return keeps it joint: no check takes the
// spouse's column for a mistake.
TEST_F(PitOSet, TypingIntoAJointPitOKeepsItJoint)
{
    build(2);
    set(ret, 35, u"40000"_s);
    set(ret, 62, u"30000"_s);
    set(pitO, 222, u"500"_s);
    settle();
    typed(pitO, 19, u"1000"_s);
    manager->BeginRecalc();
    manager->CalcOfData(pitO)->Calculate(TCalcSender(), true, true, true, false);
    manager->EndRecalc();
    auto* c = dynamic_cast<TPolaFormulPITO_15*>(manager->CalcOfData(pitO));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Joint);
    EXPECT_FALSE(hasMessage(pitO, 22, u"niepotrzebnie wpisano odliczenia małżonka."_s))
        << messages(pitO, 22).join(u'|').toStdString();
    EXPECT_EQ(amount(ret, 93), zl(1000));
    EXPECT_EQ(amount(ret, 94), zl(500));
}

}   // namespace


namespace {

// The set as the window holds it: loaded from a transfer text, a value typed into
// the PIT/O, both forms checked. Reading the return during the PIT/O's set scan
// calculates the return, which reads the PIT/O back: that read must not see a
// scan half done (it took the joint return for one filed alone and named the
// spouse's column a mistake).
TEST(PitOWindowSet, TypingIntoThePitOOfAJointSet)
{
    RegisterReturnModules();
    RegisterAttachmentModules();
    TFormulWindowController window;
    TStringList lines;
    QFile f(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_pito_joint.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    lines.SetText(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    TFormulData* ret = window.FindByID(u"kowalscy"_s);
    TFormulData* pitO = window.FindByID(u"kowalscy_o"_s);
    ASSERT_NE(ret, nullptr);
    ASSERT_NE(pitO, nullptr);
    window.SetActiveDocument(pitO);
    TFormulField* f19 = Pit37Set::field(pitO, 19);
    ASSERT_NE(f19, nullptr);
    f19->SetValue(u"1000"_s);
    window.EditorValueChanged(f19);
    window.SetActiveDocument(ret);
    window.CalcDocClick(true);
    window.SetActiveDocument(pitO);
    window.CalcDocClick(true);
    auto* c = dynamic_cast<TPolaFormulPITO_15*>(window.CalcManager().CalcOfData(pitO));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Joint);
    EXPECT_EQ(Pit37Set::amount(ret, 93), Currency::fromDouble(8611.88));
    for (int n : {16, 22, 29, 41, 63})
        EXPECT_TRUE(Pit37Set::messages(pitO, n).isEmpty()) << n << ": " << Pit37Set::messages(pitO, n).join(u'|').toStdString();
}

}   // namespace

namespace {

// A second PIT/O in a set without the first one: the check asks for the first,
// on the attachment's number (a form-level message of the pass start has no
// field to stand on).
TEST_F(PitOSet, ASetWithoutTheFirstPitOAsksForIt)
{
    ret = open(u"PIT37_12"_s);
    check(ret, 6, 1);
    TFormulData* second = attach(u"PITO_15"_s, u"PITO_Z2"_s, ret);
    recalc(second);
    finalCheck(second);
    EXPECT_EQ(field(second, 4)->GetInteger(), 2);
    EXPECT_TRUE(hasMessage(second, 4, u"W zestawie brak pierwszego PIT/O. Należy dołączyć pierwszy PIT/O."_s))
        << messages(second, 4).join(u'|').toStdString();
}

}   // namespace
