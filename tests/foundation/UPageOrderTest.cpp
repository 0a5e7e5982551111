/*
 * Checks the text that BuildPageOrder produces for printing pages onto sheets, by exact
 * comparison. A table feeds one parameterised test: its row gives pages per sheet, a flag sum and
 * a page range, and the call's output must equal the expected string. Plain tests then cover the
 * top of the int range and the helper that prefixes a rotation to page items.
 */
#include <gtest/gtest.h>

#include <climits>

#include "foundation/UPageOrder.h"

namespace {
struct PageOrderCase {
    int pagesPerSheet;
    int flags;
    int firstPage;
    int lastPage;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageOrderCase; otherwise a failing case is shown as raw bytes.
void PrintTo(const PageOrderCase& c, std::ostream* os)
{
    *os << "n=" << c.pagesPerSheet << " flags=" << c.flags << " pages " << c.firstPage << ".." << c.lastPage;
}

class PageOrder : public ::testing::TestWithParam<PageOrderCase> {};

TEST_P(PageOrder, BuildsPageSetText)
{
    const auto& c = GetParam();
    // The old content must be gone even when the result is empty, so the output starts non-empty.
    QString text = QStringLiteral("stale");
    BuildPageOrder(quint16(c.pagesPerSheet), quint8(c.flags), c.firstPage, text, c.lastPage);
    EXPECT_EQ(text, QString::fromUtf8(c.expected));
}

// Example of padding: six pages, two per sheet, both sides, are filled up to eight, so page 1
// pairs with the missing 8 as "[, 1]" and page 2 with the missing 7 as "[ 2,]". With two passes,
// "S " opens the second one.
INSTANTIATE_TEST_SUITE_P(Modes, PageOrder, ::testing::Values(
    // In order; the last sheet keeps its empty places.
    PageOrderCase{2, 1, 1, 5, "[1,2],[3,4],[5,]"},
    PageOrderCase{3, 1, 4, 8, "[4,5,6],[7,8,]"},
    PageOrderCase{1, 1, 1, 3, "[1],[2],[3]"},
    // Booklet on one side; sizes 4, 16 and 64 turn the inner half of the first sheet.
    PageOrderCase{2, 2, 1, 4, "[ 4, 1],[ 2, 3]"},
    PageOrderCase{2, 2, 1, 3, "[, 1],[ 2, 3]"},
    PageOrderCase{4, 2, 1, 8, "[ 7, 8,A=180 1,A=180 2],[ 3, 4, 5, 6]"},
    PageOrderCase{4, 2, 1, 5, "[, ,A=180 1,A=180 2],[ 3, 4, 5, ]"},
    PageOrderCase{8, 2, 1, 8, "[ 5, 6, 7, 8, 1, 2, 3, 4]"},
    // Booklet on both sides, padded to whole sheets.
    PageOrderCase{2, 4, 1, 8, "[ 8, 1],[ 2, 7],[ 6, 3],[ 4, 5]"},
    PageOrderCase{2, 4, 1, 6, "[, 1],[ 2,],[ 6, 3],[ 4, 5]"},
    PageOrderCase{4, 4, 1, 4, "[, , 1, 2],[ 3, 4,, ]"},
    // Two passes and descending order.
    PageOrderCase{1, 1 | 8, 1, 4, "[1],[3],S [2],[4]"},
    PageOrderCase{1, 1 | 16, 1, 4, "[1],[3],S [4],[2]"},
    PageOrderCase{1, 1 | 8 | 32, 1, 4, "[3],[1],S [4],[2]"},
    PageOrderCase{1, 1 | 32, 1, 4, "[4],[3],[2],[1]"},
    PageOrderCase{1, 1 | 16 | 32, 1, 5, "[5],[3],[1],S [2],[4]"},
    PageOrderCase{2, 4 | 8, 1, 8, "[ 8, 1],[ 6, 3],S [ 2, 7],[ 4, 5]"},
    // Refused sizes and missing mode.
    PageOrderCase{3, 2, 1, 8, "-1"},
    PageOrderCase{3, 4, 1, 8, "-1"},
    PageOrderCase{256, 2, 1, 8, "-1"},
    PageOrderCase{1, 2, 1, 8, "-2"},
    PageOrderCase{1, 4, 1, 8, "-2"},
    PageOrderCase{0, 1, 1, 8, "-1"},
    PageOrderCase{0, 2, 1, 8, "-1"},
    PageOrderCase{0, 0, 1, 8, "-1"},
    PageOrderCase{2, 0, 1, 8, ""},
    PageOrderCase{2, 8 | 32, 1, 8, ""},
    // No pages at all: no sheets, and a booklet does not fail on the missing halves.
    PageOrderCase{2, 1, 5, 4, ""},
    PageOrderCase{4, 2, 5, 4, ""},
    PageOrderCase{4, 4, 5, 4, ""}));

TEST(PageOrder, RangeAtTheTopOfIntDoesNotOverflow)
{
    // Counting past the last page in int would overflow here. Two pages on a sheet of four still
    // leave two empty places.
    QString text;
    BuildPageOrder(4, 1, INT_MAX - 1, text, INT_MAX);
    EXPECT_EQ(text, QStringLiteral("[2147483646,2147483647,,]"));
    BuildPageOrder(2, 2, INT_MAX - 1, text, INT_MAX);
    EXPECT_EQ(text, QStringLiteral("[ 2147483647, 2147483646]"));
}

TEST(PageOrder, AddPageAngleMarksEveryItem)
{
    // Items are split at commas and their own leading blank is not doubled: " 1" and "7" both get
    // one space after the angle. An empty last item is marked too.
    EXPECT_EQ(AddPageAngle(180, QStringLiteral(" 1, 2")), QStringLiteral("A=180 1,A=180 2"));
    EXPECT_EQ(AddPageAngle(90, QStringLiteral("7")), QStringLiteral("A=90 7"));
    EXPECT_EQ(AddPageAngle(180, QStringLiteral(" 3, ")), QStringLiteral("A=180 3,A=180 "));
}
}
