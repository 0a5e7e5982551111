/*
 * Exercises in-memory containers: sorted pointer, integer, variant and object lists, and a store
 * of named memory files. Numbers go into the pointer list through TIntegerList::ToItem and come
 * back through FromItem, so that order and search can be followed with plain integers. The
 * expected results fix indexes as well as contents, since callers of Add, Find and Remove act on
 * the returned position. The memory file functions share one store between them, so a test that
 * puts a name there has to release it as many times as it was put.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "foundation/UQORClasses2.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

std::vector<int> itemsOf(const TSortedList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(TIntegerList::FromItem(list.Items(i)));
    return out;
}

// Adds in the order given: an unsorted list keeps that order, a sorted one rearranges it.
void addAll(TSortedList& list, std::initializer_list<int> values)
{
    for (int v : values)
        list.Add(TIntegerList::ToItem(v));
}

// Reports its own birth and death to a counter the test owns, so a deletion made inside a list
// becomes visible. The counter must outlive the objects, because the destructor still writes to
// it.
struct Counted : TObject {
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    ~Counted() override { --m_alive; }
    int& m_alive;
};

} // namespace

TEST(TSortedList, DuplicatesPolicies)
{
    struct Case {
        TDuplicates policy;
        // Index Add returns, or -1 when the value was dropped; it is not looked at when throws is
        // set.
        int addResult;
        std::vector<int> after;
        bool throws;
    };
    const Case cases[] = {
        {TDuplicates::dupAccept, 1, {3, 5, 5, 5, 8}, false},
        {TDuplicates::dupIgnore, -1, {3, 5, 5, 8}, false},
        {TDuplicates::dupError, 0, {3, 5, 5, 8}, true},
    };
    for (const Case& c : cases) {
        TSortedList list;
        // Stored as 3, 5, 5, 8: the default policy still lets the second 5 in. The policy changes
        // only afterwards, and the pair already present stays.
        addAll(list, {8, 5, 3, 5});
        list.SetDuplicates(c.policy);
        if (c.throws) {
            try {
                list.Add(TIntegerList::ToItem(5));
                ADD_FAILURE() << "no exception";
            } catch (const EQORError& e) {
                EXPECT_EQ(e.text(), u"Powtórzony element w posortowanej liście."_s);
            }
        } else {
            // With dupAccept the new 5 goes in front of the two at 1 and 2, hence index 1.
            EXPECT_EQ(list.Add(TIntegerList::ToItem(5)), c.addResult);
        }
        EXPECT_EQ(itemsOf(list), c.after) << int(c.policy);
        // 4 belongs between 3 and the first 5, so the index is 1 under each policy. After dupError
        // it also shows that the refused Add left the list in working order.
        EXPECT_EQ(list.Add(TIntegerList::ToItem(4)), 1) << int(c.policy);
    }
}

TEST(TSortedList, FindGivesFirstEqualOrInsertionPoint)
{
    TSortedList list;
    addAll(list, {3, 5, 5, 5, 8});
    int index = -1;
    EXPECT_TRUE(list.Find(TIntegerList::ToItem(5), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(TIntegerList::ToItem(6), index));
    // 6 would go after 3, 5, 5, 5, so the insertion point is 4. In the same way 9 gives 5, the
    // count, and -1 gives 0.
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(list.Find(TIntegerList::ToItem(9), index));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(list.Find(TIntegerList::ToItem(-1), index));
    EXPECT_EQ(index, 0);

    // With dupIgnore the search may stop at any of the equal items, so just the range 1 to 3 is
    // demanded.
    list.SetDuplicates(TDuplicates::dupIgnore);
    EXPECT_TRUE(list.Find(TIntegerList::ToItem(5), index));
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 3);

    // Remove returns the index the item had, or -1 when it is not there.
    EXPECT_EQ(list.Remove(TIntegerList::ToItem(8)), 4);
    EXPECT_EQ(list.Remove(TIntegerList::ToItem(8)), -1);
}

TEST(TSortedList, UnsortedAppendsAndFindsByIdentity)
{
    int a = 0, b = 0, c = 0;
    TSortedList list;
    list.SetSorted(false);
    EXPECT_EQ(list.Add(&c), 0);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_EQ(list.Add(&c), 2);
    int index = -1;
    EXPECT_TRUE(list.Find(&a, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(&b, index));
    // An unsorted list has no insertion point to offer, so a miss gives -1 instead.
    EXPECT_EQ(index, -1);
    // The list holds c, a, c; the first c goes and the others move down by one.
    EXPECT_EQ(list.Remove(&c), 0);
    EXPECT_EQ(list.Items(0), &a);
    EXPECT_EQ(list.Items(1), &c);
}

TEST(TSortedList, CompareFnDecidesOrderAndEquality)
{
    struct Rec {
        int key;
    };
    Rec r1{2}, r2{1}, r3{2}, probe{2};
    TSortedList list;
    // Only the sign of the result counts, and keys this small cannot overflow the subtraction.
    list.CompareFn = [](void* x, void* y) { return static_cast<Rec*>(x)->key - static_cast<Rec*>(y)->key; };
    list.Add(&r1);
    list.Add(&r2);
    list.Add(&r3);
    EXPECT_EQ(list.Items(0), &r2);
    EXPECT_EQ(list.Items(1), &r3);   // accepted duplicates go before equal ones
    int index = -1;
    // probe is a different object with key 2, so the match comes from CompareFn and not from the
    // address.
    EXPECT_TRUE(list.Find(&probe, index));
    EXPECT_EQ(index, 1);
}

TEST(TSortedList, DescendantsAreNotified)
{
    struct Watched : TSortedList {
        int added = 0, deleted = 0;
        void Notify(void*, TListNotification action) override
        {
            (action == TListNotification::lnAdded ? added : deleted)++;
        }
    } list;
    addAll(list, {1, 2, 3});
    list.Remove(TIntegerList::ToItem(2));
    // Clear has to report the items it drops: one deletion from Remove and two from here make the
    // 3 expected below.
    list.Clear();
    EXPECT_EQ(list.added, 3);
    EXPECT_EQ(list.deleted, 3);
    EXPECT_THROW(list.Delete(0), EQORError);
}

TEST(TSortedList, TurningSortedOnOrdersPresentItems)
{
    TSortedList list;
    list.SetSorted(false);
    addAll(list, {4, 1, 3});
    // Sorts what is already there, 4, 1, 3 into 1, 3, 4; the later 2 then finds its place at index
    // 1.
    list.SetSorted(true);
    EXPECT_EQ(itemsOf(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.Add(TIntegerList::ToItem(2)), 1);
}

TEST(TIntegerList, CommaText)
{
    TIntegerList list;
    list.SetCommaText(QString());
    EXPECT_EQ(list.Count(), 0);
    list.SetCommaText(u"10,-2"_s);
    EXPECT_EQ(list.GetItem(0), -2);
    EXPECT_EQ(list.GetItem(1), 10);
    EXPECT_EQ(list.GetCommaText(), u"-2,10"_s);

    // Blanks part numbers as commas do, quotes are taken off, and both ends of the int range are
    // accepted.
    list.SetCommaText(u" 12, 3 \"7\" -2147483648,2147483647"_s);
    EXPECT_EQ(list.GetCommaText(), u"-2147483648,3,7,12,2147483647"_s);
    int index = -1;
    EXPECT_TRUE(list.Find(7, index));
    EXPECT_EQ(index, 2);

    // Among the refused texts are an empty place between two commas, a number one above the int
    // range and a sign without digits.
    for (const QString& bad : {u"x"_s, u"1,,2"_s, u"2147483648"_s, u"1.5"_s, u"-"_s}) {
        TIntegerList l;
        EXPECT_THROW(l.SetCommaText(bad), EQORError) << bad.toStdString();
    }
    try {
        list.SetCommaText(u"4,x"_s);
        ADD_FAILURE() << "no exception";
    } catch (const EQORError& e) {
        // The message quotes the piece that could not be read, not the whole text.
        EXPECT_EQ(e.text(), u"'x' nie jest prawidłową liczbą całkowitą"_s);
    }
}

TEST(TVariantList, LastNotFoundFollowsEveryLookup)
{
    TVariantList list;
    EXPECT_FALSE(list.GetValue(u"brak"_s).isValid());
    EXPECT_TRUE(list.LastNotFound());
    EXPECT_EQ(list.AddValue(u"Beta"_s, 2), 0);
    EXPECT_FALSE(list.LastNotFound());
    // alfa goes before Beta because case is ignored; by character codes the capital B would come
    // first and the index would be 1.
    EXPECT_EQ(list.AddValue(u"alfa"_s, u"a"_s), 0);
    EXPECT_EQ(list.GetValue(u"BETA"_s), QVariant(2));
    EXPECT_FALSE(list.LastNotFound());
    EXPECT_FALSE(list.Exists(u"gamma"_s));
    EXPECT_TRUE(list.LastNotFound());
    // A successful read by index also clears the flag, which the failed Exists had just set.
    EXPECT_EQ(list.GetValueAt(0), QVariant(u"a"_s));
    EXPECT_FALSE(list.LastNotFound());

    list.SetDefault(-1);
    EXPECT_EQ(list.GetValue(u"gamma"_s), QVariant(-1));
    // The name is already there in another case, so its value is replaced: same index, same count,
    // and the first spelling stays.
    EXPECT_EQ(list.AddValue(u"ALFA"_s, 3.5), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetValue(u"alfa"_s), QVariant(3.5));
    EXPECT_EQ(list.Strings(0), u"alfa"_s);

    // Sets the flag, so that the check below can see Clear reset it.
    list.Exists(u"nope"_s);
    list.Clear();
    EXPECT_FALSE(list.LastNotFound());
    EXPECT_EQ(list.Count(), 0);
}

TEST(TThreadList, OnlyFreeAllFreesObjects)
{
    int alive = 0;
    TThreadList list;
    // Owned by the test, so the list must be rid of it before FreeAll, or it would be deleted
    // twice.
    auto kept = std::make_unique<Counted>(alive);
    list.AddObject(u"a"_s, kept.get());
    auto* b = new Counted(alive);
    list.AddObject(u"b"_s, b);
    // Takes the entry out without deleting the object, so both objects are still alive.
    list.RemoveObject(kept.get());
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.Count(), 1);
    auto* c = new Counted(alive);
    list.AddObject(u"c"_s, c);
    EXPECT_EQ(list.GetItemObject(0), b);
    // Drops the entries and leaves the objects; b and c then have no owner until they are added
    // again for FreeAll.
    list.Clear();
    EXPECT_EQ(alive, 3);
    list.AddObject(u"b"_s, b);
    list.AddObject(u"c"_s, c);
    list.FreeAll();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(MemFiles, ReferenceCountsAndPositions)
{
    const QString name = u"Portal.HTA"_s;
    QBuffer source;
    source.setData(QByteArray("0123456789"));
    source.open(QIODevice::ReadOnly);
    // The copy starts at the current position of the source, so it holds 456789 and not the whole
    // text.
    source.seek(4);
    PutMemFile(name, &source);
    // The same name in another case: the first content stays, but this call counts as a further
    // reference, which is why two releases are needed below.
    PutMemFile(u"portal.hta"_s, QByteArray("ignored"));

    QBuffer* stream = GetMemFile(u"PORTAL.hta"_s);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), QByteArray("456789"));
    EXPECT_EQ(GetMemFile(name), stream);
    // The same buffer is handed out again, rewound after readAll. Its users therefore share one
    // position.
    EXPECT_EQ(stream->pos(), 0);

    ReleaseMemFile(name);
    ASSERT_NE(GetMemFile(name), nullptr);
    ReleaseMemFile(name);
    // The calls to GetMemFile took no references, so the second release has already removed the
    // file.
    EXPECT_EQ(GetMemFile(name), nullptr);
    ReleaseMemFile(name);

    PutMemFile(QString(), QByteArray("x"));
    EXPECT_EQ(GetMemFile(QString()), nullptr);
}

TEST(MemFiles, BufferRecords)
{
    TMemFileBuffer buffer;
    EXPECT_EQ(buffer.AddFile(QString(), nullptr), -1);
    // A null source still makes a record, one without a stream.
    EXPECT_EQ(buffer.AddFile(u"b"_s, nullptr), 0);
    EXPECT_EQ(buffer.GetStream(u"b"_s), nullptr);
    QBuffer source;
    source.setData(QByteArray("abc"));
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(buffer.AddFile(u"a"_s, &source), 0);
    // Matches b without regard to case, at index 1 since a was put before it; the record gains a
    // reference instead of a twin.
    EXPECT_EQ(buffer.AddFile(u"B"_s, &source), 1);
    EXPECT_EQ(buffer.GetFile(1)->RefCount(), 2);
    EXPECT_EQ(buffer.GetStream(u"A"_s)->data(), QByteArray("abc"));

    TRMemFileBuffer record(u"r"_s, nullptr);
    EXPECT_EQ(record.Release(), 0);
    // The count stops at zero, so AddRef afterwards gives 1.
    EXPECT_EQ(record.Release(), 0);
    EXPECT_EQ(record.AddRef(), 1);
}
