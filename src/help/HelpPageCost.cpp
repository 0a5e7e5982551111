#include "help/HelpPageCost.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "foundation/ULoadBudget.h"

namespace {
// The rules of a style sheet, or of the style a page holds, each ending its selector with '{'.
qint64 styleRules(QByteArrayView Text)
{
    return Text.count('{');
}

// A crafted page's cost stops where a picture's does rather than wrap round.
constexpr qint64 kPastAnyBudget = LoadCost::PastAnyBudget;
constexpr auto& cappedProduct = LoadCost::CappedProduct;

// ---- Heights a page may be laid out to

// Pixels Number stands for in Unit, rounded up, an em taken as the viewer's type of 16
// pixels; a bare number is pixels, or ems where BareIsEm.
qint64 lengthPixels(qint64 Number, QByteArrayView Unit, bool BareIsEm)
{
    constexpr struct {
        const char* unit;
        qint64 times, per;
    } units[] = {{"px", 1, 1},  {"pt", 4, 3}, {"pc", 16, 1}, {"in", 96, 1},   {"cm", 38, 1},
                 {"mm", 4, 1},  {"em", 16, 1}, {"ex", 8, 1}, {"%", 16, 100}};
    qint64 times = Unit.isEmpty() && BareIsEm ? 16 : 1;
    qint64 per = 1;
    for (const auto& u : units)
        if (qstrnicmp(Unit.data(), Unit.size(), u.unit) == 0) {
            times = u.times;
            per = u.per;
        }
    const qint64 up = cappedProduct(Number, times, 1);
    return up >= kPastAnyBudget ? up : (up + per - 1) / per;
}

// Calls Take(Pixels) for each length in Value outside parentheses (no colour's numbers);
// Bare says whether a number without a unit counts, and as ems or pixels.
enum class BareNumber { Ignored, Pixels, Ems };
template <typename F>
void forEachLength(QByteArrayView Value, BareNumber Bare, F Take)
{
    int depth = 0;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        depth += c == '(' ? 1 : c == ')' && depth > 0 ? -1 : 0;
        const bool afterWord = i > 0 && (std::isalnum(static_cast<unsigned char>(Value[i - 1])) || Value[i - 1] == '#');
        if (depth > 0 || !std::isdigit(static_cast<unsigned char>(c)) || afterWord)
            continue;
        qint64 number = 0;
        for (; i < Value.size() && std::isdigit(static_cast<unsigned char>(Value[i])); ++i)
            number = std::min(number * 10 + (Value[i] - '0'), kPastAnyBudget);
        if (i < Value.size() && Value[i] == '.') {
            bool fraction = false;
            for (++i; i < Value.size() && std::isdigit(static_cast<unsigned char>(Value[i])); ++i)
                fraction = fraction || Value[i] != '0';
            number += fraction ? 1 : 0;
        }
        const qsizetype unit = i;
        while (i < Value.size() && (std::isalpha(static_cast<unsigned char>(Value[i])) || Value[i] == '%'))
            ++i;
        if (unit < i || Bare != BareNumber::Ignored)
            Take(lengthPixels(number, Value.sliced(unit, i - unit), Bare == BareNumber::Ems));
        --i;
    }
}

// What lengths may make a page taller: Box the margins, paddings, borders and heights, and
// Line the tallest line a type size or line height makes.
struct TPageHeights {
    qint64 Box = 0;
    qint64 Line = 0;
};

// Calls Box(Name, Pixels) for each length of a box the declarations (name: value; ...) set,
// and Line(Pixels) for each line height they make.
template <typename B, typename L>
void forEachHeight(QByteArrayView Declarations, B Box, L Line)
{
    qsizetype at = 0;
    while (at < Declarations.size()) {
        qsizetype end = Declarations.indexOf(';', at);
        end = end < 0 ? Declarations.size() : end;
        const QByteArrayView declaration = Declarations.sliced(at, end - at);
        at = end + 1;
        const qsizetype colon = declaration.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = declaration.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = declaration.sliced(colon + 1);
        if (name == "font-size" || name == "font")
            forEachLength(value, name == "font" ? BareNumber::Ignored : BareNumber::Pixels,
                          [&](qint64 Px) { Line(cappedProduct(Px, 6, 1) / 5); });
        else if (name == "line-height")
            forEachLength(value, BareNumber::Ems, Line);
        else if (name.startsWith("margin") || name.startsWith("padding") || name.startsWith("border")
                 || name == "height" || name == "min-height")
            forEachLength(value, BareNumber::Pixels, [&](qint64 Px) { Box(name, Px); });
    }
}

