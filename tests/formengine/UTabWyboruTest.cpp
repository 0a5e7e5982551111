/*
 * Checks the numbered choice tables and the text helpers around them. GetChoiceTable gives the
 * built-in tables as entries, DajTabWyboru gives a table as lines of text, and CzyJestKod and
 * DajOpisKodu look up single codes. One test walks the built-in entries and holds each code
 * against its own description, so no second copy of the tables is needed. The rest pin small
 * conversions: lines around =, Roman numerals and formatting by kind.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "formengine/UTabWyboru.h"

using namespace Qt::StringLiterals;

namespace {

TEST(TabWyboru, BuiltInTablesAreNumberedAsPublished)
{
    // Expected are 1 to 51, 98 to 123 without 112, and 200. Scanning 0 to 1000 also catches a
    // table too many; 125 is not among them, as its text comes from a resource.
    QList<int> expected;
    for (int no = 1; no <= 51; ++no)
        expected += no;
    for (int no = 98; no <= 123; ++no)
        if (no != 112)
            expected += no;
    expected += 200;
    QList<int> present;
    for (int no = 0; no <= 1000; ++no)
        if (!GetChoiceTable(no).empty())
            present += no;
    EXPECT_EQ(present, expected);
    EXPECT_TRUE(GetChoiceTable(-1).empty());

    struct Case { int no; size_t entries; };
    for (const Case c : {Case{1, 4}, Case{2, 3}, Case{16, 19}, Case{32, 19}, Case{39, 65}, Case{100, 28}, Case{200, 94}})
        EXPECT_EQ(GetChoiceTable(c.no).size(), c.entries) << c.no;
}

// Typing slips in the tables show up as a code that is not what its
// description says, a doubled code or a title in the middle.
TEST(TabWyboru, EveryEntryMatchesItsDescription)
{
    for (int no = 1; no <= 200; ++no) {
        const auto table = GetChoiceTable(no);
        QSet<QString> codes;
        for (size_t i = 0; i < table.size(); ++i) {
            const TTabWyboruItem& e = table[i];
            SCOPED_TRACE(QStringLiteral("table %1 entry %2: %3").arg(no).arg(i).arg(e.Description).toStdString());
            EXPECT_EQ(e.Reserved1, 0);
            EXPECT_EQ(e.Reserved2, 0);
            // A title may stand in first place alone. It skips the checks below because its code
            // is empty, like that of a "not filled in" entry, and recording it would make that
            // entry look doubled.
            if (e.Kind == TabWyboruKindTitle) {
                EXPECT_EQ(i, 0u);
                EXPECT_TRUE(e.Code.isEmpty());
                continue;
            }
            EXPECT_EQ(e.Kind, TabWyboruKindEntry);
            EXPECT_FALSE(codes.contains(e.Code));
            codes.insert(e.Code);
            // Table 32 is turned round: its code ŁÓDZKA RKCH closes the description 05R - ŁÓDZKA
            // RKCH. Elsewhere the code opens the description, as in K - kobieta, or is all of it,
            // as 5000 in table 200.
            if (e.Code.isEmpty())
                EXPECT_TRUE(e.Description.startsWith(u"  - "_s));
            else if (no == 32)
                EXPECT_TRUE(e.Description.endsWith(u" - "_s + e.Code));
            else
                EXPECT_TRUE(e.Description == e.Code || e.Description.startsWith(e.Code + u" - "_s));
        }
    }
}

TEST(TabWyboru, TablesAsText)
{
    EXPECT_TRUE(DajTabWyboru(112).isNull());
    EXPECT_TRUE(DajTabWyboru(0).isNull());
    EXPECT_TRUE(DajTabWyboru(124).isNull());
    EXPECT_EQ(DajTabWyboru(18), u"Wybór płci=\u0002\r\n  - nie wypełnione=\r\nK - kobieta=K\r\nM - mężczyzna=M\r\n"_s);
    EXPECT_EQ(DajTabWyboru(4), u"  - nie wypełnione=\r\nX - zgłoszenie=X\r\n"_s);
    // From its resource, which ends at a zero byte.
    EXPECT_EQ(DajTabWyboru(125),
              u"Kod terytorialny jednostki terenowej ZUS=\u0002\r\n- nie wypełnione=\r\n"
              u"Oddział w Białymstoku=01 00 00\r\nInspektorat w Augustowie=01 01 00\r\n"_s);
}

TEST(TabWyboru, CodesAndDescriptions)
{
    struct Case { int no; const char16_t* code; bool known; const char16_t* description; };
    // Case matters, so k is unknown in table 18. Table 32 finds its entries by name and does not
    // know 05R, which is a code in table 31.
    const Case cases[] = {
        {18, u"K", true, u"K - kobieta"},
        {18, u"k", false, u""},
        {18, u"", true, u"  - nie wypełnione"},
        {33, u"1", true, u"1 - dowód osobisty"},
        {31, u"05R", true, u"05R - ŁÓDZKA RKCH"},
        {32, u"ŁÓDZKA RKCH", true, u"05R - ŁÓDZKA RKCH"},
        {32, u"05R", false, u""},
        {21, u"", true, u"  - nie podlega"},
        {200, u"5000", true, u"5000"},
        // A title is not a code: table 16 has no entry for a field left empty.
        {16, u"", false, u""},
        {125, u"01 01 00", true, u"Inspektorat w Augustowie"},
        {125, u"01 00 00", true, u"Oddział w Białymstoku"},
        {125, u"", true, u"- nie wypełnione"},
        {125, u"01 02 00", false, u""},
        {112, u"", false, u""},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        SCOPED_TRACE(QStringLiteral("table %1 code '%2'").arg(c.no).arg(code).toStdString());
        EXPECT_EQ(CzyJestKod(c.no, code), c.known);
        // An unknown code has an empty description; == on QString does not tell null from empty.
        EXPECT_EQ(DajOpisKodu(c.no, code), QString::fromUtf16(c.description));
    }
    // The lookup of a code trims the table's side only.
    EXPECT_FALSE(CzyJestKod(18, u" K"_s));
}

TEST(TabWyboru, LinesAroundEquals)
{
    // The first = decides. Without one there is no value, and the whole text counts as standing
    // before it.
    EXPECT_EQ(ValueAfterEquals(u"a=b=c"_s), u"b=c"_s);
    EXPECT_EQ(ValueAfterEquals(u"abc"_s), QString());
    EXPECT_EQ(TextBeforeEquals(u"a=b=c"_s), u"a"_s);
    EXPECT_EQ(TextBeforeEquals(u"abc"_s), u"abc"_s);
    EXPECT_EQ(TrimCodeText(u"  01"_s), u"01"_s);
    // The line for a field not filled in comes out as an empty code.
    EXPECT_EQ(TrimCodeText(u"  - nie"_s), QString());
}

TEST(TabWyboru, RomanNumerals)
{
    struct Case { int n; const char* roman; };
    // 1994 is built as M, CM, XC, IV. There is no sign above M, so 4000 is MMMM; zero and negative
    // numbers give an empty text.
    const Case cases[] = {{1994, "MCMXCIV"}, {0, ""}, {-7, ""}, {4, "IV"}, {9, "IX"}, {40, "XL"},
                          {90, "XC"}, {400, "CD"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"}, {8, "VIII"}};
    for (const Case& c : cases)
        EXPECT_EQ(IntToRoman(c.n), QString::fromLatin1(c.roman)) << c.n;
}

TEST(TabWyboru, FormatujTekstByKind)
{
    struct Case { quint8 kind; const char16_t* text; const char16_t* result; };
    // Kinds 1 and 5 keep digits, 2 turns . and - into / and drops spaces, 3 drops spaces and
    // hyphens but keeps letters. Kind 4 sets a hyphen after a marked area code and turns +48 into
    // 0, so +48 22 1234567 gives 022-1234567, while 601 234 567 is just joined. Kind 6 trims, then
    // pads the leading digits to three places: 12B gets one space, A1 gets three. Kinds 0 and 7
    // change nothing.
    const Case cases[] = {
        {1, u"12-345 67", u"1234567"},
        {1, u"abc", u""},
        {2, u"12.03-2007", u"12/03/2007"},
        {2, u" 1 2-3.", u"12/3/"},
        {3, u"ABCDEFGH-12", u"ABCDEFGH12"},
        {3, u"12 345 6789", u"123456789"},
        {3, u"12345678 ", u"12345678"},
        {4, u"(22) 123 45 67", u"22-1234567"},
        {4, u"+48 22 1234567", u"022-1234567"},
        {4, u"601 234 567", u"601234567"},
        {4, u"0-22 123 45", u"022-12345"},
        {4, u"[22]1234567", u"22-1234567"},
        {4, u"+48601234567", u"0601234567"},
        {4, u"0221234567", u"0221234567"},
        {4, u"   ", u""},
        {5, u"12-34.56/78 9", u"123456789"},
        {6, u"  A1 ", u"   A1"},
        {6, u"12B", u" 12B"},
        {6, u"123A", u"123A"},
        {6, u" 1234 ", u"1234"},
        {0, u" a-b ", u" a-b "},
        {7, u" a-b ", u" a-b "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatujTekst(c.kind, QString::fromUtf16(c.text)), QString::fromUtf16(c.result))
            << int(c.kind) << " " << QString::fromUtf16(c.text).toStdString();
}

TEST(TabWyboru, FormatTekstCopiesARange)
{
    // Positions count from 1 and both ends belong to the range. An end past the text is cut back;
    // a start past it, or an end before the start, gives an empty string.
    EXPECT_EQ(FormatTekst(u"ABCDEF"_s, 2, 4), u"BCD"_s);
    EXPECT_EQ(FormatTekst(u"ABCDEF"_s, 5, 10), u"EF"_s);
    EXPECT_EQ(FormatTekst(u"ABCDEF"_s, 4, 3), QString());
    EXPECT_EQ(FormatTekst(u"ABCDEF"_s, 7, 9), QString());
}
}
