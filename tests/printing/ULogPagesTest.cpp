/*
 * Feeds page-order texts such as "[1,2],S [3,4]" to TLogPagesList and compares the sheets that
 * come out, then the text it writes back. SheetsOf turns the list into plain values to set against
 * the table of cases, and Describe prints them when a comparison fails. The other tests cover page
 * ids, when a text is parsed again, a sheet's state bits and the splitter. The tests build their
 * own objects and share no state.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "printing/ULogPages.h"

using namespace Qt::StringLiterals;

namespace {
struct TPage {
    int PageNo;
    double Angle;
    bool operator==(const TPage&) const = default;
};
struct TSheet {
    QList<TPage> Pages;
    bool Wait = false;
    bool operator==(const TSheet&) const = default;
};

// A sheet holds ids only, so its pages are looked up in the set that the whole list shares. The
// checks are EXPECT, as ASSERT needs a void function; an id without a page fails the test and is
// then skipped.
QList<TSheet> SheetsOf(const TLogPagesList& List)
{
    QList<TSheet> out;
    for (int i = 0; i < List.Count(); ++i) {
        const TLogPagesRec* s = List.GetSheet(i);
        EXPECT_EQ(s->Number, i + 1);
        TSheet sheet;
        sheet.Wait = s->Wait;
        for (int id : s->PageIds) {
            const TPagesRec* p = List.Pages().FindPage(id);
            EXPECT_NE(p, nullptr);
            if (p)
                sheet.Pages << TPage{p->PageNo, p->Angle};
        }
        out << sheet;
    }
    return out;
}

// A waiting sheet with page 1 unturned and page 2 turned by 180 prints as "S[1 2@180 ] ". The
// fraction of an angle is cut off here, though the comparison itself counts it.
std::string Describe(const QList<TSheet>& Sheets)
{
    std::string s;
    for (const TSheet& sheet : Sheets) {
        s += sheet.Wait ? "S[" : "[";
        for (const TPage& p : sheet.Pages)
            s += std::to_string(p.PageNo) + (p.Angle != 0 ? "@" + std::to_string(int(p.Angle)) : "") + " ";
        s += "] ";
    }
    return s;
}

struct TextCase {
    const char16_t* Text;
    QList<TSheet> Sheets;
    // The text expected back is normalised: brackets only around several pages, no turns, 0 for a
    // blank page.
    const char16_t* Written;
};
}

TEST(PageSet, TextsGiveSheetsAndWriteBack)
{
    // Inside brackets an empty or unreadable item keeps its place as page 0, so "[1,x,2]" is one
    // sheet of 1, 0, 2. Outside them it becomes a sheet without pages, so "1,x,2" gives three
    // sheets.
    const TextCase cases[] = {
        {u"1,2,3", {{{{1, 0}}}, {{{2, 0}}}, {{{3, 0}}}}, u"1,2,3"},
        {u"[1,2],[3,4]", {{{{1, 0}, {2, 0}}}, {{{3, 0}, {4, 0}}}}, u"[1,2],[3,4]"},
        {u"[1,2][3,4]", {{{{1, 0}, {2, 0}}}, {{{3, 0}, {4, 0}}}}, u"[1,2],[3,4]"},
        {u"(1 2) {3 4}", {{{{1, 0}, {2, 0}}}, {{{3, 0}, {4, 0}}}}, u"[1,2],[3,4]"},
        {u"[1,2],[5,6],S [3,4],[7,8]",
         {{{{1, 0}, {2, 0}}}, {{{5, 0}, {6, 0}}}, {{{3, 0}, {4, 0}}, true}, {{{7, 0}, {8, 0}}}},
         u"[1,2],[5,6],S [3,4],[7,8]"},
        {u"[3,]", {{{{3, 0}, {0, 0}}}}, u"[3,0]"},
        {u"[,3]", {{{{0, 0}, {3, 0}}}}, u"[0,3]"},
        {u"[A=180 4,A=180 1]", {{{{4, 180}, {1, 180}}}}, u"[4,1]"},
        {u"s 1", {{}, {{{1, 0}}}}, u",1"},
        {u"[1,x,2]", {{{{1, 0}, {0, 0}, {2, 0}}}}, u"[1,0,2]"},
        {u"1,x,2", {{{{1, 0}}}, {}, {{{2, 0}}}}, u"1,2"},
        {u"[1,2],S", {{{{1, 0}, {2, 0}}}, {{{0, 0}}, true}}, u"[1,2],S 0"},
        // The output of the page-order utility, blanks and all.
        {u"[ 4, 1],[ 2, 3]", {{{{4, 0}, {1, 0}}}, {{{2, 0}, {3, 0}}}}, u"[4,1],[2,3]"},
        {u"[, ,A=180 1,A=180 2],[ 3, 4, 5, ]",
         {{{{0, 0}, {0, 0}, {1, 180}, {2, 180}}}, {{{3, 0}, {4, 0}, {5, 0}, {0, 0}}}},
         u"[0,0,1,2],[3,4,5,0]"},
        {u"[, , 1, 2],[ 3, 4,, ]", {{{{0, 0}, {0, 0}, {1, 0}, {2, 0}}}, {{{3, 0}, {4, 0}, {0, 0}, {0, 0}}}},
         u"[0,0,1,2],[3,4,0,0]"},
        {u"[1,,2]", {{{{1, 0}, {0, 0}, {2, 0}}}}, u"[1,0,2]"},
        {u"[3],[1],S [4],[2]", {{{{3, 0}}}, {{{1, 0}}}, {{{4, 0}}, true}, {{{2, 0}}}}, u"3,1,S 4,2"},
        // A turn that is no number turns nothing.
        {u"[A= 1,A=x 2]", {{{{1, 0}, {2, 0}}}}, u"[1,2]"},
        {u"", {}, u""},
    };
    for (const TextCase& c : cases) {
        TLogPagesList list;
        list.SetText(QString::fromUtf16(c.Text));
        const QList<TSheet> sheets = SheetsOf(list);
        EXPECT_EQ(sheets, c.Sheets) << QString::fromUtf16(c.Text).toStdString() << " gave " << Describe(sheets);
        EXPECT_EQ(list.GetText(), QString::fromUtf16(c.Written)) << QString::fromUtf16(c.Text).toStdString();
        // What is written reads back as the same sheets, bar the turns.
        TLogPagesList again;
        again.SetText(list.GetText());
        // The texts are compared, not the sheets, because an empty sheet can drop out in writing:
        // "1,x,2" has three sheets but is written as "1,2".
        EXPECT_EQ(again.GetText(), list.GetText()) << QString::fromUtf16(c.Text).toStdString();
    }
}

TEST(PageSet, IdsCountOverTheWholeTextAndAnAngleWaitsForItsPage)
{
    TLogPagesList list;
    // Ids run on from sheet to sheet: 1 and 2 in the brackets, 3 for the last page. "A=90" makes a
    // sheet but no page, so it uses up no id.
    list.SetText(u"[1,2],A=90,3"_s);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetSheet(0)->PageIds, QList<int>({1, 2}));
    EXPECT_TRUE(list.GetSheet(1)->PageIds.isEmpty());
    EXPECT_EQ(list.GetSheet(2)->PageIds, QList<int>({3}));
    // The turn outside brackets goes to the page of the next sheet.
    EXPECT_EQ(list.Pages().FindPage(3)->Angle, 90);
    EXPECT_EQ(list.FindSheet(3), list.GetSheet(2));
    EXPECT_EQ(list.FindSheet(4), nullptr);
    EXPECT_EQ(list.Pages().FindPage(9), nullptr);
}

TEST(PageSet, TheSameTextIsNotParsedAgainButLowerCaseIs)
{
    TLogPagesList list;
    list.SetText(u"1,2"_s);
    // Scale serves as a marker: a fresh parse gives 100, so a 50 that survives shows the sheet was
    // not rebuilt.
    list.GetSheet(0)->Scale = 50;
    list.SetText(u"1,2"_s);
    EXPECT_EQ(list.GetSheet(0)->Scale, 50);   // kept: nothing parsed
    EXPECT_EQ(list.Text(), u"1,2"_s);

    list.SetText(u"[a=90 1]"_s);
    EXPECT_EQ(list.Text(), u"[A=90 1]"_s);
    list.GetSheet(0)->Scale = 70;
    list.SetText(u"[a=90 1]"_s);   // stored upper-cased: parsed anew
    EXPECT_EQ(list.GetSheet(0)->Scale, 100);
    list.Clear();
    EXPECT_TRUE(list.Text().isEmpty());
    EXPECT_EQ(list.Count(), 0);
}

TEST(PageSet, StatesClearTheAdjustmentsTheyReplace)
{
    TLogPagesRec sheet(1, {});
    // Takes bit numbers, not masks: {0, 1} gives 3 and {9, 6, 8, 3} gives 840.
    auto bits = [](std::initializer_list<int> list) {
        std::uint16_t m = 0;
        for (int b : list)
            m = std::uint16_t(m | (1u << b));
        return m;
    };
    sheet.SetState(ssFitWidth);
    sheet.SetState(ssFitHeight);
    EXPECT_EQ(sheet.States, bits({0, 1}));
    sheet.SetState(ssFitPage);
    EXPECT_EQ(sheet.States, bits({2}));
    sheet.SetState(ssFitProportional);
    EXPECT_EQ(sheet.States, bits({9}));
    sheet.SetState(ssMoveLeft);
    sheet.SetState(ssMoveRight);
    sheet.SetState(ssMoveTop);
    sheet.SetState(ssArrangeLeftToRight);
    // Three moves were set but only bits 6 and 7 stand for them, so one displaced another. The fit
    // in bit 9 is untouched.
    EXPECT_EQ(sheet.States, bits({9, 6, 7, 3}));
    sheet.SetState(ssNoAdjustment);
    // Bit 8 takes the place of bit 7 alone; the other move, the fit and the arrangement stay.
    EXPECT_EQ(sheet.States, bits({9, 6, 8, 3}));
    sheet.ClearState(ssFitProportional);
    sheet.ClearState(ssArrangeLeftToRight);
    EXPECT_EQ(sheet.States, bits({6, 8}));
}

TEST(PageSet, SplittingFollowsTheSeparatorRule)
{
    const struct {
        const char16_t* Text;
        QStringList Items;
    } cases[] = {
        {u"", {}},
        {u"a", {u"a"_s}},
        {u"a,b", {u"a"_s, u"b"_s}},
        {u" a , b ", {u"a"_s, u"b"_s}},
        {u"a b", {u"a"_s, u"b"_s}},
        {u"a,,b", {u"a"_s, QString(), u"b"_s}},
        {u",a", {QString(), u"a"_s}},
        {u"a,", {u"a"_s, QString()}},
    };
    // Blanks separate too, but those around a comma add no item, while a comma with nothing beside
    // it gives an empty one. A null QString equals an empty one, so the table does not tell them
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(SplitDelimited(QString::fromUtf16(c.Text), u','), c.Items) << QString::fromUtf16(c.Text).toStdString();
    // The third argument keeps a bracketed part whole; without it, as in the next check, the blank
    // inside the brackets splits it.
    EXPECT_EQ(SplitDelimited(u"[1; ;2] 3"_s, u',', true), QStringList({u"[1; ;2]"_s, u"3"_s}));
    EXPECT_EQ(SplitDelimited(u"[1; ;2] 3"_s, u','), QStringList({u"[1;"_s, u";2]"_s, u"3"_s}));
}