qint64 cappedSum(qint64 A, qint64 B) { return std::min(A + B, kPastAnyBudget); }

// What the rules of a style sheet may give each tag: the largest of each length they set.
TPageHeights sheetHeights(QByteArrayView Css)
{
    std::map<QByteArray, qint64> largest;
    TPageHeights heights;
    for (qsizetype open = Css.indexOf('{'); open >= 0; open = Css.indexOf('{', open + 1)) {
        qsizetype close = Css.indexOf('}', open);
        close = close < 0 ? Css.size() : close;
        forEachHeight(
            Css.sliced(open + 1, close - open - 1),
            [&](const QByteArray& Name, qint64 Px) { largest[Name] = std::max(largest[Name], Px); },
            [&](qint64 Px) { heights.Line = std::max(heights.Line, Px); });
        open = close;
    }
    for (const auto& [name, px] : largest)
        heights.Box = cappedSum(heights.Box, px);
    return heights;
}

// What the heights of a page cost: Box pixels in all, each standing above and below what
// it boxes, and a line Line tall for each of Lines.
qint64 heightCost(qint64 Box, qint64 Line, qint64 Lines)
{
    const qint64 taller = std::max<qint64>(Line - LoadCost::HelpLinePixels, 0);
    return cappedProduct(cappedSum(cappedProduct(Box, 2, 1), cappedProduct(taller, Lines, 1)), LoadCost::HelpPagePixel, 1);
}

// The end of the tag whose name ends before At (its '>', or the page's end), calling
// Take(Name, Value) for each of its attributes.
template <typename F>
qsizetype tagEnd(QByteArrayView Page, qsizetype At, F Take)
{
    auto space = [](char C) { return std::isspace(static_cast<unsigned char>(C)) != 0; };
    while (At < Page.size() && Page[At] != '>') {
        if (space(Page[At])) {
            ++At;
            continue;
        }
        const qsizetype name = At;
        while (At < Page.size() && !space(Page[At]) && Page[At] != '=' && Page[At] != '>')
            ++At;
        const QByteArrayView attribute(Page.constData() + name, At - name);
        while (At < Page.size() && space(Page[At]))
            ++At;
        if (At >= Page.size() || Page[At] != '=') {
            At += attribute.isEmpty() ? 1 : 0;
            continue;
        }
        for (++At; At < Page.size() && space(Page[At]);)
            ++At;
        qsizetype value = At;
        if (At < Page.size() && (Page[At] == '"' || Page[At] == '\'')) {
            value = At + 1;
            At = Page.indexOf(Page[At], value);
            At = At < 0 ? Page.size() : At;
            Take(attribute, QByteArrayView(Page.constData() + value, At - value));
            ++At;
            continue;
        }
        while (At < Page.size() && !space(Page[At]) && Page[At] != '>')
            ++At;
        Take(attribute, QByteArrayView(Page.constData() + value, At - value));
    }
    return std::min(At, Page.size());
}

}

qint64 StyleSheetCost(QByteArrayView Css, qint64 Tags, qint64 Lines)
{
    const TPageHeights heights = sheetHeights(Css);
    return cappedSum(cappedProduct(styleRules(Css), Tags, LoadCost::HelpStyleRuleTag),
                     heightCost(cappedProduct(heights.Box, Tags, 1), heights.Line, Lines));
}

