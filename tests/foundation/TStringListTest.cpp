/*
 * Checks a string list through its public calls: quoted and delimited text, name=value lines,
 * sorting with its duplicate policies, case rules, files, object ownership and change events, and
 * lastly a guarded pointer to an object. Many tests walk a table of inputs and expected results,
 * building a list per case or refilling one. Others run a chain of edits on one list, where each
 * expectation depends on the steps before it. No state passes between tests. Objects are told
 * apart by address, and a counter of living objects shows when a list has freed one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <new>
#include <vector>
#include <utility>

#include "foundation/TStringList.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Replaces the lines but leaves the list's settings alone, so delimiter, sorting and duplicate
// policy set beforehand apply to the new lines. On a sorted list the result can therefore differ
// in order from what was passed in.
void fill(TStringList& list, const QStringList& lines)
{
    list.Clear();
    list.AddStrings(lines);
}

// Counts living instances in a variable of the test, which must outlive them. The destructor
// overrides a virtual one, so a delete through TObject* is counted too. Don't copy it: the
// implicit copy constructor would skip the increment while the destructor still decrements.
struct Counted : TObject {
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    ~Counted() override { --m_alive; }
    int& m_alive;
};

} // namespace

TEST(TStringList, CommaTextWritesClassicQuoting)
{
    struct Case {
        QStringList items;
        QString text;
    };
    // An empty item normally writes nothing between its commas, but as the only item it becomes a
    // pair of quotes, since empty text already means a list without items. Blank, comma, quote and
    // tab force quoting, with inner quotes doubled; an equals sign, a minus or a Polish letter
    // does not.
    const Case cases[] = {
        {{}, QString()},
        {{QString()}, u"\"\""_s},
        {{u"a"_s, QString(), u"b"_s}, u"a,,b"_s},
        {{u"a b"_s, u"c,d"_s, u"e\"f"_s, u"g\th"_s}, u"\"a b\",\"c,d\",\"e\"\"f\",\"g\th\""_s},
        {{u"żółw=1"_s, u"-5"_s}, u"żółw=1,-5"_s},
    };
    for (const Case& c : cases) {
        TStringList list;
        fill(list, c.items);
        EXPECT_EQ(list.CommaText(), c.text) << c.items.join(u'|').toStdString();
    }
}

TEST(TStringList, CommaTextReadsClassicItems)
{
    struct Case {
        QString text;
        QStringList items;
    };
    // Outside quotes a blank ends an item just as a comma does, so "a b" gives two. A comma at the
    // very end adds an empty item, yet "a, " with a blank after it does not. A closing quote ends
    // its item even when letters follow directly, an unclosed quote takes the rest, and a NUL ends
    // the reading. QString() equals any empty string, so null and empty are not told apart here.
    const Case cases[] = {
        {QString(), {}},
        {u"a,b"_s, {u"a"_s, u"b"_s}},
        {u"  a b , c  "_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a,,b"_s, {u"a"_s, QString(), u"b"_s}},
        {u"a,"_s, {u"a"_s, QString()}},
        {u"a, "_s, {u"a"_s}},
        {u","_s, {QString(), QString()}},
        {u"\"\""_s, {QString()}},
        {u"\"a, b\" ,\"c\"\"d\""_s, {u"a, b"_s, u"c\"d"_s}},
        {u"\"ab\"cd"_s, {u"ab"_s, u"cd"_s}},
        {u"\"unterminated, x"_s, {u"unterminated, x"_s}},
        {QStringLiteral("a,b\u0000,c"), {u"a"_s, u"b"_s}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(list.ToStringList(), c.items) << c.text.toStdString();
    }
}

TEST(TStringList, CommaTextRoundTripsAwkwardItems)
{
    // The last item is empty on purpose: it survives only because writing leaves a trailing comma
    // and reading turns that comma into an item.
    const QStringList items = {u"x"_s, QString(), u" lead"_s, u"\"\""_s, u"a,b"_s, u"line\r\nbreak"_s, u"Łódź"_s, QString()};
    TStringList a, b;
    fill(a, items);
    b.SetCommaText(a.CommaText());
    EXPECT_EQ(b.ToStringList(), items);
}

TEST(TStringList, DelimitedTextUsesOwnDelimiterAndQuote)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetQuoteChar(QLatin1Char('\''));
    fill(list, {u"a,b"_s, u"c;d"_s, u"it's"_s});
    // Only the list's own delimiter and quote matter for quoting: the comma in "a,b" is plain text
    // here, while the semicolon and the apostrophe force quotes.
    EXPECT_EQ(list.DelimitedText(), u"a,b;'c;d';'it''s'"_s);
    TStringList back;
    back.SetDelimiter(QLatin1Char(';'));
    back.SetQuoteChar(QLatin1Char('\''));
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(back.ToStringList(), list.ToStringList());
    // CommaText keeps to comma and double quote whatever delimiter and quote are set, so on the
    // same list "a,b" is now the quoted item and the other two are bare.
    EXPECT_EQ(list.CommaText(), u"\"a,b\",c;d,it's"_s);
}

TEST(TStringList, NamesAndValuesFollowFirstEqualsSign)
{
    struct Case {
        QString line;
        QString name;
        QString value;
    };
    const Case cases[] = {
        {u"a=1"_s, u"a"_s, u"1"_s},
        {u"plain"_s, QString(), QString()},
        {u"=x"_s, QString(), u"x"_s},
        {u"c=d=e"_s, u"c"_s, u"d=e"_s},
        {u" k = v"_s, u" k "_s, u" v"_s},
    };
    // One list holds all the lines, in table order, so the row number in cases is also the line's
    // index. The lookups below rely on that.
    TStringList list;
    for (const Case& c : cases)
        list.Add(c.line);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Names(i), cases[i].name) << i;
        EXPECT_EQ(list.ValueFromIndex(i), cases[i].value) << i;
    }
    EXPECT_EQ(list.IndexOfName(u"A"_s), 0);
    EXPECT_EQ(list.IndexOfName(u"plain"_s), -1);
    // Both "plain" and "=x" report an empty name, but a search by name passes over lines without
    // an equals sign. An empty name is thus found at 2, not at 1.
    EXPECT_EQ(list.IndexOfName(QString()), 2);
    EXPECT_EQ(list.Values(u"C"_s), u"d=e"_s);
    EXPECT_EQ(list.Values(u"missing"_s), QString());
}

TEST(TStringList, SetValueReplacesAppendsAndDeletes)
{
    TStringList list;
    fill(list, {u"a=1"_s, u"b=2"_s});
    // The name is matched without regard to case, yet the line is rewritten with the caller's
    // spelling: "a=1" becomes "A=9".
    list.SetValue(u"A"_s, u"9"_s);
    list.SetValue(u"c"_s, u"3"_s);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"A=9"_s, u"b=2"_s, u"c=3"_s}));
    // An empty value deletes the line instead of storing "b=". For a name not present it does
    // nothing, so no "zzz=" line appears.
    list.SetValue(u"b"_s, QString());
    list.SetValue(u"zzz"_s, QString());
    EXPECT_EQ(list.ToStringList(), (QStringList{u"A=9"_s, u"c=3"_s}));
}

TEST(TStringList, SetValueOnSortedListKeepsOrderAndObject)
{
    int alive = 0;
    TStringList list;
    list.SetOwnsObjects(true);
    list.SetSorted(true);
    list.AddObject(u"b=1"_s, new Counted(alive));
    list.Add(u"c=1"_s);
    TObject* held = list.Objects(0);
    // Changing the value must carry the object along and not free it, though the list owns it.
    // Adding "a=new" then pushes the line from 0 to 1, where the same pointer is expected and the
    // counter still reads 1.
    list.SetValue(u"b"_s, u"zz"_s);
    list.SetValue(u"a"_s, u"new"_s);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"a=new"_s, u"b=zz"_s, u"c=1"_s}));
    EXPECT_EQ(list.Objects(1), held);
    EXPECT_EQ(alive, 1);
}

TEST(TStringList, SortedAddFollowsDuplicatesPolicy)
{
    TStringList list;
    list.SetSorted(true);
    fill(list, {u"m"_s, u"b"_s, u"x"_s});
    EXPECT_EQ(list.ToStringList(), (QStringList{u"b"_s, u"m"_s, u"x"_s}));

    EXPECT_EQ(list.Add(u"M"_s), 1);   // ignored: the index of the present item
    EXPECT_EQ(list.Count(), 3);

    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add(u"M"_s);
    // With duplicates accepted, a newcomer goes in front of the lines it equals, so "M" lands
    // before "m".
    EXPECT_EQ(list.ToStringList(), (QStringList{u"b"_s, u"M"_s, u"m"_s, u"x"_s}));
    int index = -1;
    // Find reports the first of equal lines, hence 1 for "m" although the exact spelling is at 2.
    // On a miss the index is the place for insertion: "c" belongs after "b", at 1.
    EXPECT_TRUE(list.Find(u"m"_s, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(u"c"_s, index));
    EXPECT_EQ(index, 1);

    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add(u"X"_s), EQORError);
    EXPECT_EQ(list.Count(), 4);
    // Placing a line by position is refused on a sorted list even where the order would hold, as
    // "a" before "b" would. Each of the throwing calls must leave the lines as they were.
    EXPECT_THROW(list.Insert(0, u"a"_s), EQORError);
    EXPECT_THROW(list.Move(0, 2), EQORError);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"b"_s, u"M"_s, u"m"_s, u"x"_s}));
}

TEST(TStringList, ObjectsAddedTogetherLandAsAddedOneByOne)
{
    // Sorted with duplicates (the one-sort way), sorted without, and unsorted.
    const std::pair<bool, TDuplicates> kinds[] = {
        {true, TDuplicates::dupAccept}, {true, TDuplicates::dupIgnore}, {false, TDuplicates::dupAccept}};
    // Distinct addresses reveal the order among lines with equal text, which the strings alone
    // could not show. When duplicates are accepted, later equals go in front, so the B group ends
    // with objects 6, 3, 1, 0. When they are ignored, the first "B" keeps object 0 and six lines
    // remain.
    TObject objects[8];
    const QString keys[] = {u"m"_s, u"B"_s, u"x"_s, u"b"_s, u"M"_s, u"a"_s, u"b"_s, u"ż"_s};
    for (const auto& [sorted, duplicates] : kinds) {
        TStringList one, together;
        for (TStringList* l : {&one, &together}) {
            l->SetSorted(sorted);
            l->SetDuplicates(duplicates);
            // Both lists start with lines already in them, so the bulk add has to merge with
            // existing content and meet a duplicate there, not just fill an empty list.
            l->AddObject(u"B"_s, &objects[0]);
            l->AddObject(u"n"_s, &objects[1]);
        }
        QList<std::pair<QString, TObject*>> items;
        for (int i = 0; i < 8; ++i) {
            one.AddObject(keys[i], &objects[i]);
            items.append({keys[i], &objects[i]});
        }
        together.AddObjects(items);
        ASSERT_EQ(together.Count(), one.Count());
        for (int i = 0; i < one.Count(); ++i) {
            EXPECT_EQ(together[i], one[i]) << i;
            EXPECT_EQ(together.Objects(i), one.Objects(i)) << i;
        }
    }
}

// Lines grow past their room many times over: each keeps its text and its object,
// and a sorted list stays sorted whichever end the newcomers go to.
TEST(TStringList, GrowingKeepsEveryLineWithItsObject)
{
    constexpr int kCount = 3000;
    // Sized once and never grown, so the addresses handed to the lists stay valid throughout the
    // test.
    std::vector<TObject> objects(kCount);
    // Zero padding makes text order equal number order; without it "10" would sort before "9" and
    // index i would not hold key(i).
    const auto key = [](int i) { return QString::number(i).rightJustified(5, u'0'); };
    for (const bool descending : {true, false}) {
        TStringList sorted;
        sorted.SetSorted(true);
        for (int n = 0; n < kCount; ++n) {
            // Descending: every key goes in front; otherwise the keys meet in the middle.
            const int i = descending ? kCount - 1 - n : (n % 2 ? n / 2 : kCount - 1 - n / 2);
            sorted.AddObject(key(i), &objects[std::size_t(i)]);
        }
        ASSERT_EQ(sorted.Count(), kCount);
        for (int i = 0; i < kCount; ++i) {
            ASSERT_EQ(sorted[i], key(i)) << i;
            ASSERT_EQ(sorted.Objects(i), &objects[std::size_t(i)]) << i;
        }
    }

    // A list added to one that already holds lines, time after time.
    TStringList part, all;
    for (int i = 0; i < 7; ++i)
        part.AddObject(key(i), &objects[std::size_t(i)]);
    all.Add(u"head"_s);
    for (int round = 0; round < 200; ++round)
        all.AddStrings(part);
    // Asking for more room must change neither the count nor the lines; the loop below checks them
    // after this and one more add.
    all.Reserve(all.Count() * 2);
    all.Add(u"tail"_s);
    ASSERT_EQ(all.Count(), 200 * 7 + 2);
    EXPECT_EQ(all[0], u"head"_s);
    EXPECT_EQ(all[all.Count() - 1], u"tail"_s);
    for (int i = 1; i + 1 < all.Count(); ++i) {
        ASSERT_EQ(all[i], key((i - 1) % 7)) << i;
        ASSERT_EQ(all.Objects(i), &objects[std::size_t((i - 1) % 7)]) << i;
    }
    // 1400 keys of 5 characters, two words of 4, and CR LF after each of the 1402 lines, the last
    // included: 7000 + 8 + 2804 = 9812.
    EXPECT_EQ(all.Text().size(), qsizetype(200 * 7 * 5 + 4 + 4 + all.Count() * 2));
}

TEST(TStringList, ComparisonUpperCasesWithoutLocale)
{
    TStringList list;
    EXPECT_EQ(list.CompareStrings(u"żółć"_s, u"ŻÓŁĆ"_s), 0);
    // This fixes upper-casing as the direction: a lower-case 'a' (0x61) would come after '_'
    // (0x5F), while 'A' (0x41) comes before it.
    EXPECT_LT(list.CompareStrings(u"a"_s, u"_"_s), 0);   // 'A' comes before '_'
    EXPECT_GT(list.CompareStrings(u"ą"_s, u"z"_s), 0);
    EXPECT_LT(list.CompareStrings(u"ab"_s, u"ABC"_s), 0);

    fill(list, {u"Abc"_s, u"abc"_s});
    EXPECT_EQ(list.IndexOf(u"ABC"_s), 0);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(u"abc"_s), 1);
    EXPECT_EQ(list.IndexOf(u"ABC"_s), -1);

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetDuplicates(TDuplicates::dupAccept);
    fill(sorted, {u"b"_s, u"B"_s, u"a"_s});
    // Switching the case rule has to sort again the lines already held. Ignoring case, "a" came
    // first; by character code 'B' (0x42) precedes 'a' (0x61), and Find relies on the new order.
    sorted.SetCaseSensitive(true);
    EXPECT_EQ(sorted.ToStringList(), (QStringList{u"B"_s, u"a"_s, u"b"_s}));
    int index = -1;
    EXPECT_TRUE(sorted.Find(u"b"_s, index));
    EXPECT_EQ(index, 2);
}

TEST(TStringList, CaseFoldedKeysAreEqualExactlyWhenTheListFindsTheTextsEqual)
{
    const TStringList list;
    const std::pair<QString, QString> cases[] = {
        {u"pit37_12/a"_s, u"PIT37_12/A"_s},
        {u"żółć"_s, u"ŻÓŁĆ"_s},
        {u"ab"_s, u"abc"_s},
        {u"a"_s, u"_"_s},
        {u"ß"_s, u"SS"_s},                          // one letter is not two
        {u"ı"_s, u"I"_s},                            // dotless i upper-cases to I
        {u"ſ"_s, u"s"_s},                            // long s to S
        {u"k"_s, u"\u212A"_s},                      // the Kelvin sign is its own
        {u"\U00010428"_s, u"\U00010400"_s},       // beyond 16 bits
        {u"x"_s + QChar(0xD800), u"X"_s + QChar(0xD800)},   // a lone surrogate stays itself
        {QString(), QString()},
    };
    for (const auto& [a, b] : cases) {
        // The expected outcome comes from the list's own comparison, not from the table. The loop
        // proves only that key and comparison agree, so a change to one needs the same change in
        // the other.
        const bool equal = list.CompareStrings(a, b) == 0;
        EXPECT_EQ(CaseFoldedKey(a) == CaseFoldedKey(b), equal) << a.toStdString() << " / " << b.toStdString();
    }
    // The table holds both outcomes.
    EXPECT_EQ(CaseFoldedKey(u"ı"_s), CaseFoldedKey(u"i"_s));
    EXPECT_NE(CaseFoldedKey(u"ß"_s), CaseFoldedKey(u"SS"_s));
}

TEST(TStringList, TextJoinsWithCrLfAndSplitsAnyBreak)
{
    TStringList list;
    fill(list, {u"a"_s, QString(), u"ć"_s});
    EXPECT_EQ(list.Text(), u"a\r\n\r\nć\r\n"_s);

    struct Case {
        QString text;
        QStringList lines;
    };
    // CR LF is one break, but LF CR is two, giving two empty lines. A break at the end closes the
    // last line without starting another, and a NUL ends the text.
    const Case cases[] = {
        {u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\rb\nc\r\n"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a\n\nb"_s, {u"a"_s, QString(), u"b"_s}},
        {u"\r\n"_s, {QString()}},
        {u"\n\r"_s, {QString(), QString()}},
        {QStringLiteral("a\nb\u0000c"), {u"a"_s, u"b"_s}},
    };
    for (const Case& c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(list.ToStringList(), c.lines) << c.text.toStdString();
    }
}

TEST(TStringList, FilesAreWindows1250)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"lines.txt"_s);
    TStringList list;
    fill(list, {u"zażółć=1"_s, u"x"_s});
    list.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing raw bytes proves the encoding, which a round trip alone could not: ż, ó, ł and ć
    // take one byte each, where UTF-8 would need two.
    EXPECT_EQ(file.readAll(), QByteArray("za\xBF\xF3\xB3\xE6=1\r\nx\r\n"));

    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.ToStringList(), list.ToStringList());
    EXPECT_THROW(back.LoadFromFile(dir.filePath(u"missing.txt"_s)), EQORError);
    // The failed load must keep the lines from the earlier one, so the file has to be opened
    // before the list is cleared.
    EXPECT_EQ(back.Count(), 2);
}

// Another program's text file is read to its end: a NUL stays in its line, and the
// lines after it are still there.
TEST(TStringList, TextFileIsReadPastANul)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"lines.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal macro keeps the full length; a QByteArray built from a plain char pointer would
    // stop at the NUL.
    file.write(QByteArrayLiteral("10=J\0AN\r\n20=1\r\n"));
    // Closing flushes the buffered bytes, so the load by path below sees the whole file.
    file.close();
    TStringList list;
    // Unlike SetText, which ends at a NUL, this way of loading keeps it as an ordinary character
    // of the line.
    list.LoadTextFromFile(path);
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("10=J\u0000AN"), u"20=1"_s}));
}

TEST(TStringList, OwningListFreesEveryObjectItHolds)
{
    int alive = 0;
    {
        TStringList list;
        list.SetOwnsObjects(true);
        list.SetSorted(true);
        list.AddObject(u"a"_s, new Counted(alive));
        list.AddObject(u"b"_s, new Counted(alive));
        list.AddObject(u"c"_s, new Counted(alive));
        list.AddObject(u"A"_s, new Counted(alive));   // duplicate ignored, object freed
        EXPECT_EQ(alive, 3);
        list.SetDuplicates(TDuplicates::dupError);
        // Ownership passes with the call itself, even when it throws: the list frees the rejected
        // object, and the caller must not delete it again.
        EXPECT_THROW(list.AddObject(u"b"_s, new Counted(alive)), EQORError);
        EXPECT_EQ(alive, 3);
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        // The new object replaces the one on that line, which is freed, so one is born and one
        // dies and the count stays 2.
        list.PutObject(0, new Counted(alive));
        EXPECT_EQ(alive, 2);
        list.Add(u"d"_s);
        list.Clear();
        EXPECT_EQ(alive, 0);
        // Left in the list on purpose, so that the destructor at the end of the block has
        // something to free.
        list.AddObject(u"e"_s, new Counted(alive));
    }
    EXPECT_EQ(alive, 0);

    // Lives on the stack, so a list that is not told to own its objects must leave it alone when
    // its line is deleted.
    Counted kept(alive);
    TStringList plain;
    plain.AddObject(u"k"_s, &kept);
    plain.Delete(0);
    EXPECT_EQ(alive, 1);
}

TEST(TStringList, ChangeEventWaitsForEndUpdate)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&changes](TStringList&) { ++changes; };
    list.Add(u"a"_s);
    list.Add(u"b"_s);
    EXPECT_EQ(changes, 2);
    // Clearing and adding three lines counts as a single change, so the event fires once for the
    // whole call.
    list.SetCommaText(u"x,y,z"_s);
    EXPECT_EQ(changes, 3);
    list.BeginUpdate();
    list.Delete(0);
    list.Exchange(0, 1);
    EXPECT_EQ(changes, 3);
    // Two edits were held back, and closing the update reports them with one event.
    list.EndUpdate();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"z"_s, u"y"_s}));
}

// A copy holds the lines and objects of its source, sorted and filtered as its own
// settings say, and each list changes apart from the other afterwards.
TEST(TStringList, AnAssignedListIsACopyOfItsOwn)
{
    TObject x, y;
    struct Case {
        bool Sorted;
        TDuplicates Duplicates;
        QStringList Expected;
    };
    const Case cases[] = {
        {false, TDuplicates::dupIgnore, {u"b"_s, u"a"_s, u"a"_s}},
        {true, TDuplicates::dupAccept, {u"a"_s, u"a"_s, u"b"_s}},
        {true, TDuplicates::dupIgnore, {u"a"_s, u"b"_s}},
    };
    for (const Case& c : cases) {
        TStringList source;
        source.AddObject(u"b"_s, &x);
        source.AddObject(u"a"_s, &y);
        source.AddObject(u"a"_s, &y);
        TStringList copy;
        copy.SetSorted(c.Sorted);
        copy.SetDuplicates(c.Duplicates);
        int changes = 0;
        // Attached after the settings are made, so only Assign is counted, and it must report one
        // change however many lines it copies.
        copy.OnChange = [&changes](TStringList&) { ++changes; };
        copy.Assign(source);
        EXPECT_EQ(copy.ToStringList(), c.Expected) << c.Sorted;
        EXPECT_EQ(copy.Objects(copy.IndexOf(u"b"_s)), &x);
        EXPECT_EQ(changes, 1);

        copy.Add(u"c"_s);
        copy.Delete(copy.IndexOf(u"b"_s));
        source.Put(source.IndexOf(u"a"_s), u"z"_s);
        EXPECT_EQ(source.ToStringList(), (QStringList{u"b"_s, u"z"_s, u"a"_s}));
        EXPECT_EQ(copy.IndexOf(u"z"_s), -1);
        EXPECT_EQ(copy.IndexOf(u"c"_s) >= 0, true);
        // One line was added and one deleted, so the copy is back at its starting size, unaffected
        // by the edit to the source.
        EXPECT_EQ(copy.Count(), int(c.Expected.size()));
    }
}

TEST(TStringList, SortingAndMovingKeepObjectsWithStrings)
{
    TStringList list;
    Counted* none = nullptr;
    int alive = 0;
    Counted one(alive), two(alive), three(alive);
    list.AddObject(u"ccc"_s, &one);
    list.AddObject(u"a"_s, &two);
    list.AddObject(u"bb"_s, &three);
    // The callback gets indices, not strings, and a negative result puts line i first. Subtracting
    // the length of i from that of j therefore sorts the longest first: ccc, bb, a.
    list.CustomSort([](const TStringList& l, int i, int j) { return int(l[j].size() - l[i].size()); });
    EXPECT_EQ(list.ToStringList(), (QStringList{u"ccc"_s, u"bb"_s, u"a"_s}));
    // The target is the index the line has after the move, so "ccc" ends up at 2 and the others
    // close up.
    list.Move(0, 2);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"bb"_s, u"a"_s, u"ccc"_s}));
    EXPECT_EQ(list.Objects(2), &one);
    list.SetSorted(true);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"a"_s, u"bb"_s, u"ccc"_s}));
    EXPECT_EQ(list.IndexOfObject(&three), 1);
    EXPECT_EQ(list.IndexOfObject(none), -1);
    // With three lines the valid indices are 0 to 2; both one past the end and a negative index
    // must throw.
    EXPECT_THROW(list.Strings(3), EQORError);
    EXPECT_THROW(list.Objects(-1), EQORError);
}

namespace {
struct TGuardedItem : TObject {
    int Value = 0;
};
} // namespace

// A guard never takes a new object at the old address for the one it guarded.
TEST(TGuardedPtr, ReadsNothingOnceItsObjectIsGoneEvenWhenTheAddressIsTakenAgain)
{
    // A fixed buffer forces the second object onto the address of the first, which the heap would
    // not guarantee. Nothing is destroyed automatically here, so the objects built in it get
    // explicit destructor calls.
    alignas(TGuardedItem) unsigned char storage[sizeof(TGuardedItem)];
    auto* first = new (storage) TGuardedItem;
    first->Value = 1;
    TGuardedPtr<TGuardedItem> guard(first);
    TGuardedPtr<TGuardedItem> copy = guard;
    EXPECT_EQ(guard.get(), first);
    EXPECT_EQ(guard->Value, 1);
    first->~TGuardedItem();

    auto* second = new (storage) TGuardedItem;   // the very same address
    second->Value = 2;
    // Without equal addresses the checks below would prove nothing, hence an assertion that stops
    // the test.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(guard.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(TGuardedPtr<TGuardedItem>(second).get(), second);

    // A copy of an object is another object with a life of its own.
    TGuardedItem third(*second);
    // Copying an object must not copy whatever ties guards to it: the end of second clears its own
    // guard, while the guard on third still reads its object.
    TGuardedPtr<TGuardedItem> thirdGuard(&third);
    TGuardedPtr<TGuardedItem> secondGuard(second);
    second->~TGuardedItem();
    EXPECT_EQ(secondGuard.get(), nullptr);
    EXPECT_EQ(thirdGuard.get(), &third);
}
