/*
 * Pins the text a document is turned into for transfer and the rules applied when such text is
 * taken in. Part of the tests fill a TDoc through its setters and compare the resulting lines, or
 * the values ReadDocText and ReadDocMoney give back; TSetDocs then writes several documents in a
 * row. The others feed hand-written line lists to the functions that check names, measure a block,
 * keep its text or split a transfer into parts. The clock, the default locale and
 * TDoc::DefaultZeroAsEmpty are global, so a test that changes one resets it before it ends.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "formengine/UDataTransfer.h"
#include "platform/Clock.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

QStringList linesOf(const TStringList& list)
{
    return list.ToStringList();
}

// The parse result is dereferenced unchecked, so pass only literals that parse, with a dot as the
// decimal mark.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Stands in for a CR LF pair inside a value, so that a text of several lines takes one line of the
// block.
const QString kLineBreakByte = QString(QChar(char16_t(0x02D9)));

// Holds the clock at noon on 1 March 2008, so that the time part of a document id can be compared
// with a constant.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2008, 3, 1), QTime(12, 0))); }
    void TearDown() override { Clock::setFixed(QDateTime()); }
};

} // namespace

// Fixes the order of the whole block: sections, then the keys inside them. The file name is
// derived from the symbol by adding ".AFDEF", and the year set here gets no line of its own.
TEST(DataTransfer, BlockOfAnAttachmentIsWrittenLineByLine)
{
    TDoc doc;
    doc.SetProjectSymbol(QStringLiteral("PITO_15"));
    doc.Id = QStringLiteral("1-39508.5000000000-3");
    doc.AddMainId(QStringLiteral("1-39508.5000000000-1"));
    doc.AddMainId(QStringLiteral("1-39508.5000000000-2"));
    doc.AddMainId(QStringLiteral("1-39508.5000000000-1"));   // already there
    // An empty id is dropped like the repeated one above, and neither uses up a number: the ids
    // that remain are MDID1 and MDID2 without a gap.
    doc.AddMainId(QString());
    doc.AddLinkedId(QStringLiteral("1-39508.5000000000-9"));
    doc.SetAlias(QStringLiteral("PITO_Z1"));
    doc.SetYear(2007);
    doc.SetVersion(1);
    doc.SetMoney(12, money("1234.5"));
    doc.SetQuotedText(7, QStringLiteral("Kowalski, \"Jan\""));
    doc.SetMoney(12, money("99"));   // same field again: one line, where the first was
    doc.SetMoney(13, Currency());    // zero: no line

    TStringList dest;
    // WriteBlock appends, so a line already in the list must stay in front of the block.
    dest.Add(QStringLiteral("kept"));
    doc.WriteBlock(dest);
    EXPECT_EQ(linesOf(dest), QStringList({
                                 QStringLiteral("kept"),
                                 QStringLiteral("[BEGINDATA]"),
                                 QStringLiteral("[Files]"),
                                 QStringLiteral("ProjectSymbol=PITO_15"),
                                 QStringLiteral("ProjectFileName=PITO_15.AFDEF"),
                                 QStringLiteral("[PARAM]"),
                                 QStringLiteral("ID=1-39508.5000000000-3"),
                                 QStringLiteral("MDID1=1-39508.5000000000-1"),
                                 QStringLiteral("MDID2=1-39508.5000000000-2"),
                                 QStringLiteral("LDID1=1-39508.5000000000-9"),
                                 QStringLiteral("ALIAS=PITO_Z1"),
                                 QStringLiteral("SysValues=1"),
                                 QStringLiteral("[FormulData]"),
                                 QStringLiteral("12=99.00"),
                                 QStringLiteral("7=\"Kowalski, \"\"Jan\"\"\""),
                                 QStringLiteral("[ENDDATA]"),
                             }));
    // An empty result means the names are accepted; otherwise it is the text of the refusal. What
    // WriteBlock produces must pass the check made on incoming blocks.
    EXPECT_EQ(CheckDataBlockNames(dest), QString());
}

TEST(DataTransfer, BlockWithoutAliasOrSystemValuesAndWithAnEmptiedId)
{
    TDoc doc;
    doc.SetProjectSymbol(QStringLiteral("PIT37_12"));
    doc.SystemValues = false;
    // With its id emptied the document must still be written with one. WriteBlock makes a new id
    // and stores it in the document, which is why the written line is compared with doc.Id
    // afterwards.
    doc.Id.clear();
    TStringList dest;
    doc.WriteBlock(dest);
    // Four lines up to the file name, then [PARAM], ID, [FormulData] and [ENDDATA]: no ALIAS and
    // no SysValues line. The count is asserted because the lines below are read by index.
    ASSERT_EQ(dest.Count(), 8);
    EXPECT_EQ(dest[4], QStringLiteral("[PARAM]"));
    EXPECT_TRUE(dest[5].startsWith(QStringLiteral("ID="))) << dest[5].toStdString();
    EXPECT_EQ(dest[5], QStringLiteral("ID=") + doc.Id);
    EXPECT_FALSE(doc.Id.isEmpty());
    EXPECT_EQ(dest[6], QStringLiteral("[FormulData]"));
    EXPECT_EQ(dest[7], QStringLiteral("[ENDDATA]"));
}

TEST_F(FixedClock, DocumentIdsHaveThreePartsAndDifferInTheSameSecond)
{
    const QString first = NewDocumentId();
    // A new TDoc draws its id from the same running number as NewDocumentId, so nothing may create
    // another document between these two lines.
    const QString second = TDoc().Id;
    // The middle part is the moment in days since 30 December 1899 with ten decimals: 1 March 2008
    // is day 39508, and noon adds .5. With the clock fixed it cannot tell two ids apart, so the
    // last part has to.
    const QRegularExpression form(QStringLiteral("^(\\d+)-39508\\.5000000000-(\\d+)$"));
    const auto a = form.match(first);
    const auto b = form.match(second);
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    ASSERT_TRUE(b.hasMatch()) << second.toStdString();
    EXPECT_EQ(a.captured(1), b.captured(1));
    EXPECT_EQ(b.captured(2).toLongLong(), a.captured(2).toLongLong() + 1);
}

// Sixteen bits a word, lowest bit first, word after word, with the zeros behind the last set bit
// cut off. Bit b of word w is therefore character 16 * w + b: the top bit of word 15 is character
// 255, behind 255 zeros. No set bit at all gives an empty text.
TEST(DataTransfer, CheckBitTexts)
{
    const QString zeros16(16, u'0');
    // Only the words that differ from zero, as index and value; the loop below starts from an
    // all-zero array.
    struct Case {
        std::vector<std::pair<int, quint16>> words;
        QString text;
    } cases[] = {
        {{}, QString()},
        {{{0, 5}}, QStringLiteral("101")},
        {{{1, 1}}, zeros16 + u'1'},
        {{{0, 0x8000}}, QString(15, u'0') + u'1'},
        {{{0, 1}, {2, 1}}, u'1' + QString(15, u'0') + zeros16 + u'1'},
        {{{15, 0x8000}}, QString(255, u'0') + u'1'},
        {{{0, 0xFFFF}}, QString(16, u'1')},
    };
    for (const Case& c : cases) {
        TCheckWords words{};
        for (const auto& [index, value] : c.words)
            words[size_t(index)] = value;
        EXPECT_EQ(CheckBitsToText(words), c.text);

        TDoc doc;
        // An earlier text in the same field shows that SetCheckBits replaces the line, and that an
        // empty bit text removes it instead of leaving "old" behind.
        doc.SetText(3, QStringLiteral("old"));
        doc.SetCheckBits(3, words);
        EXPECT_EQ(ReadDocText(doc, 3), c.text);
        EXPECT_EQ(doc.Count(), c.text.isEmpty() ? 0 : 1);
    }
}

// Amounts are rounded to two decimals with halves going away from zero: 0.005 gives 0.01 and
// -0.005 gives -0.01. An amount that rounds to zero loses its minus sign, so -0.0049 is "0.00".
// The last case is the largest amount that 64 bits hold in ten-thousandths, where adding before
// dividing would overflow.
TEST(DataTransfer, MoneyTexts)
{
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"1234.5", "1234.50"},    {"-0.1", "-0.10"},         {"0.005", "0.01"},         {"-0.005", "-0.01"},
        {"0.0049", "0.00"},       {"-0.0049", "0.00"},       {"1234567.8949", "1234567.89"},
        {"922337203685477.5807", "922337203685477.58"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransferMoneyText(money(c.value)), QLatin1String(c.text)) << c.value;
        TDoc doc;
        doc.SetMoney(1, money(c.value));
        // Reading gives the rounded amount, not the one that was set: 1234567.8949 comes back as
        // 1234567.89.
        EXPECT_EQ(ReadDocMoney(doc, 1), money(c.text)) << c.value;
    }
}

TEST(DataTransfer, ZeroMoneyAndFloatFollowTheZeroAsEmptyFlag)
{
    TDoc doc;
    EXPECT_TRUE(doc.ZeroAsEmpty);
    doc.SetMoney(1, Currency());
    doc.SetFloat(2, 0);
    EXPECT_EQ(doc.Count(), 0);

    // The Ex setters take the flag as an argument and go by it, not by the document's own
    // ZeroAsEmpty, which is still true here.
    doc.SetMoneyEx(1, false, Currency());
    // Negative zero must be written like zero, with a space where the minus sign would stand.
    doc.SetFloatEx(2, false, -0.0L);
    EXPECT_EQ(linesOf(doc), QStringList({QStringLiteral("1=0.00"), QStringLiteral("2= 0.00000000000000E+0000")}));

    doc.ZeroAsEmpty = false;
    doc.SetMoney(3, Currency());
    // Puts 5.00 into the line of field 1, so that the next call has a non-zero value to remove.
    // The flag passed there is true although the document's own is now false.
    doc.SetMoney(1, money("5"));
    doc.SetMoneyEx(1, true, Currency());   // removes the existing line
    EXPECT_EQ(linesOf(doc), QStringList({QStringLiteral("2= 0.00000000000000E+0000"), QStringLiteral("3=0.00")}));
    // A field without a line reads as zero, so a removed zero and a written one give the same
    // amount.
    EXPECT_EQ(ReadDocMoney(doc, 1), Currency());

    // The default is copied into a document when it is created. Setting it back at once must leave
    // this document with false, which the "0.00" below proves.
    TDoc::DefaultZeroAsEmpty = false;
    TDoc other;
    TDoc::DefaultZeroAsEmpty = true;
    other.SetMoney(4, Currency());
    EXPECT_EQ(ReadDocText(other, 4), QStringLiteral("0.00"));
}

TEST(DataTransfer, FloatTextsIgnoreTheLocale)
{
    // Polish uses a decimal comma, so text formatted through the default locale would fail every
    // case here.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // Fourteen decimals and a four-digit exponent, with a space in place of a plus sign in front:
    // 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23 characters. 9.999999999999999 has fifteen decimals, so
    // rounding carries into a new digit and raises the exponent to 1. -1e-4000 lies below the
    // range of double and survives only if the value stays a long double all the way.
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {1.5L, " 1.50000000000000E+0000"},
        {-2.5e-10L, "-2.50000000000000E-0010"},
        {123456.789L, " 1.23456789000000E+0005"},
        {1e100L, " 1.00000000000000E+0100"},
        {9.999999999999999L, " 1.00000000000000E+0001"},
        {-1e-4000L, "-1.00000000000000E-4000"},
    };
    for (const auto& c : cases) {
        const QString text = TransferFloatText(c.value);
        EXPECT_EQ(text, QLatin1String(c.text));
        EXPECT_EQ(text.size(), 23);
        TDoc doc;
        doc.SetFloat(9, c.value);
        EXPECT_EQ(ReadDocText(doc, 9), QLatin1String(c.text));
    }
    QLocale::setDefault(QLocale::c());
}

TEST(DataTransfer, TextsAreQuotedAndReadBackAsSet)
{
    TDoc doc;
    // An empty quoted text still makes a line, 1="", while an empty plain text removes the line of
    // its field. Both read back as empty, so only the lines show the difference.
    doc.SetQuotedText(1, QString());
    doc.SetText(2, QStringLiteral("plain"));
    doc.SetText(2, QString());   // removes
    doc.SetQuotedText(3, QStringLiteral("a \"b\" c"));
    doc.SetQuotedText(4, QStringLiteral("line 1\r\nline 2"));
    // Written with real line breaks, the middle of this text would stand on a line of its own and
    // end the block early.
    doc.SetText(5, QStringLiteral("x\r\n[ENDDATA]\r\ny"));
    EXPECT_EQ(linesOf(doc), QStringList({
                                QStringLiteral("1=\"\""),
                                QStringLiteral("3=\"a \"\"b\"\" c\""),
                                QStringLiteral("4=\"line 1") + kLineBreakByte + QStringLiteral("line 2\""),
                                QStringLiteral("5=x") + kLineBreakByte + QStringLiteral("[ENDDATA]") + kLineBreakByte
                                    + u'y',
                            }));
    EXPECT_EQ(ReadDocText(doc, 1), QString());
    EXPECT_EQ(ReadDocText(doc, 2), QString());
    EXPECT_EQ(ReadDocText(doc, 3), QStringLiteral("a \"b\" c"));
    EXPECT_EQ(ReadDocText(doc, 4), QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(ReadDocText(doc, 5), QStringLiteral("x\r\n[ENDDATA]\r\ny"));
    // Text that is no amount reads as zero instead of raising an error.
    EXPECT_EQ(ReadDocMoney(doc, 3), Currency());

    // A block written as text and read again still has its one document.
    TStringList block;
    doc.WriteBlock(block);
    TStringList again;
    // The block goes through one string and is split into lines again; a real line break left
    // inside a value would add lines here.
    again.SetText(block.Text());
    EXPECT_EQ(linesOf(again), linesOf(block));
}

TEST(DataTransfer, SetDocsWritesOwnedDocumentsInOrder)
{
    TSetDocs set;
    auto main = std::make_unique<TDoc>();
    main->SetProjectSymbol(QStringLiteral("PIT37_12"));
    // The id is copied before the move, since main is empty once the set owns the document.
    const QString mainId = main->Id;
    EXPECT_EQ(set.AddDoc(std::move(main)), 0);
    auto attachment = std::make_unique<TDoc>();
    attachment->SetProjectSymbol(QStringLiteral("PITO_15"));
    // An attachment is tied to its main document by id alone, which comes out as MDID1 in its
    // block.
    attachment->AddMainId(mainId);
    EXPECT_EQ(set.AddDoc(std::move(attachment)), 1);
    EXPECT_NE(set.GetDoc(0)->Id, set.GetDoc(1)->Id);
    // An index past the end raises an error, so a caller never gets a null document for it.
    EXPECT_THROW(set.GetDoc(2), EQORError);

    TStringList dest;
    set.WriteBlocks(dest);
    const QStringList lines = linesOf(dest);
    EXPECT_EQ(lines.count(QStringLiteral("[BEGINDATA]")), 2);
    EXPECT_LT(lines.indexOf(QStringLiteral("ProjectSymbol=PIT37_12")), lines.indexOf(QStringLiteral("ProjectSymbol=PITO_15")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MDID1=") + mainId));

    set.FreeDocs();
    EXPECT_EQ(set.Count(), 0);
}

// A symbol may hold letters, Polish ones included, digits and underscores, but no dot, space,
// colon or slash of either kind. A file name may also hold spaces and single dots, yet no "..", no
// separator or drive colon and no control character. Empty passes both.
TEST(DataTransfer, OnlyBareDefinitionNamesFromOutsideAreAccepted)
{
    const struct {
        const char* symbol;
        bool ok;
    } symbols[] = {
        {"PIT37_12", true}, {"", true},       {"PITO_Z1", true}, {"ŻÓŁW_1", true},   {"PIT37.12", false},
        {"../x", false},    {"a/b", false},   {"a\\b", false},   {"PIT 37", false},  {"C:", false},
    };
    for (const auto& c : symbols)
        EXPECT_EQ(IsSafeProjectSymbol(QString::fromUtf8(c.symbol)), c.ok) << c.symbol;

    const struct {
        const char* name;
        bool ok;
    } names[] = {
        {"PIT37_12.AFDef", true},  {"", true},                {"Moja definicja.afdef", true}, {"..", false},
        {"../PIT37_12.AFDef", false}, {"..\\x.AFDef", false}, {"/etc/passwd", false},         {"dir/x.AFDef", false},
        {"C:x.AFDef", false},       {"C:\\x.AFDef", false},   {"x\tz.AFDef", false},          {"a..b", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(IsSafeProjectFileName(QString::fromUtf8(c.name)), c.ok) << c.name;

    // Runs the check on a hand-written block and returns its message, empty when the names are
    // accepted.
    const auto check = [](std::initializer_list<const char*> items) {
        TStringList lines;
        for (const char* s : items)
            lines.Add(QString::fromUtf8(s));
        return CheckDataBlockNames(lines);
    };
    EXPECT_EQ(check({"[BEGINDATA]", "[Files]", "ProjectSymbol=PIT37_12", "[PARAM]", "[ENDDATA]"}), QString());
    // The key is in small letters on purpose: keys match without letter case, so another spelling
    // does not get round the check. The message quotes the symbol as it was given.
    const QString badSymbol = check({"[BEGINDATA]", "[Files]", "projectsymbol=..\\..\\x", "ProjectFileName=x.AFDef"});
    EXPECT_TRUE(badSymbol.contains(QStringLiteral("niedozwolony symbol formularza: \"..\\..\\x\""))) << badSymbol.toStdString();
    // The first line is the one the loader takes, and only a line of the block's [Files].
    EXPECT_EQ(check({"[Files]", "ProjectSymbol=PIT37_12", "ProjectSymbol=../y"}), QString());
    EXPECT_FALSE(check({"[Files]", "ProjectSymbol=../y", "ProjectSymbol=PIT37_12"}).isEmpty());
    EXPECT_EQ(check({"[PARAM]", "ProjectSymbol=../y", "[Files]", "ProjectSymbol=PIT37_12"}), QString());
}

// Older sets carry the path their definition had where they were saved: the name is
// taken from its end and never used as a path; a block is refused for its symbol only.
TEST(DataTransfer, DefinitionPathsGiveTheirFileNameAlone)
{
    // The name starts behind the last slash, backslash or colon, whatever the platform, so paths
    // of both kinds are cut alike. A remainder of ".." is no file name and becomes empty, as does
    // a path that ends in a separator.
    const struct {
        const char* name;
        const char* part;
    } cases[] = {
        {"C:\\Program Files\\Zefo 2007\\PIT37_12.AFDef", "PIT37_12.AFDef"},
        {"/home/jan/formularze/PIT37_12.AFDef", "PIT37_12.AFDef"},
        {"C:PIT37_12.AFDef", "PIT37_12.AFDef"},
        {"PIT37_12.AFDef", "PIT37_12.AFDef"},
        {"../../etc/passwd", "passwd"},
        {"C:\\dane\\..", ""},
        {"/tmp/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefinitionFileNamePart(QString::fromUtf8(c.name)), QString::fromUtf8(c.part)) << c.name;

    TStringList lines;
    lines.Add(QStringLiteral("[Files]"));
    lines.Add(QStringLiteral("ProjectSymbol=PIT37_12"));
    // IsSafeProjectFileName would refuse this value because of its colon and backslashes, but the
    // block as a whole passes.
    lines.Add(QStringLiteral("ProjectFileName=C:\\Program Files\\Zefo 2007\\PIT37_12.AFDef"));
    EXPECT_EQ(CheckDataBlockNames(lines), QString());
}

// A block that cannot be opened is kept from its own start up to its "[ENDDATA]"; what
// stands before (its "[BEGINDATA]", the set's "[FileInfo]" lines) belongs to the set.
TEST(DataTransfer, KeptTextOfABlockIsItsOwnLinesOnly)
{
    TStringList lines;
    for (const char* s : {"", "[BEGINDATA]", "[FileInfo]", "UseSymbols=PIT99_1,PIT37_12", "[Files]",
                          "ProjectSymbol=PIT99_1", "[PARAM]", "ID=x", "[FormulData]", "1=\"a, b\"", "[enddata] ",
                          "[BEGINDATA]", "[Files]"})
        lines.Add(QString::fromUtf8(s));
    // The end marker is found in small letters and with a space behind it. It is the eleventh line
    // and is counted, while the two lines of the next block are not.
    EXPECT_EQ(DataBlockLineCount(lines), 11);
    // Six lines are kept, from "[Files]" up to the one before the end marker, which is left out
    // itself.
    EXPECT_EQ(KeptDocumentText(lines, 11),
              (QStringList{u"[Files]"_s, u"ProjectSymbol=PIT99_1"_s, u"[PARAM]"_s, u"ID=x"_s, u"[FormulData]"_s,
                           u"1=\"a, b\""_s}));
    EXPECT_FALSE(DataBlockIsBlank(lines, 11));

    TStringList tail;
    tail.Add(QString());
    tail.Add(QStringLiteral("[BEGINDATA]"));
    tail.Add(QStringLiteral("  "));
    tail.Add(QStringLiteral("[ENDDATA]"));
    // Empty lines, spaces and the two markers do not count as content, so this block of four lines
    // is blank.
    EXPECT_EQ(DataBlockLineCount(tail), 4);
    EXPECT_TRUE(DataBlockIsBlank(tail, 4));

    // A record of a set file: no "[BEGINDATA]", no "[ENDDATA]".
    TStringList record;
    for (const char* s : {"[Files]", "ProjectSymbol=PIT99_1", "[PARAM]", "ID=y"})
        record.Add(QString::fromUtf8(s));
    // Without an end marker the count runs to the end of the list, here 4, and nothing is cut off.
    EXPECT_EQ(KeptDocumentText(record, DataBlockLineCount(record)), record.ToStringList());

    // The first record of a set file whose document has no "[Files]" line: the file's
    // own lines in front are left out, or each save would add them again.
    TStringList first;
    for (const char* s : {"[FileInfo]", "UseSymbols=\"\"", "DedicationId=ZEFO2006NG_1_1", "ProjectSymbol=", "[F",
                          "[PARAM]", "ID=z"})
        first.Add(QString::fromUtf8(s));
    // The heading "[FileInfo]" and the three key lines under it go, even the empty
    // "ProjectSymbol=". Keeping starts at the next line that opens with a bracket, although "[F"
    // is no complete heading.
    EXPECT_EQ(KeptDocumentText(first, DataBlockLineCount(first)), (QStringList{u"[F"_s, u"[PARAM]"_s, u"ID=z"_s}));
}

// A block's names are its own: the look-up ends at its "[ENDDATA]" and never takes the
// line of a block after it.
TEST(DataTransfer, ABlocksNamesAreLookedUpInsideIt)
{
    TStringList lines;
    for (const char* s : {"[BEGINDATA]", "[Files]", "projectsymbol=PIT37_12", "[PARAM]", "ID=a", "[FormulData]",
                          "[ENDDATA]", "[BEGINDATA]", "[Files]", "ProjectSymbol=PITO_15",
                          "ProjectFileName=PITO_15.AFDef", "[PARAM]", "ID=b", "[ENDDATA]"})
        lines.Add(QString::fromUtf8(s));
    EXPECT_EQ(DataBlockValue(lines, u"ProjectSymbol"_s), u"PIT37_12"_s) << "names compare without letter case";
    EXPECT_EQ(DataBlockValue(lines, u"ProjectFileName"_s), QString()) << "the next block's line is not this one's";

    TStringList unsafe;
    for (const char* s : {"[BEGINDATA]", "[Files]", "[PARAM]", "ID=a", "[ENDDATA]", "[BEGINDATA]", "[Files]",
                          "ProjectSymbol=../x", "[ENDDATA]"})
        unsafe.Add(QString::fromUtf8(s));
    EXPECT_EQ(CheckDataBlockNames(unsafe), QString()) << "the next block's symbol is checked with that block";

    // A record of a set file: no end marker, the whole record is the block. A key of [Files]
    // is taken from [Files] alone: in [PARAM] the reader names it as no key of its own.
    TStringList record;
    for (const char* s : {"[Files]", "ProjectSymbol=PIT37_12", "[PARAM]", "ID=y", "ProjectFileName=Y.AFDef",
                          "[Files]", "ProjectFileName=X.AFDef"})
        record.Add(QString::fromUtf8(s));
    // The record has two [Files] sections. The search goes on past the first one, which lacks the
    // key, skips the line under [PARAM] and finds the second.
    EXPECT_EQ(DataBlockValue(record, u"ProjectFileName"_s), u"X.AFDef"_s);
}

// A transfer text read set by set must give what reading it whole gives: documents tied
// together, or looking past their own block, are kept in one part.
TEST(DataTransfer, SetsOfATransferTextKeepTiedDocumentsTogether)
{
    // One block: an ID, further [PARAM] lines, and which of its form's names it carries
    // (2 both, 1 the symbol alone, 0 none).
    const auto block = [](const QString& Id, const QStringList& Params = {}, int Named = 2) {
        QStringList lines{u"[BEGINDATA]"_s, u"[Files]"_s};
        if (Named >= 1)
            lines << u"ProjectSymbol=PIT37_12"_s;
        if (Named >= 2)
            lines << u"ProjectFileName=PIT37_12.AFDef"_s;
        lines << u"[PARAM]"_s << u"ID="_s + Id;
        lines << Params << u"[FormulData]"_s << u"9=\"KOWALSKI\""_s << u"[ENDDATA]"_s;
        return lines;
    };
    // The length of a plain block, nine lines; each further [PARAM] line adds one and each name
    // left out takes one away.
    const int n = int(block(u"A"_s).size());
    // A part is a run of neighbouring blocks, so tying the first block to the third also takes in
    // the one between them: A, B, A-O, C gives 3 and 1. The tie works in both directions, through
    // MDID as well as LDID, through a repeated ID, and without letter case.
    const struct {
        const char* what;
        QList<QStringList> blocks;
        QList<int> parts;   // in blocks
    } cases[] = {
        {"independent returns", {block(u"A"_s), block(u"B"_s), block(u"C"_s)}, {1, 1, 1}},
        {"a return and its attachments", {block(u"A"_s), block(u"A-O"_s, {u"MDID1=A"_s}), block(u"A-D"_s, {u"MDID1=A"_s}), block(u"B"_s)}, {3, 1}},
        {"an attachment after another return", {block(u"A"_s), block(u"B"_s), block(u"A-O"_s, {u"MDID1=A"_s}), block(u"C"_s)}, {3, 1}},
        {"an attachment before its return", {block(u"A-O"_s, {u"MDID1=A"_s}), block(u"A"_s), block(u"B"_s)}, {2, 1}},
        {"linked documents", {block(u"A"_s, {u"LDID1=B"_s}), block(u"C"_s), block(u"B"_s), block(u"D"_s)}, {3, 1}},
        {"an ID named in other letters", {block(u"A"_s), block(u"z"_s, {u"mdid1=a"_s}), block(u"B"_s)}, {2, 1}},
        {"an ID given twice", {block(u"A"_s), block(u"B"_s), block(u"A"_s), block(u"C"_s)}, {3, 1}},
        {"a block without its file name stays alone", {block(u"A"_s), block(u"B"_s, {}, 1), block(u"C"_s), block(u"D"_s)}, {1, 1, 1, 1}},
        {"no file names at all", {block(u"A"_s, {}, 1), block(u"B"_s, {}, 1), block(u"C"_s, {}, 1)}, {1, 1, 1}},
        {"a block that names no form stays alone", {block(u"A"_s), block(u"B"_s, {}, 0), block(u"C"_s), block(u"D"_s)}, {1, 1, 1, 1}},
        {"no form named to the end", {block(u"A"_s), block(u"B"_s, {}, 0), block(u"C"_s, {}, 0)}, {1, 1, 1}},
        {"a return and its attachment without file names", {block(u"A"_s, {}, 1), block(u"A-O"_s, {u"MDID1=A"_s}, 1), block(u"B"_s, {}, 1)}, {2, 1}},
    };
    for (const auto& c : cases) {
        TStringList lines;
        for (const QStringList& b : c.blocks)
            lines.AddStrings(b);
        // DataSetLineCounts answers in lines while the cases are given in blocks. For a return
        // with two attachments and one more return, parts 3 and 1 become 9 + 10 + 10 = 29 and 9.
        QList<int> expected;
        // Runs on through the blocks across all parts, so the parts of a case must add up to its
        // number of blocks.
        qsizetype next = 0;
        for (int blocks : c.parts) {
            int count = 0;
            for (int i = 0; i < blocks; ++i)
                count += int(c.blocks[next++].size());
            expected << count;
        }
        EXPECT_EQ(DataSetLineCounts(lines), expected) << c.what;
    }

    // Blank blocks and a last block without its end marker.
    TStringList lines;
    lines.AddStrings(block(u"A"_s));
    lines.AddStrings(QStringList{u"[BEGINDATA]"_s, u""_s, u"[ENDDATA]"_s});
    lines.AddStrings(block(u"B"_s).mid(0, n - 1));
    // The blank block is a part of its own with its three lines, and the unfinished one ends with
    // the text: 9, 3 and 8 add up to all 20 lines, so none is lost between parts.
    EXPECT_EQ(DataSetLineCounts(lines), QList<int>({n, 3, n - 1}));
    EXPECT_EQ(DataSetLineCounts(TStringList()), QList<int>());
}
