/*
 * Checks how the list of organisations is read from containers, split into fields, paged,
 * filtered, indexed and turned into HTML. A fixture test writes its containers into a private
 * folder first and constructs TSpisOPP afterwards; where no usable list lies there, the program's
 * own list answers. The program file name, the extra KRS list, the featured settings and the name
 * index are shared by the whole process, so the fixture resets them before each test.
 */
#include "returns/UOPPList.h"

#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name is put in quotes, so it may hold a comma, but a quote inside it must come already
// doubled. The rest is appended as it is and has to bring its own leading comma. Passing the three
// strings in one arg call keeps a %1 inside one of them from being replaced by the next.
QString line(int n, const QString& krs, const QString& name, const QString& rest = QString())
{
    return u"%1,%2,\"%3\"%4"_s.arg(n).arg(krs, name, rest);
}

// A program file in a private folder, with OPP containers written beside it.
class OPPList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The name serves as a prefix: write() appends a suffix such as "OPP.f3i" to the same
        // path, so the containers lie where the list looks for them.
        SetOPPProgramFileName(dir.filePath(u"ZEFO2007NG"_s));
        ClearExtraOPPKRSList();
        FeaturedOPPOnly = false;
        FeaturedOPPKRS.clear();
        FreeOPPIndex();
    }
    void TearDown() override
    {
        SetOPPProgramFileName(QString());
        ClearExtraOPPKRSList();
        FreeOPPIndex();
    }
    // Joins the lines with CRLF in code page 1250 under the record LISTA_OPP; withList = false
    // leaves that record out, which makes a container with resources but no list. The bytes in
    // extra are stored unconverted, so text in them has to be encoded by the caller.
    void write(const QString& suffix, const QStringList& lines, bool withList = true,
               const QList<std::pair<QString, QByteArray>>& extra = {})
    {
        TF3IFile f(dir.filePath(u"ZEFO2007NG"_s + suffix), true);
        if (withList)
            f.WriteRecord(Codec1250::fromUnicode(lines.join(u"\r\n"_s)), true, QString(), false, u"LISTA_OPP"_s);
        for (const auto& [name, data] : extra)
            f.WriteRecord(data, true, QString(), true, name);
        ASSERT_TRUE(f.SaveToDisk());
    }
    QTemporaryDir dir;
};

} // namespace

TEST(OPPLine, FieldsAreSplitWithQuotingIntoSixteen)
{
    struct Case {
        QString line;
        QStringList head;
    } cases[] = {
        {u"1,0000000001,\"Fundacja \"\"Nadzieja\"\"\",\"ul. Długa 5\""_s,
         {u"1"_s, u"0000000001"_s, u"Fundacja \"Nadzieja\""_s, u"ul. Długa 5"_s}},
        {u"2,,Nazwa,,00-950"_s, {u"2"_s, QString(), u"Nazwa"_s, QString(), u"00-950"_s}},
        {u"3,123,\"a, b\",c d"_s, {u"3"_s, u"123"_s, u"a, b"_s, u"c"_s, u"d"_s}},
    };
    // The third case shows that a blank outside quotes separates fields too: c d becomes two
    // fields. Short lines are padded with empty fields, so the opf indexes can be used without a
    // size check.
    for (const Case& c : cases) {
        const QStringList f = SplitOPPLine(c.line);
        ASSERT_EQ(f.size(), OPPFieldCount) << qPrintable(c.line);
        EXPECT_EQ(f.mid(0, c.head.size()), c.head) << qPrintable(c.line);
        for (int i = int(c.head.size()); i < OPPFieldCount; ++i)
            EXPECT_TRUE(f[i].isEmpty()) << qPrintable(c.line) << " field " << i;
    }
    // Sixteen values fill the line exactly: H is the fourteenth field and the value 15 the
    // sixteenth, which pins the positions of opfHidden and opfNIP.
    const QStringList full = SplitOPPLine(u"1,2,3,4,5,6,7,8,9,10,11,12,13,H,14,15"_s);
    EXPECT_EQ(full[opfHidden], u"H"_s);
    EXPECT_EQ(full[opfNIP], u"15"_s);
}

