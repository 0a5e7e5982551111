#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <climits>

#include "foundation/UQORUtils.h"
#include "platform/QORError.h"
#include "platform/ShellServices.h"
#include "platform/TempDir.h"

using namespace Qt::StringLiterals;

namespace {
// Appends its name to a log when destroyed, which makes the order of freeing visible. The log is
// borrowed and must outlive the object.
struct Logged : TObject {
    QStringList* log;
    QString name;
    Logged(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    ~Logged() override { log->append(name); }
};
}

TEST(AutoFreeList, FreesInOrderAdded)
{
    QStringList log;
    AddToAutoFreeList(new Logged(&log, QStringLiteral("a")));
    // A null entry must be accepted and leave no trace in the log.
    AddToAutoFreeList(nullptr);
    AddToAutoFreeList(new Logged(&log, QStringLiteral("b")));
    FreeAutoFreeList();
    EXPECT_EQ(log, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The second call must find the list already emptied; entries left behind would be deleted
    // twice.
    FreeAutoFreeList();
    EXPECT_EQ(log.size(), 2);
}

// --- Command-line switches ---------------------------------------------------

TEST(CommandLine, SwitchNeedsEqualsSign)
{
    SetParamList({u"-HIDE"_s, u"/NOZIP="_s, u"-dtx=in.dtx"_s, u"-NAME="_s, u"/NAME=druga"_s, u"plik.ZEFO2007NG"_s});
    // The list counts plain arguments and bare switches too, not just the entries with an equals
    // sign.
    EXPECT_EQ(GetParamList().Count(), 6);
    const struct {
        QString name;
        bool exists;
        QString value;
    } cases[] = {
        {u"HIDE"_s, false, u""_s},       // a bare switch is not one
        {u"NOZIP"_s, true, u""_s},
        {u"DTX"_s, true, u"in.dtx"_s},   // names without regard to case
        {u"NAME"_s, true, u"druga"_s},   // empty -NAME= falls back to /NAME=
        {u"NONE"_s, false, u""_s},
        {u"plik.ZEFO2007NG"_s, false, u""_s},
    };
    // Both routines are checked because an empty value alone doesn't tell a switch without a value
    // (NOZIP) from a missing one (NONE).
    for (const auto& c : cases) {
        EXPECT_EQ(ParamExists(c.name), c.exists) << c.name.toStdString();
        EXPECT_EQ(GetParamValue(c.name), c.value) << c.name.toStdString();
    }
    SetParamList({u"/X=1=2"_s, u"-X=3"_s});
    // The "-" form wins over the "/" form whatever their order in the list.
    EXPECT_EQ(GetParamValue(u"x"_s), u"3"_s);
    // Only the first equals sign separates the name from the value, so the rest, "1=2", stays
    // whole.
    SetParamList({u"/X=1=2"_s});
    EXPECT_EQ(GetParamValue(u"x"_s), u"1=2"_s);
    // The list outlives this test, so it is left empty for the others.
    SetParamList({});
}

// --- Texts ---------------------------------------------------------------------

TEST(Texts, StrToIntValKeepsSignOfLeadingDigits)
{
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit. Digits that no longer fit are dropped, not clamped: 21474836479 loses its last 9 and
    // gives 2147483647, while -99999999999 stops after nine digits, as a tenth would pass INT_MIN.
    const struct {
        QString text;
        int value;
    } cases[] = {
        {u"-12x"_s, -12}, {u"  +7 "_s, 7},     {u"42"_s, 42},   {u"x12"_s, 0},
        {u"-"_s, 0},      {u""_s, 0},          {u"1.5"_s, 1},   {u"-2147483648"_s, INT_MIN},
        {u"2147483647"_s, INT_MAX}, {u"21474836479"_s, 2147483647}, {u"-99999999999"_s, -999999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntVal(c.text), c.value) << c.text.toStdString();
}

TEST(Texts, SmallRoutines)
{
    // A pair splits at its first equals sign. Without one, the whole text is the name and the
    // value is empty.
    EXPECT_EQ(NameOfPair(u"a=b=c"_s), u"a"_s);
    EXPECT_EQ(ValueOfPair(u"a=b=c"_s), u"b=c"_s);
    EXPECT_EQ(NameOfPair(u"abc"_s), u"abc"_s);
    EXPECT_EQ(ValueOfPair(u"abc"_s), u""_s);
    EXPECT_EQ(ZeroPad(u"7"_s, 4), u"0007"_s);
    // Padding never shortens: a text already longer than the width comes back whole.
    EXPECT_EQ(PadLeft(u' ', u"12345"_s, 3), u"12345"_s);
    // The no-break space U+00A0 goes as well, since it can stand between groups of digits.
    EXPECT_EQ(RemoveSpaces(u" 1 234\u00A0567 "_s), u"1234567"_s);
    EXPECT_EQ(RemoveChar(u"a-b-c"_s, u'-'), u"abc"_s);
    EXPECT_EQ(PCharToStr(nullptr), u""_s);
    // The bytes are read as Windows-1250, where B3 is ł, F3 is ó and 9F is ź.
    EXPECT_EQ(PCharToStr("\xB3\xF3\x64\x9F"), u"łódź"_s);
    // Each forbidden character is replaced one for one, so the length stays the same: the quote,
    // question mark, asterisk and backslash after "c" give four underscores. Blanks and hyphens
    // are kept.
    EXPECT_EQ(ReplaceFileNameChars(u"PIT-37 2007/a: \"b\" 'c'?*\\"_s, u'_'), u"PIT-37 2007_a_ _b_ _c____"_s);
    EXPECT_TRUE(CharInText(u'z', u"xyz"_s));
    EXPECT_FALSE(CharInText(u'Z', u"xyz"_s));
}

TEST(Texts, UpperCasePL)
{
    // The phrase holds all nine accented letters of Polish, and the digit must pass through
    // unchanged.
    EXPECT_EQ(UpperCasePL(u"zażółć gęślą jaźń 1x"_s), u"ZAŻÓŁĆ GĘŚLĄ JAŹŃ 1X"_s);
    // Only the letters of the Polish table: other accented letters stay as they are.
    EXPECT_EQ(UpperCasePL(u"äčéö"_s), u"äčéö"_s);
}

TEST(Texts, SplitIntoLines)
{
    // The count is an upper limit on the lines. A break replaces the blank nearest to an even
    // share of the text and never cuts a word: "aaaaa bb cc dd" has 14 characters, so the target
    // is 7, and the blank at index 8 is nearer than the one at 5.
    const struct {
        QString text;
        int count;
        QString result;
    } cases[] = {
        {u"aaaa bbbb"_s, 1, u"aaaa bbbb"_s},
        {u"aaaa bbbb"_s, 2, u"aaaa\r\nbbbb"_s},
        {u"aaaabbbb"_s, 2, u"aaaabbbb"_s},
        {u"aa bbbbbb cc"_s, 2, u"aa bbbbbb\r\ncc"_s},                   // the nearer blank after the target
        {u"aaaaa bb cc dd"_s, 2, u"aaaaa bb\r\ncc dd"_s},
        {u"aa bb cc dd ee ff"_s, 3, u"aa bb\r\ncc dd\r\nee ff"_s},
        {u"one two"_s, 5, u"one\r\ntwo"_s},                             // no more breaks than blanks
        {u"a bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb c"_s, 3,      // early blank, next far away
         u"a bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\nc"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitIntoLines(c.text, c.count), c.result) << c.text.toStdString() << " / " << c.count;
}

TEST(Texts, UniqueNames)
{
    const QString a = MakeUniqueName();
    const QString b = MakeUniqueName();
    EXPECT_NE(a, b);
    const QStringList pa = a.split(u'-');
    const QStringList pb = b.split(u'-');
    ASSERT_EQ(pa.size(), 3);
    // The name has three parts joined by hyphens, and the first is the process id, which keeps
    // programs running side by side apart.
    EXPECT_EQ(pa[0], QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(pa[1].section(u'.', 1).size(), 10);
    // The last part is a running number that grows by one per call, so names differ even when the
    // other two parts agree.
    EXPECT_EQ(pb[2].toLongLong(), pa[2].toLongLong() + 1);
}

TEST(Texts, TemporaryFilesArePrivateAndUnpredictable)
{
    const QString a = MakeUniqueTempFileName(u".pdf"_s);
    const QString b = MakeUniqueTempFileName(u".pdf"_s);
    EXPECT_NE(a, b);
    for (const QString& f : {a, b}) {
        const QFileInfo info(f);
        EXPECT_EQ(info.absolutePath(), PrivateTempDir::path());
        // The file already exists when its name is returned, so the name is taken and not merely
        // proposed.
        EXPECT_TRUE(info.isFile());
        // Masking leaves just the group and other bits, none of which may be set; the owner's bits
        // are not judged.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_TRUE(f.endsWith(u".pdf"_s));
    }
    // The same counter state must not give the same name: the random part decides.
    EXPECT_NE(a.section(u'-', 3), b.section(u'-', 3));
}

// --- Numbers -------------------------------------------------------------------

TEST(Numbers, RoundingToDigits)
{
    // The digit is a power of ten: 2 means hundreds, 0 units and -2 hundredths. Rounding takes
    // halves away from zero (-2.5 gives -3), while truncation goes towards zero (-1.99 gives -1).
    // The binary form of 1.005 lies slightly below it and must still round to 1.01.
    const struct {
        double value;
        int digit;
        double round;
        double trunc;
    } cases[] = {
        {2.5, 0, 3, 2},        {-2.5, 0, -3, -2},   {1.005, -2, 1.01, 1.0},  {-1.99, 0, -2, -1},
        {1250, 2, 1300, 1200}, {1249.99, 2, 1200, 1200}, {0.125, -2, 0.13, 0.12}, {-0.125, -2, -0.13, -0.12},
        {0, -2, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(double(RoundToDigit(c.value, c.digit)), c.round) << c.value << " " << c.digit;
        EXPECT_DOUBLE_EQ(double(TruncToDigit(c.value, c.digit)), c.trunc) << c.value << " " << c.digit;
    }
    // The pre-rounding to four decimals decides: 2.49995 is taken as 2.5.
    EXPECT_DOUBLE_EQ(double(RoundToDigit(2.49995, 0)), 3.0);
    // Four decimals make this 2.4999, which is still below the half.
    EXPECT_DOUBLE_EQ(double(RoundToDigit(2.49994, 0)), 2.0);
}

TEST(Numbers, RoundingToCurrency)
{
    // A raw unit is one ten-thousandth, so 10100 stands for 1.01.
    EXPECT_EQ(RoundToDigitCurr(1.005, -2), Currency::fromRaw(10100));
    EXPECT_EQ(RoundToDigitCurr(-2.5, 0), Currency::fromRaw(-30000));
    EXPECT_EQ(RoundToDigitCurr(1234.5678, 1), Currency::fromRaw(12300000));
    EXPECT_EQ(TruncToDigitCurr(-1.99, 0), Currency::fromRaw(-10000));
    EXPECT_EQ(TruncToDigitCurr(Currency::fromRaw(12345).toLongDouble(), -2), Currency::fromRaw(12300));
    // An amount too large for Currency must throw instead of giving a meaningless number.
    EXPECT_THROW(RoundToDigitCurr(1e300L, 0), EQORError);

    // Amounts that already are whole grosze stay as they are when cut to grosze.
    for (const qint64 raw : {300, 600, 5300, 5900, 10500, 10600, 11700, 123456700}) {
        const Currency amount = Currency::fromRaw(raw);
        // Amounts such as 0.53 have no exact binary form, and one held slightly too low would lose
        // a whole grosz in a bare cut. Both floating-point widths are tried because their errors
        // differ.
        EXPECT_EQ(TruncToDigitCurr(amount.toLongDouble(), -2), amount) << raw;
        EXPECT_EQ(TruncToDigitCurr(amount.toDouble(), -2), amount) << raw;
    }
    // Cutting must not round to four decimals first: 0.539999 would become 0.5400 and give 0.54
    // instead of 0.53.
    EXPECT_EQ(TruncToDigitCurr(0.539999, -2), Currency::fromRaw(5300));
}

TEST(Numbers, DecimalMagnitudeCompareAngle)
{
    // The result is a digit in the sense of RoundToDigit: step 100 gives 2 and step 0.01 gives -2.
    // A zero step yields the finest digit allowed, and a finer step is held at that limit, so
    // 0.0001 with two decimals gives -2.
    const struct {
        int maxDecimals;
        double step;
        int digit;
    } cases[] = {{2, 0, -2}, {2, 1, 0}, {2, 10, 1}, {2, 100, 2}, {2, 5, 1},
                 {4, 0.01, -2}, {4, 0.5, -1}, {2, 0.0001, -2}, {0, 0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalMagnitude(c.maxDecimals, c.step), c.digit) << c.maxDecimals << " " << c.step;

    EXPECT_EQ(CompareFloatEps(1.0, 1.0 + 1e-9, 1e-7), 0);
    EXPECT_EQ(CompareFloatEps(1.0, 2.0, 1e-7), -1);
    EXPECT_EQ(CompareFloatEps(2.0, 1.0, 1e-7), 1);

    // Angles are brought into the range from 0 up to, but not including, 360: 725 less two full
    // turns is 5.
    EXPECT_DOUBLE_EQ(NormalizeAngle(-90), 270);
    EXPECT_DOUBLE_EQ(NormalizeAngle(360), 0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(725), 5);
    // Adding 360 to so small a negative number gives exactly 360 in a double, which must still
    // come out as 0.
    EXPECT_DOUBLE_EQ(NormalizeAngle(-1e-20), 0);
}

// --- Versions ------------------------------------------------------------------

TEST(Versions, ParseAndCompare)
{
    quint64 v = 0;
    bool error = false;
    ParseVersionString(u"V_1.2.3.4"_s, v, error);
    EXPECT_FALSE(error);
    // Each part takes 16 bits with the first one highest, so packed versions compare as plain
    // numbers. Parts left out, as in "V_7", count as zero.
    EXPECT_EQ(v, 0x0001000200030004ull);
    ParseVersionString(u"V_7"_s, v, error);
    EXPECT_EQ(v, 0x0007000000000000ull);

    // The form is strict: a capital "V_", then one to four numbers without gaps, none above 65535,
    // the most that 16 bits hold.
    for (const QString& bad : {u"1.2"_s, u"v_1.2"_s, u"V_1.x"_s, u"V_1..2"_s, u"V_"_s, u"V_1.2.3.4.5"_s, u"V_65536"_s}) {
        bool e = false;
        ParseVersionString(bad, v, e);
        EXPECT_TRUE(e) << bad.toStdString();
    }

    EXPECT_EQ(CompareVersionStrings(u"V_1.2"_s, u"V_1.2.0.0"_s), 0);
    // Parts compare as numbers, so 2 is below 10, although "1.10" sorts before "1.2" as text.
    EXPECT_EQ(CompareVersionStrings(u"V_1.2"_s, u"V_1.10"_s), -1);
    EXPECT_EQ(CompareVersionStrings(u"V_2.0"_s, u"V_1.99.99.99"_s), 1);
    // -2 means that either side could not be parsed. A caller that tests for a result below zero
    // would confuse it with -1, "lower".
    EXPECT_EQ(CompareVersionStrings(u"1.2"_s, u"V_1.2"_s), -2);
    EXPECT_EQ(CompareVersionStrings(u"V_1.2"_s, u"V_1.a"_s), -2);
}

// --- Paths -----------------------------------------------------------------------

TEST(Paths, TrailingDelimiters)
{
    // A single letter is taken for a drive and gets a colon too, whereas a single digit is an
    // ordinary name. "C:" stays as it is, because "C:\" would name the root of the drive and not
    // its current folder.
    const struct {
        QString path, backslash;
    } cases[] = {{u""_s, u""_s}, {u"C"_s, u"C:\\"_s}, {u"d"_s, u"d:\\"_s}, {u"C:"_s, u"C:"_s},
                 {u"abc"_s, u"abc\\"_s}, {u"C:\\x\\"_s, u"C:\\x\\"_s}, {u"1"_s, u"1\\"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(AddTrailingBackslash(c.path), c.backslash) << c.path.toStdString();
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"_s), u"/a/"_s);
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"_s), u"/a/"_s);
    // An empty path must stay empty; a delimiter would turn it into the root folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(u""_s), u""_s);
}

TEST(Paths, EnvironmentAndLongNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("ZEFO_TEST_FOLDER", QFile::encodeName(dir.path()));
    // The variable is set in upper case and asked for in lower case, and must still be found.
    EXPECT_EQ(ExpandEnvFolder(u"zefo_test_folder"_s, u"/fallback"_s), dir.path() + u'/');
    qunsetenv("ZEFO_TEST_FOLDER");
    // The fallback folder receives its trailing delimiter just as the variable's value does.
    EXPECT_EQ(ExpandEnvFolder(u"zefo_test_folder"_s, u"/fallback"_s), u"/fallback/"_s);

    QDir(dir.path()).mkpath(u"Zeznania 2007"_s);
    EXPECT_EQ(GetLongNamePart(dir.filePath(u"Zeznania 2007"_s)), u"Zeznania 2007"_s);
    EXPECT_EQ(GetLongNamePart(dir.filePath(u"brak"_s)), u""_s);
    EXPECT_EQ(ExpandLongPathName(dir.filePath(u"Zeznania 2007/"_s)), dir.filePath(u"Zeznania 2007/"_s));
    // Neither "brak" nor "x" exists, so both names become empty and only their separators remain,
    // giving two slashes in a row.
    EXPECT_EQ(ExpandLongPathName(dir.filePath(u"brak/x"_s)), dir.path() + u"//"_s);
}

namespace {
// Builds a fresh tree of seven empty files for each test, two of them hidden by a dot name:
// ".w.ZEFO2007NG" itself and the file inside ".hidden".
class FindFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir d(dir.path());
        for (const QString& sub : {u"a"_s, u"a/b"_s, u".hidden"_s})
            d.mkpath(sub);
        for (const QString& f : {u"x.ZEFO2007NG"_s, u"y.zefo2007ng"_s, u"z.txt"_s, u".w.ZEFO2007NG"_s,
                                 u"a/p.ZEFO2007NG"_s, u"a/b/q.ZEFO2007NG"_s, u".hidden/h.ZEFO2007NG"_s}) {
            QFile file(d.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Runs a search from the root of the tree and returns relative paths. They are sorted because
    // the order in which a folder lists its entries is not fixed.
    QStringList found(const QString& mask, const TFindFilesCallback& callback = {})
    {
        TStringList list;
        FindFilesRecursive(mask, dir.path(), &list, callback);
        QStringList r = list.ToStringList();
        for (QString& s : r)
            s = s.mid(dir.path().size() + 1);
        r.sort();
        return r;
    }
    QTemporaryDir dir;
};
}

TEST_F(FindFiles, MatchesMaskWithoutRegardToCaseAndSkipsDotNames)
{
    EXPECT_EQ(found(u"*.ZEFO2007NG"_s), (QStringList{u"a/b/q.ZEFO2007NG"_s, u"a/p.ZEFO2007NG"_s, u"x.ZEFO2007NG"_s,
                                                     u"y.zefo2007ng"_s}));
    // Seven files less the two under dot names leaves five.
    EXPECT_EQ(found(u"*.*"_s).size(), 5);
    EXPECT_TRUE(found(u""_s).isEmpty());
    FindFilesRecursive(u"*"_s, dir.path(), nullptr);   // no list: nothing, no crash
}

TEST_F(FindFiles, LinkLoopsAreNotFollowed)
{
    // One link leads back to the root and the other to its own parent folder; following either
    // would report the same files again under ever longer paths.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(u"a/b/up"_s)));
    ASSERT_TRUE(QFile::link(dir.filePath(u"a"_s), dir.filePath(u"a/again"_s)));
    EXPECT_EQ(found(u"*.ZEFO2007NG"_s), (QStringList{u"a/b/q.ZEFO2007NG"_s, u"a/p.ZEFO2007NG"_s, u"x.ZEFO2007NG"_s,
                                                     u"y.zefo2007ng"_s}));
}

TEST_F(FindFiles, CallbackSeesEveryEntryAndCanStop)
{
    QStringList visited;
    // Returning false lets the search go on. The callback also receives folders, though they don't
    // match the mask.
    found(u"*.ZEFO2007NG"_s, [&](const QString& path) {
        visited << path;
        return false;
    });
    EXPECT_TRUE(visited.contains(dir.filePath(u"a"_s)));
    EXPECT_TRUE(visited.contains(dir.filePath(u"a/b/q.ZEFO2007NG"_s)));

    int calls = 0;
    TStringList list;
    // Returning true ends the search with EAbort, and the count proves that no entry is offered
    // after that.
    EXPECT_THROW(FindFilesRecursive(u"*"_s, dir.path(), &list, [&](const QString&) { return ++calls == 2; }), EAbort);
    EXPECT_EQ(calls, 2);
}

// --- Shell, mail and addresses -------------------------------------------------------

namespace {
// Records what the desktop would have been asked to open or start.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both hooks capture this fixture, so TearDown has to remove them; a later call would
        // otherwise write into a destroyed object.
        ShellServices::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        ShellServices::setStarter([this](const QString& program, const QStringList& arguments) {
            started << (QStringList{program} + arguments);
            return ShellServices::StartResult::Started;
        });
    }
    void TearDown() override
    {
        ShellServices::setOpener({});
        ShellServices::setStarter({});
        // The tests set the allowed folders themselves, and clearing them here works even when an
        // assertion ends a test early.
        ShellServices::setAllowedFolders({});
    }
    // Returns the encoded form, so a test sees the percent signs that would really be passed on.
    QString lastOpened() const { return opened.isEmpty() ? QString() : QString::fromLatin1(opened.last().toEncoded()); }
    QList<QUrl> opened;
    QList<QStringList> started;
};
}

TEST_F(Desktop, MailtoAddressIsFullyEncoded)
{
    // A carriage return with line feed shrinks to a single %0A.
    EXPECT_EQ(MailtoEncode(u"a b\r\nc"_s), u"a%20b%0Ac"_s);
    EXPECT_EQ(MailtoEncode(u"x&cc=y@z?#%"_s), u"x%26cc%3Dy%40z%3F%23%25"_s);

    // An empty subject is still written when a body follows, but an empty body is left out, and
    // with both empty there is no question mark at all.
    ASSERT_TRUE(SendMailTo(u"biuro@example.pl"_s, u""_s, u"Linia 1\nLinia 2"_s));
    EXPECT_EQ(lastOpened(), u"mailto:biuro@example.pl?subject=&body=Linia%201%0ALinia%202"_s);

    ASSERT_TRUE(SendMailTo(u"a@b.pl"_s, u"PIT & co"_s, u""_s));
    EXPECT_EQ(lastOpened(), u"mailto:a@b.pl?subject=PIT%20%26%20co"_s);

    ASSERT_TRUE(SendMailTo(u"a@b.pl"_s, u""_s, u""_s));
    EXPECT_EQ(lastOpened(), u"mailto:a@b.pl"_s);

    // Texts from data cannot add recipients or headers.
    ASSERT_TRUE(SendMailTo(u"a@b.pl?cc=evil@x.pl,c@d.pl"_s, u"x&bcc=evil@x.pl"_s, u"ż\r\n&to=e@x.pl#"_s));
    const QUrlQuery query(opened.last());
    EXPECT_EQ(opened.last().path(QUrl::FullyDecoded), u"a@b.pl?cc=evil@x.pl,c@d.pl"_s);
    // Exactly two items may come out: the "&bcc=" and "&to=" pieces must stay inside the subject
    // and the body.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{u"subject"_s, u"x&bcc=evil@x.pl"_s}, {u"body"_s, u"ż\n&to=e@x.pl#"_s}}));
}

TEST_F(Desktop, ShellOpenRefusesWhatIsNotWebMailOrOwnFile)
{
    QTemporaryDir own;
    // Local files open only from the folders listed here, so the page made below passes while
    // existing files elsewhere are refused.
    ShellServices::setAllowedFolders({own.path()});
    QFile page(own.filePath(u"portal.htm"_s));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    EXPECT_FALSE(ShellOpen(u""_s));
    EXPECT_TRUE(ShellOpen(u"http://www.example.pl"_s, u"ignored"_s));
    EXPECT_TRUE(ShellOpen(page.fileName()));
    EXPECT_FALSE(ShellOpen(u"/usr/bin/env"_s));
    EXPECT_FALSE(ShellOpen(u"file:///etc/passwd"_s));
    // Only the web address and the own page reached the opener; refusals happen before it is
    // called.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Desktop, SendMapiMailSplitsListsAndChecksAttachments)
{
    QTemporaryDir dir;
    // The semicolon also separates attachments, so this path has to be quoted in the list to stay
    // in one piece.
    const QString withSemicolon = dir.filePath(u"a;b.pdf"_s);
    const QString plain = dir.filePath(u"c.pdf"_s);
    for (const QString& f : {withSemicolon, plain}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(SendMapiMail(u"a@b.pl; c@d.pl"_s, u"Jan"_s, u"Zeznanie(a) x"_s, nullptr, true,
                           u"\""_s + withSemicolon + u"\";"_s + plain, u"Treść"_s),
              0);
    ASSERT_EQ(started.size(), 1);
    // Each value travels as an argument of its own, so blanks and brackets in the subject need no
    // quoting. The recipients come last, split at the semicolon and trimmed.
    EXPECT_EQ(started[0], (QStringList{u"xdg-email"_s, u"--utf8"_s, u"--subject"_s, u"Zeznanie(a) x"_s, u"--body"_s,
                                       u"Treść"_s, u"--attach"_s, withSemicolon, u"--attach"_s, plain, u"a@b.pl"_s,
                                       u"c@d.pl"_s}));

    // A missing attachment gives -5, and nothing is started, not even a message without it.
    EXPECT_EQ(SendMapiMail(u""_s, u""_s, u"s"_s, nullptr, true, u"\""_s + dir.filePath(u"brak.pdf"_s) + u"\""_s, u""_s),
              -5);
    EXPECT_EQ(started.size(), 1);
}

TEST(Addresses, Anchors)
{
    // An anchor runs from "#" to a following "?". When the question mark comes first, no anchor is
    // reported, yet "a.htm?q=1#x" is still cut to "a.htm"; a query without "#" is kept.
    const struct {
        QString url, without, anchor;
    } cases[] = {
        {u"a.htm#x"_s, u"a.htm"_s, u"x"_s},
        {u"a.htm#x?q=1"_s, u"a.htm"_s, u"x"_s},
        {u"a.htm?q=1#x"_s, u"a.htm"_s, u""_s},
        {u"a.htm?q=1"_s, u"a.htm?q=1"_s, u""_s},
        {u"a.htm"_s, u"a.htm"_s, u""_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlWithoutAnchor(c.url), c.without) << c.url.toStdString();
        EXPECT_EQ(UrlAnchor(c.url), c.anchor) << c.url.toStdString();
    }
}

// --- Properties ------------------------------------------------------------------------

TEST(Properties, PublishedOnly)
{
    QTimer timer;   // a Qt class with declared properties of several kinds
    SetPropIfPublished(&timer, u"interval"_s, 250);
    EXPECT_EQ(timer.interval(), 250);
    // QObject::setProperty would create a dynamic property for an unknown name, so the routine has
    // to check for a declared one first.
    SetPropIfPublished(&timer, u"noSuchProperty"_s, 1);
    EXPECT_FALSE(timer.property("noSuchProperty").isValid());

    QVariant v = u"unchanged"_s;
    // An unknown name leaves the caller's variable as it was, so it can hold a default beforehand.
    GetPropIfPublished(&timer, u"noSuchProperty"_s, v);
    EXPECT_EQ(v, QVariant(u"unchanged"_s));
    GetPropIfPublished(&timer, u"interval"_s, v);
    EXPECT_EQ(v.toInt(), 250);
    timer.setTimerType(Qt::VeryCoarseTimer);
    GetPropIfPublished(&timer, u"timerType"_s, v);
    // An enum property is returned as the name of its value, not as its number.
    EXPECT_EQ(v, QVariant(u"VeryCoarseTimer"_s));
}
