/*
 * Pins how form elements and the list that holds them keep coordinates, hand over their contents
 * and release what they own. An element keeps each corner twice, as it is now and as first set,
 * and its size follows from the current pair. The list borrows its elements until told to free
 * them, so the tests create them with new and watch a global release hook to see when they go.
 * THelpIndex is checked against Values of the same list, with which Topic must agree after every
 * change.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <climits>

#include "formengine/UAliases.h"
#include "formengine/USourceElements.h"

namespace {

QRect rectOf(const TSourceElement& e)
{
    // A QRect built from two points keeps them as given, without swapping, so mirrored elements
    // compare by their exact corners.
    return QRect(QPoint(e.X1, e.Y1), QPoint(e.X2, e.Y2));
}

QRect origOf(const TSourceElement& e)
{
    return QRect(QPoint(e.OrigX1, e.OrigY1), QPoint(e.OrigX2, e.OrigY2));
}

// Counts the pictures that elements give back as they go.
struct ReleaseCounter {
    QStringList released;
    // The hook is global and captures this, so one counter can be active at a time, and elements
    // to be counted must be destroyed before it is.
    ReleaseCounter() { SetReleasePictureProc([this](const QString& name) { released << name; }); }
    ~ReleaseCounter() { SetReleasePictureProc({}); }
};

} // namespace

TEST(SourceElement, StartsEmptyWithNoColours)
{
    TSourceText t;
    EXPECT_EQ(t.Kind(), TSourceKind::Text);
    EXPECT_EQ(t.Color, clNone);
    EXPECT_EQ(t.FillColor, clNone);
    EXPECT_TRUE(t.FontName.isEmpty());
    // Casting to the base first leaves the choice to what the element is at run time; a wrong type
    // gives null.
    EXPECT_EQ(SourceAs<TSourceText>(static_cast<TSourceElement*>(&t)), &t);
    EXPECT_EQ(SourceAs<TSourceField>(static_cast<TSourceElement*>(&t)), nullptr);
}

// Normalize swaps the current corners, while the Orig pair keeps (200, 300) and (100, 50) in the
// order they were set. A later SetP1 does not overwrite it either.
TEST(SourceElement, NormalizeKeepsCornersAsFirstSet)
{
    TSourceRectangle r;
    r.SetP1(200, 300);
    r.SetP2(100, 50);
    r.Normalize();
    EXPECT_EQ(rectOf(r), QRect(QPoint(100, 50), QPoint(200, 300)));
    EXPECT_EQ(origOf(r), QRect(QPoint(200, 300), QPoint(100, 50)));
    r.SetP1(1, 2);
    EXPECT_EQ(r.OrigX1, 200);
}

// Orig corners at (0, 0) count as not set yet, so the next call still records (7, 8). One non-zero
// coordinate is enough, as (0, 5) shows.
TEST(SourceElement, CornerAtOriginRecordsNoFirstCorner)
{
    TSourceLine l;
    l.SetP1(0, 0);
    EXPECT_EQ(l.OrigX1, 0);
    l.SetP1(QPoint(7, 8));
    EXPECT_EQ(QPoint(l.OrigX1, l.OrigY1), QPoint(7, 8));
    l.SetP2(0, 0);
    l.SetP2(0, 5);
    EXPECT_EQ(QPoint(l.OrigX2, l.OrigY2), QPoint(0, 5));
}

// The far edge belongs to the element: X2 is X1 + width - 1, so 10 and 50 give 59, and a height of
// 1 puts Y2 on Y1.
TEST(SourceElement, SizesCountBothEdges)
{
    TSourceField f;
    f.SetP1(10, 20);
    f.SetWidth(50);
    f.SetHeight(1);
    EXPECT_EQ(rectOf(f), QRect(QPoint(10, 20), QPoint(59, 20)));
    EXPECT_EQ(f.GetWidth(), 50);
    EXPECT_EQ(f.GetHeight(), 1);
    // Far corners stay within int instead of wrapping.
    f.SetP1(INT_MAX - 1, INT_MIN);
    // The sum lies beyond int and stops at INT_MAX, as Y2 stops at INT_MIN. With X1 at INT_MIN the
    // true width does not fit either, and GetWidth answers INT_MAX.
    f.SetWidth(INT_MAX);
    f.SetHeight(INT_MIN);
    EXPECT_EQ(f.X2, INT_MAX);
    EXPECT_EQ(f.Y2, INT_MIN);
    f.X1 = INT_MIN;
    EXPECT_EQ(f.GetWidth(), INT_MAX);
}

// AssignTo works across element types and empties the moved part of the source; Color becomes 0
// there, where a new element has clNone. Picture name, hint fields and aliases stay behind. If the
// target took the name as well, both destructors would release the picture and the count after the
// inner scope would be two.
TEST(SourceElement, AssignToMovesTheBlockOnly)
{
    ReleaseCounter counter;
    {
        TSourceRectangle from;
        from.Symbol = QStringLiteral("30");
        from.SetP1(1, 2);
        from.Color = 0x123456;
        from.HelpIndex = std::make_unique<THelpIndex>();
        from.HasMarkSymbol = 1;
        from.PictureName = QStringLiteral("obraz");
        from.HintFields << QStringLiteral("10");
        from.Aliases = std::make_unique<TAliases>();

        TSourceEllipse to;
        from.AssignTo(to);
        EXPECT_EQ(to.Symbol, QStringLiteral("30"));
        EXPECT_EQ(to.X1, 1);
        EXPECT_EQ(to.OrigY1, 2);
        EXPECT_EQ(to.Color, 0x123456);
        EXPECT_TRUE(to.HelpIndex);
        EXPECT_EQ(to.HasMarkSymbol, 1);
        EXPECT_TRUE(to.PictureName.isEmpty());
        EXPECT_TRUE(to.HintFields.isEmpty());
        EXPECT_FALSE(to.Aliases);

        EXPECT_TRUE(from.Symbol.isEmpty());
        EXPECT_EQ(from.X1, 0);
        EXPECT_EQ(from.Color, 0);
        EXPECT_FALSE(from.HelpIndex);
        EXPECT_EQ(from.PictureName, QStringLiteral("obraz"));
        EXPECT_TRUE(from.Aliases);
    }
    EXPECT_EQ(counter.released, QStringList({QStringLiteral("obraz")}));
}

TEST(SourceElementList, IndexesSymbolsAndFreesOnlyWhenTold)
{
    ReleaseCounter counter;
    auto make = [](const char* symbol, int page, const char* picture) {
        auto* e = new TSourceField;
        e->Symbol = QLatin1StringView(symbol);
        e->Page = page;
        e->PictureName = QLatin1StringView(picture);
        e->ParseData = std::make_unique<TParseData>();
        return e;
    };
    TSourceElement* a = make("20", 2, "a");
    TSourceElement* b = make("", 5, "b");
    TSourceElement* c = make("10", 1, "c");
    TSourceElement* d = make("20", 3, "d");
    {
        // The element b has no symbol: its page 5 counts for MaxPage, but it is left out of the
        // index, hence three entries for four elements. The order of the two named 20 is left
        // open.
        TSourceElementList list;
        EXPECT_EQ(list.AddElement(nullptr), -1);
        EXPECT_EQ(list.AddElement(a), 0);
        EXPECT_EQ(list.AddElement(b), 1);
        list.AddElement(c);
        list.AddElement(d);
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.MaxPage(), 5);
        const TStringList& index = list.SymbolIndex();
        ASSERT_EQ(index.Count(), 3);
        EXPECT_EQ(index[0], QStringLiteral("10"));
        EXPECT_EQ(index[2], QStringLiteral("20"));
        EXPECT_TRUE((index.Objects(1) == a && index.Objects(2) == d) || (index.Objects(1) == d && index.Objects(2) == a));
        EXPECT_THROW(list.GetElement(4), std::exception);
        list.FreeParseData();
        EXPECT_FALSE(a->ParseData);
        // Put back so that the list's destructor has parse data to free.
        a->ParseData = std::make_unique<TParseData>();
    }
    // The list went without its elements, but with their parse data.
    EXPECT_TRUE(counter.released.isEmpty());
    EXPECT_FALSE(a->ParseData);

    // The elements outlived the first list, so a second one can take them. FreeElements deletes
    // them in list order, after which a to d must not be touched.
    TSourceElementList list;
    for (TSourceElement* e : {a, b, c, d})
        list.AddElement(e);
    list.FreeElements();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.MaxPage(), 0);
    EXPECT_EQ(list.SymbolIndex().Count(), 0);
    EXPECT_EQ(counter.released, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST(HelpIndex, TopicIsWhatValuesFindsAndFollowsChanges)
{
    THelpIndex index;
    // While case is ignored, X/Y and x/y are one key and the first line wins, giving b.htm. The
    // other lines cover a missing =, an empty key, an = in the value and letters beyond ASCII.
    index.AddStrings(QStringList{QStringLiteral("1=a.htm"), QStringLiteral("X/Y=b.htm"), QStringLiteral("x/y=c.htm"),
                                 QStringLiteral("bez znaku"), QStringLiteral("=pusty.htm"), QStringLiteral("Żółw=d.htm"),
                                 QStringLiteral("2=e=f.htm")});
    const QString keys[] = {QStringLiteral("1"),    QStringLiteral("x/Y"),       QStringLiteral("X/Y"),
                            QStringLiteral("żÓŁW"), QStringLiteral("bez znaku"), QString(),
                            QStringLiteral("2"),    QStringLiteral("brak")};
    const auto expectAsValues = [&keys](const THelpIndex& list, const char* when) {
        for (const QString& key : keys)
            EXPECT_EQ(list.Topic(key), list.Values(key)) << when << ": " << key.toStdString();
    };
    expectAsValues(index, "first");
    EXPECT_EQ(index.Topic(QStringLiteral("x/y")), QStringLiteral("b.htm"));

    THelpIndex copy;
    copy.AssignIndex(index);
    expectAsValues(copy, "copy");
    THelpIndex sortedCopy;
    sortedCopy.SetSorted(true);
    sortedCopy.AssignIndex(index);
    expectAsValues(sortedCopy, "sorted copy");

    // A change after a look-up is seen by the list changed, not by its copy.
    index.Insert(0, QStringLiteral("x/Y=nowy.htm"));
    // The insert moved 1=a.htm from place 0 to 1, so this deletes it, and x/Y=nowy.htm now stands
    // ahead of X/Y=b.htm.
    index.Delete(1);
    expectAsValues(index, "changed");
    EXPECT_EQ(index.Topic(QStringLiteral("X/Y")), QStringLiteral("nowy.htm"));
    EXPECT_EQ(index.Topic(QStringLiteral("1")), QString());
    EXPECT_EQ(copy.Topic(QStringLiteral("X/Y")), QStringLiteral("b.htm"));

    index.SetCaseSensitive(true);
    expectAsValues(index, "case-sensitive");
    // Now the exact spelling counts, so the search passes nowy.htm and b.htm and finds the later
    // line.
    EXPECT_EQ(index.Topic(QStringLiteral("x/y")), QStringLiteral("c.htm"));
}