// The scheme is recognised in upper or mixed case, and an address that has one comes back with its
// spelling untouched.
TEST(OPPLine, WebAddressGetsASchemeOnlyWhenItHasNone)
{
    EXPECT_EQ(OPPWebAddress(u"www.opp.pl"_s), u"http://www.opp.pl"_s);
    EXPECT_EQ(OPPWebAddress(u"HTTP://www.opp.pl"_s), u"HTTP://www.opp.pl"_s);
    EXPECT_EQ(OPPWebAddress(u"https://www.opp.pl"_s), u"https://www.opp.pl"_s);
    EXPECT_EQ(OPPWebAddress(u"Https://www.opp.pl"_s), u"Https://www.opp.pl"_s);
}

TEST_F(OPPList, BuiltInListHoldsOneOrganisationOnOnePageWithoutPager)
{
    const TSpisOPP list;
    EXPECT_FALSE(list.FromDataModule());
    ASSERT_EQ(list.CurrentList().size(), 1);
    EXPECT_EQ(list.GetKRS(0), u"0000123456"_s);
    EXPECT_EQ(list.GetName(0), u"Fundacja Przykładowa \"Jeden Procent\""_s);
    // Organisation numbers count from 1 and list positions from 0; a number not in the list gives
    // -1.
    EXPECT_EQ(list.IndexOfNumber(1), 0);
    EXPECT_EQ(list.IndexOfNumber(2), -1);
    const QString page = list.BuildPage(1, false);
    EXPECT_TRUE(page.contains(u"cmd://idOPP.1"_s));
    EXPECT_TRUE(page.contains(u"Fundacja Przykładowa &quot;Jeden Procent&quot;"_s));
    EXPECT_FALSE(page.contains(u"cmd://page?"_s));
    EXPECT_FALSE(list.Resource(u"SPISOPP_CSS"_s).isEmpty());
    EXPECT_FALSE(list.Resource(u"opp_baner"_s).isEmpty());
}

TEST_F(OPPList, ContainerWithoutListFallsBackToBuiltIn)
{
    // A container that opens but lacks LISTA_OPP does not count as a list, even though it has a
    // usable style sheet.
    write(u"OPPEx.f3i"_s, {}, false, {{u"SPISOPP_CSS"_s, "body{}"}});
    const TSpisOPP list;
    EXPECT_FALSE(list.FromDataModule());
    ASSERT_EQ(list.CurrentList().size(), 1);
    EXPECT_EQ(list.GetKRS(0), u"0000123456"_s);
}

TEST_F(OPPList, ExtendedContainerComesFirstAndItsRecordsWinOverBuiltIn)
{
    // Both containers hold a valid list, so the KRS 222 proves that OPPEx is tried before OPP.
    write(u"OPP.f3i"_s, {line(1, u"111"_s, u"Druga"_s)});
    write(u"OPPEx.f3i"_s, {line(1, u"222"_s, u"Pierwsza"_s)}, true, {{u"SPISOPP_CSS"_s, "body{}"}});
    const TSpisOPP list;
    EXPECT_TRUE(list.FromDataModule());
    EXPECT_EQ(list.GetKRS(0), u"222"_s);
    // The record was written in upper case and is asked for in lower case: resource names are
    // matched without regard to case.
    EXPECT_EQ(list.Resource(u"spisopp_css"_s), QByteArray("body{}"));
    EXPECT_FALSE(list.Resource(u"OPP_BANER"_s).isEmpty());   // missing here: from the program
}

// The list's lines and their upper-case copies are held beside its bytes: a list whose bytes
// its load may hold, but not with them, is refused naming its file, and the next container,
// else the program's own list, is read; one within the load reads.
TEST_F(OPPList, AListTakingMoreThanItsFileMayIsRefusedNamingIt)
{
    const TScopedLoadFloor floor(1 << 20);
    // Each line has 12 characters, so with CRLF the list takes 279,998 bytes, well below the
    // 1,048,576 of the floor; what exceeds the load is the lines and copies held on top of them.
    // The 2000 lines of the second container take 27,998 bytes and fit.
    const QStringList lines(20000, line(1, u"22"_s, u"Nazwa"_s));
    write(u"OPPEx.f3i"_s, lines);
    write(u"OPP.f3i"_s, lines.mid(0, 2000));
    const auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    const Questions::ScopedAnswerer scoped(answers);
    const TSpisOPP list;
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Dane w pliku \"%1\" są uszkodzone !"_s.arg(dir.filePath(u"ZEFO2007NGOPPEx.f3i"_s)));
    EXPECT_TRUE(list.FromDataModule());
    EXPECT_EQ(list.CurrentList().size(), 2000);
}

