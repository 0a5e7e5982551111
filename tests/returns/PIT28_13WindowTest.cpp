// The PIT-28 filled in the document window as a user does it (keys from the
// window's top), compared with the same return through the batch run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "BatchRun.h"
#include "ReturnsSandbox.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// A landlord who pays no start-up exemption (box 3 of 107), her identification and address
// given as the return opens.
const QStringList kStart{u"[BEGINDATA]"_s, u"[Files]"_s,       u"ProjectSymbol=PIT28_13"_s,
                         u"ProjectFileName=PIT28_13.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s,
                         u"[FormulData]"_s, u"6=01"_s,          u"107=0001"_s,
                         u"1=5271004283"_s, u"5=\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s,
                         u"7=\"LIS\""_s, u"8=\"MARIA\""_s, u"9=21-05-1967"_s, u"10=67052101127"_s,
                         u"11=\"POLSKA\""_s, u"12=\"MAZOWIECKIE\""_s, u"13=\"WARSZAWA\""_s, u"14=\"WARSZAWA\""_s,
                         u"15=\"HOŻA\""_s, u"16=\"5\""_s, u"17=\"2\""_s, u"18=\"WARSZAWA\""_s,
                         u"19=\"00-528\""_s, u"20=\"WARSZAWA\""_s};

using batchrun::TTyped;

// Rental revenue at 8,5% and at 20%, social insurance, lump sums paid, and the one
// PIT-28/A the rental revenue comes from (filed on paper, not in the set).
const TTyped kTyped[] = {{u"35"_s, u"15000"_s, u"15000.00"_s},
                         {u"36"_s, u"2000"_s, u"2000.00"_s},
                         {u"64"_s, u"1000"_s, u"1000.00"_s},
                         {u"108"_s, u"1000"_s, u"1000"_s},
                         {u"129"_s, u"1"_s, u"1"_s}};

const char* const kComputed[] = {"37", "40", "43", "44", "54", "57", "67", "73", "76", "79",
                                 "83", "86", "91", "94", "96", "98", "104", "109", "110"};

struct Pit28Window : TDocumentWindowSandbox {
    TFormulData* doc = nullptr;

    void SetUp() override
    {
        TDocumentWindowSandbox::SetUp();
        ASSERT_NO_FATAL_FAILURE(openWindowWith(kStart, doc));
        ASSERT_EQ(doc->FormSymbol(), u"PIT28_13"_s);
    }

    TFormulField* field(const QString& Symbol) { return doc->FindField(Symbol); }
};

TEST_F(Pit28Window, TypedReturnComputesAsTheBatchRunDoes)
{
    for (const TTyped& t : kTyped) {
        goTo(t.Field);
        ASSERT_EQ(edited(), t.Field);
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, t.Text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return field(u"109"_s)->GetAmount() == Currency::fromDouble(576); }))
        << qPrintable(field(u"109"_s)->GetValueText());

    ASSERT_NO_FATAL_FAILURE(batchrun::expectComputedAsTheWindow(doc, kStart, kTyped, kComputed));
    // By hand: 54 = 100 x 15 000 / 17 000 = 88,24; 76 = 1 000 x 88,24% = 882,40;
    // 83 = 15 000 - 882,40 -> 14 118; 91 = 14 118 x 8,5% = 1 200,03; 86 = 2 000 - 117,60
    // -> 1 882; 94 = 376,40; 96 = 1 576,43 -> 104 = 1 576; less 1 000 paid: 576.
    EXPECT_EQ(field(u"91"_s)->GetAmount(), Currency::parse(u"1200.03"_s).value());
    EXPECT_EQ(field(u"96"_s)->GetAmount(), Currency::parse(u"1576.43"_s).value());
    EXPECT_EQ(field(u"104"_s)->GetAmount(), Currency::fromDouble(1576));
}

// A share of three decimals typed in the window's PIT-28/B stays as typed, gives the
// taxpayer 99 999,00 of 300 000,00, and comes back so from the saved set.
TEST_F(Pit28Window, AShareOfThreeDecimalsIsKeptThroughTheSavedSet)
{
    TStringList lines;
    lines.AddStrings({u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=P28B_10"_s, u"[PARAM]"_s, u"ID=okno_b"_s,
                      u"MDID1=okno"_s, u"ALIAS=PIT28B_Z1"_s, u"[FormulData]"_s, u"8=\"SKLEP S.C.\""_s,
                      u"225=300000.00"_s, u"[ENDDATA]"_s});
    ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), true, &lines, false, true, true));
    ASSERT_EQ(frame().Controller().DocumentCount(), 2);
    QTabBar* tabs = frame().TabControl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().ActiveDocument() != doc; }));
    TFormulData* b = frame().ActiveDocument();
    ASSERT_EQ(b->FormSymbol(), u"P28B_10"_s);
    goTo(u"23"_s);
    ASSERT_EQ(manager() ? manager()->GetEditedField()->Symbol() : QString(), u"23"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"33,333"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const auto at = [](TFormulData* D, const QString& N) { return D->FindField(N); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return at(b, u"238"_s)->GetAmount() == Currency::fromInteger(99999); }))
        << qPrintable(at(b, u"238"_s)->GetValueText());
    EXPECT_EQ(at(b, u"23"_s)->GetShownText(), u"33,333"_s);
    EXPECT_EQ(field(u"228"_s)->GetAmount(), Currency::fromInteger(99999));

    const QString file = root.filePath(u"zestaw.ZEFO2007NG"_s);
    ASSERT_EQ(WriteDataFile(file, {doc, b}, false, false, false), TDataFileWriteResult::Saved);
    TFormulWindowController reopened;
    ASSERT_TRUE(reopened.LoadDataFile(file, false, nullptr, true, false, true));
    ASSERT_EQ(reopened.DocumentCount(), 2);
    TFormulData* again = reopened.GetDocument(1);
    EXPECT_EQ(at(again, u"23"_s)->GetNumber(), 33.333L);
    EXPECT_EQ(at(again, u"23"_s)->GetShownText(), u"33,333"_s);
    EXPECT_EQ(at(again, u"238"_s)->GetAmount(), Currency::fromInteger(99999));
    EXPECT_EQ(at(reopened.GetDocument(0), u"228"_s)->GetAmount(), Currency::fromInteger(99999));
    EXPECT_EQ(at(reopened.GetDocument(0), u"89"_s)->GetValueText(), field(u"89"_s)->GetValueText());
}

}   // namespace
