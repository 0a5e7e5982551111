#include <gtest/gtest.h>

#include <QByteArray>

#include "foundation/ULoadCosts.h"
#include "help/HelpPageCost.h"

using namespace LoadCost;

namespace {
// Each byte of a page, as the viewer decodes and lays it out.
constexpr qint64 bytes(qint64 N) { return N * HelpPageByte; }
// Pixels of height a page's lengths may add.
constexpr qint64 pixels(qint64 N) { return N * HelpPagePixel; }
}

// Small pages, each showing one charge of the model beside what every page pays: its
// bytes, its tags and the lines its words and tags may make.
TEST(HelpPageCost, SmallPagesArePaidForWhatTheViewerBuildsOfThem)
{
    const QByteArray word(256, 'a');
    const struct {
        QByteArray page;
        qint64 tags, lines, beyondBytes;
    } cases[] = {
        {"", 0, 0, 0},
        {"x y", 0, 2, 0},
        // A '<' not opening a tag is a letter.
        {"a < b", 0, 3, 0},
        {"<p>x</p>", 1, 2, HelpPageTag},
        // A word goes on through the tags inside a line of text, not through a paragraph's.
        {"<b>a</b><i>b</i>", 2, 3, 2 * HelpPageTag},
        {"<p>a</p><p>b</p>", 2, 4, 2 * HelpPageTag},
        // The letters of a word in pairs.
        {"<p>" + word + "</p>", 1, 2, HelpPageTag + 256 * 256 / HelpWordLetterPairs},
        // A table inside another costs its tag twice over; a closed one leaves no depth.
        {"<table><table>x</table></table>", 2, 3, HelpPageTag + 2 * HelpPageTag},
        {"<table>x</table><table>y</table>", 2, 4, 2 * HelpPageTag},
        // The items of a list in pairs.
        {"<ul><li>a<li>b<li>c</ul>", 4, 7, 4 * HelpPageTag + 9 * HelpListItemPair},
        // The pictures of a paragraph in pairs; a line break keeps them in one, a paragraph
        // or a cell begins another.
        {"<img src=a><img src=b><br><img src=c>", 4, 4, 4 * HelpPageTag + 9 * HelpPicturePair},
        {"<p><img src=a><img src=b></p><img src=c>", 4, 4, 4 * HelpPageTag + 4 * HelpPicturePair + HelpPicturePair},
        {"<table><tr><td><img src=a><td><img src=b></table>", 6, 6, 6 * HelpPageTag + 2 * HelpPicturePair},
        // A box's lengths stand above and below what it boxes; attributes count as pixels.
        {"<p style=\"margin:10px\">x</p>", 1, 2, HelpPageTag + pixels(2 * 10)},
        {"<table border=3 cellpadding=2>x</table>", 1, 2, HelpPageTag + pixels(2 * 5)},
        // A colour's numbers are no lengths.
        {"<p style=\"border:1px solid rgb(10,20,30)\">x</p>", 1, 2, HelpPageTag + pixels(2 * 1)},
        // Type taller than a line costs the difference on every line: 30 px type is 36 px tall.
        {"<p style=\"font-size:30px\">x</p>", 1, 2, HelpPageTag + pixels((36 - HelpLinePixels) * 2)},
        // A page's own style: its rules are tried on every tag, its boxes stand on each, its
        // text makes no words.
        {"<style>p{padding:5px}</style><p>x</p>", 2, 3, 2 * HelpPageTag + pixels(2 * 5 * 2) + 1 * 2 * HelpStyleRuleTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        qint64 tags = -1, lines = -1;
        EXPECT_EQ(ShownPageCost(c.page, tags, lines), bytes(c.page.size()) + c.beyondBytes);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(lines, c.lines);
    }
}

// A page that would lay out without end is charged past any budget, never wrapped round.
TEST(HelpPageCost, APageBeyondAnyBudgetStopsThere)
{
    const QByteArray deep = QByteArray("<table>").repeated(100);
    const QByteArray high = "<p style=\"margin:99999999999999999999px\">x</p>";
    for (const QByteArray& page : {deep, high}) {
        qint64 tags = 0, lines = 0;
        EXPECT_EQ(ShownPageCost(page, tags, lines), PastAnyBudget);
    }
}

// A style sheet a page reads is paid for by the page's tags and lines.
TEST(HelpPageCost, AStyleSheetIsPaidForOnThePageThatReadsIt)
{
    const struct {
        const char* css;
        qint64 tags, lines, cost;
    } cases[] = {
        {"", 10, 20, 0},
        {"p{color:red}", 10, 20, 10 * HelpStyleRuleTag},
        {"p{color:red} b{color:blue}", 10, 20, 2 * 10 * HelpStyleRuleTag},
        // The largest of each length the rules set stands on every tag.
        {"p{margin:4px} b{margin:2px}", 10, 20, 2 * 10 * HelpStyleRuleTag + pixels(2 * 4 * 10)},
        // A bare line height is in ems of 16 pixels.
        {"p{line-height:3}", 10, 20, 10 * HelpStyleRuleTag + pixels((48 - HelpLinePixels) * 20)},
        {"p{line-height:3}", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(StyleSheetCost(QByteArrayView(c.css), c.tags, c.lines), c.cost);
    }
}