TEST_F(OPPList, ThirtyOneOrganisationsGiveThreePages)
{
    QStringList lines;
    for (int i = 1; i <= 31; ++i)
        lines << line(i, QString::number(1000 + i), u"Org %1"_s.arg(i));
    write(u"OPP.f3i"_s, lines);
    const TSpisOPP list;
    // With 15 organisations to a page, 31 make 15 + 15 + 1. On the first and last page the pager
    // keeps both cells, but the one leading nowhere is plain text.
    EXPECT_EQ(list.PageCount(), 3);
    const QString first = list.BuildPage(1, false);
    EXPECT_TRUE(first.contains(u"<td>&lt;&lt;Poprzednia</td>"_s));
    EXPECT_TRUE(first.contains(u"<a href=\"cmd://page?2\">Następna&gt;&gt;</a>"_s));
    EXPECT_EQ(first.count(u"cmd://idOPP."_s), 15);
    const QString last = list.BuildPage(3, false);
    EXPECT_EQ(last.count(u"cmd://idOPP."_s), 1);
    EXPECT_TRUE(last.contains(u"cmd://idOPP.31\""_s));
    EXPECT_TRUE(last.contains(u"<td>Następna&gt;&gt;</td>"_s));
    EXPECT_TRUE(last.contains(u"<a href=\"cmd://page?2\">&lt;&lt;Poprzednia</a>"_s));
}

TEST_F(OPPList, FilterFindsAnyWordAnywhereAndHidesMarkedOnes)
{
    write(u"OPP.f3i"_s,
          {line(1, u"11"_s, u"Dom Ciepła"_s, u",,,,,,pomoc@dom.pl"_s), line(2, u"22"_s, u"Schronisko Łapa"_s),
           line(3, u"33"_s, u"Hospicjum"_s, u",,,,,,,,OPIS_HOSP"_s),
           line(4, u"44"_s, u"Ukryta Łapa"_s, u",,,,,,,,,,,H"_s)});
    TSpisOPP list;
    EXPECT_EQ(list.CurrentList().size(), 3);   // "H" without the extra list
    struct Case {
        QString filter;
        QStringList krs;
    } cases[] = {
        {u"łapa ciepła"_s, {u"11"_s, u"22"_s}},
        {u"POMOC@DOM"_s, {u"11"_s}},
        {u"opis_hosp"_s, {u"33"_s}},
        {u"\"dom ciepła\""_s, {u"11"_s}},
        {u"nic"_s, {}},
        {QString(), {u"11"_s, u"22"_s, u"33"_s}},
    };
    // Unquoted words are alternatives, so the first filter finds 11 by one word and 22 by the
    // other, while a quoted phrase has to match as a whole. The empty filter coming after one
    // without hits shows that each filter starts from the full list again.
    for (const Case& c : cases) {
        list.SetFilter(c.filter);
        QStringList krs;
        for (int i = 0; i < list.CurrentList().size(); ++i)
            krs << list.GetKRS(i);
        EXPECT_EQ(krs, c.krs) << qPrintable(c.filter);
    }
    // The extra list is set before the second TSpisOPP is constructed. Entry 44, marked H, then
    // counts as visible, and the filter finds 22 and 44.
    SetExtraOPPKRSList({u"44"_s});
    TSpisOPP withExtra;
    withExtra.SetFilter(u"łapa"_s);
    EXPECT_EQ(withExtra.CurrentList().size(), 2);
}