qint64 ShownPageCost(QByteArrayView Page, qint64& Tags, qint64& Lines)
{
    auto named = [&Page](qsizetype At, const char* Name) {
        const qsizetype length = qsizetype(qstrlen(Name));
        return At + length <= Page.size() && qstrnicmp(Page.constData() + At, Name, length) == 0
            && (At + length == Page.size() || !std::isalnum(static_cast<unsigned char>(Page[At + length])));
    };
    // Tags a word goes on through: the viewer breaks the lines of a paragraph as one text.
    auto withinWord = [&named](qsizetype At) {
        for (const char* tag : {"a", "b", "i", "u", "s", "em", "strong", "span", "font", "sub", "sup", "small",
                                "big", "code", "tt", "strike", "nobr"})
            if (named(At, tag))
                return true;
        return false;
    };
    // Tags that begin a paragraph of the viewer's (a line break stays in one).
    auto paragraph = [&named](qsizetype At) {
        for (const char* tag : {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd",
                                "table", "tr", "td", "th", "thead", "tbody", "tfoot", "caption", "pre", "blockquote",
                                "hr", "center", "address", "body", "html"})
            if (named(At, tag))
                return true;
        return false;
    };
    qint64 cost = Page.size() * LoadCost::HelpPageByte;
    qint64 pictures = 0;
    auto endParagraph = [&] {
        cost = cappedSum(cost, cappedProduct(pictures, pictures, LoadCost::HelpPicturePair));
        pictures = 0;
    };
    qint64 items = 0;
    int tables = 0;
    qint64 words = 0;
    qint64 letters = 0;
    auto endWord = [&] {
        if (letters == 0)
            return;
        cost = cappedSum(cost, cappedProduct(letters, letters, 1) / LoadCost::HelpWordLetterPairs);
        ++words;
        letters = 0;
    };
    TPageHeights own;
    std::vector<QByteArrayView> styles;
    Tags = 0;
    Lines = 0;
    for (qsizetype i = 0; i < Page.size(); ++i) {
        const bool closing = i + 1 < Page.size() && Page[i] == '<' && Page[i + 1] == '/';
        const qsizetype name = i + (closing ? 2 : 1);
        if (Page[i] != '<' || name >= Page.size() || !std::isalpha(static_cast<unsigned char>(Page[name]))) {
            if (std::isspace(static_cast<unsigned char>(Page[i])))
                endWord();
            else
                ++letters;
            continue;
        }
        if (!withinWord(name))
            endWord();
        if (paragraph(name))
            endParagraph();
        if (closing) {
            if (named(name, "table"))
                tables = std::max(tables - 1, 0);
            i = tagEnd(Page, name, [](QByteArrayView, QByteArrayView) {});
            continue;
        }
        ++Tags;
        if (named(name, "table"))
            cost = cappedSum(cost, LoadCost::HelpPageTag << std::min(tables++, 40));
        else
            cost = cappedSum(cost, LoadCost::HelpPageTag);
        if (named(name, "li"))
            ++items;
        else if (named(name, "img"))
            ++pictures;
        i = tagEnd(Page, name, [&own](QByteArrayView Attribute, QByteArrayView Value) {
            auto is = [&Attribute](const char* Name) { return qstrnicmp(Attribute.data(), Attribute.size(), Name) == 0; };
            if (is("style"))
                forEachHeight(
                    Value, [&own](const QByteArray&, qint64 Px) { own.Box = cappedSum(own.Box, Px); },
                    [&own](qint64 Px) { own.Line = std::max(own.Line, Px); });
            else if (is("height") || is("border") || is("cellpadding") || is("cellspacing") || is("size")
                     || is("vspace"))
                forEachLength(Value, BareNumber::Pixels, [&own](qint64 Px) { own.Box = cappedSum(own.Box, Px); });
        });
        if (named(name, "style") && i < Page.size()) {
            // Its rules are text to the page's scan, but no words.
            qsizetype end = i + 1;
            while ((end = Page.indexOf("</", end)) >= 0 && !named(end + 2, "style"))
                end += 2;
            end = end < 0 ? Page.size() : end;
            styles.push_back(QByteArrayView(Page.constData() + i + 1, end - i - 1));
            i = end - 1;
        }
        if (cost >= kPastAnyBudget)
            return kPastAnyBudget;
    }
    endWord();
    endParagraph();
    Lines = cappedSum(words, Tags);
    TPageHeights ruled;
    for (const QByteArrayView style : styles) {
        const TPageHeights heights = sheetHeights(style);
        ruled.Box = cappedSum(ruled.Box, heights.Box);
        ruled.Line = std::max(ruled.Line, heights.Line);
    }
    const qint64 box = cappedSum(own.Box, cappedProduct(ruled.Box, Tags, 1));
    cost = cappedSum(cost, heightCost(box, std::max(own.Line, ruled.Line), Lines));
    return cappedSum(cappedSum(cost, cappedProduct(items, items, LoadCost::HelpListItemPair)),
                     cappedProduct(styleRules(Page), Tags, LoadCost::HelpStyleRuleTag));
}