TEST_F(OPPList, IndexIsRebuiltWhenExtraListChanges)
{
    write(u"OPP.f3i"_s, {line(1, u"11"_s, u"Jawna"_s), line(2, u"44"_s, u"Ukryta"_s, u",,,,,,,,,,,H"_s)});
    EXPECT_EQ(KRSOfOPPName(u"jawna"_s), u"11"_s);
    EXPECT_TRUE(KRSOfOPPName(u"Ukryta"_s).isEmpty());
    EXPECT_TRUE(KRSOfOPPName(QString()).isEmpty());
    // No FreeOPPIndex call follows: adding a KRS must itself make the index built by the look-ups
    // above out of date, or Ukryta would stay unknown.
    AddExtraOPPKRS(u"44"_s);
    EXPECT_EQ(KRSOfOPPName(u"UKRYTA"_s), u"44"_s);
    EXPECT_EQ(OPPNameOfKRS(u"44"_s), u"Ukryta"_s);
    EXPECT_EQ(OPPIndex(), (QStringList{u"11=Jawna"_s, u"44=Ukryta"_s}));
}

TEST_F(OPPList, PageEscapesListTextAndPlacesBannerByWidth)
{
    write(u"OPP.f3i"_s,
          {line(1, u"<b>1</b>"_s, u"<script>alert(1)</script>"_s,
                u",\"ul. <i>\",00-001,A&B,,\"x\"\"><img src=y>@a.pl\",\"x.pl\"\"onclick=z\",,WASKI,160"_s),
           line(2, u"2"_s, u"Szeroki"_s, u",,,,,,,OPIS,SZEROKI,161"_s)},
          true, {{u"OPIS"_s, Codec1250::fromUnicode(u"<font size=\"5\">Opis</font>"_s)}});
    const TSpisOPP list;
    // The doubled quotes in the e-mail and web fields become single ones when the line is split.
    // Unescaped, such a quote would end an attribute of the page and let the text after it act as
    // markup.
    const QString page = list.BuildPage(1, false);
    EXPECT_FALSE(page.contains(u"<script>"_s));
    EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    EXPECT_TRUE(page.contains(u"<b>KRS:</b> &lt;b&gt;1&lt;/b&gt;"_s));
    EXPECT_TRUE(page.contains(u"A&amp;B"_s));
    EXPECT_FALSE(page.contains(u"<img src=y>"_s));
    EXPECT_FALSE(page.contains(u"\"onclick"_s));
    // 160 wide: nested table before the name; 161: a row of its own.
    const qsizetype narrow = page.indexOf(u"res://WASKI"_s);
    EXPECT_LT(narrow, page.indexOf(u"cmd://idOPP.1"_s));
    EXPECT_GT(page.indexOf(u"res://SZEROKI"_s), page.indexOf(u"cmd://idOPP.2"_s));
    // Unlike the list fields, the description record goes into the page as HTML; its font tag
    // loses the size attribute and keeps the rest.
    EXPECT_TRUE(page.contains(u"<font >Opis</font>"_s));
    // With true as second argument the page has no links for choosing, and the name stands as
    // plain bold text.
    const QString browse = list.BuildPage(1, true);
    EXPECT_FALSE(browse.contains(u"cmd://idOPP"_s));
    EXPECT_TRUE(browse.contains(u"<b>Szeroki</b>"_s));
}

TEST_F(OPPList, FeaturedAndRandomRestrictThePage)
{
    write(u"OPP.f3i"_s, {line(1, u"11"_s, u"Pierwsza"_s), line(2, u"22"_s, u"Druga"_s)});
    TSpisOPP list;
    // The same list object serves both halves of the test, so the restrictions are applied when a
    // page is built and not when the list is read. The random choice is cleared before the
    // featured one is tried, to see each by itself.
    list.SetRandomKRS(u"22"_s);
    QString page = list.BuildPage(1, false);
    EXPECT_TRUE(page.contains(u"Wylosowana Organizacja"_s));
    EXPECT_FALSE(page.contains(u"Pierwsza"_s));
    list.SetRandomKRS(QString());
    FeaturedOPPOnly = true;
    FeaturedOPPKRS = u"11"_s;
    page = list.BuildPage(1, false);
    FeaturedOPPOnly = false;
    EXPECT_TRUE(page.contains(u"Pierwsza"_s));
    EXPECT_FALSE(page.contains(u"Druga"_s));
}
