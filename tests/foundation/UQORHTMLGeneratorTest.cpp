/*
 * Builds small HTML trees from tag and attribute objects and compares the rendered text exactly.
 * Tags are shared between parents and append themselves to one string, while the attributes they
 * write are also collected in a list of references. The generator owns the root tags and joins
 * their text, reducing doubled line feeds on the way. The remaining tests cover escaping,
 * attribute equality and the moment a shared tag is destroyed.
 */
#include <gtest/gtest.h>

#include "foundation/UQORHTMLGenerator.h"

using namespace Qt::StringLiterals;

namespace {
// Renders one tag without a generator, so line feeds appear as the tag wrote them. The collected
// attribute references are dropped.
QString rendered(const TQORHTMLTag& tag)
{
    TQORHTMLAttributeRefs refs;
    QString text;
    tag.Render(refs, text);
    return text;
}

std::shared_ptr<THTMLTableCell> cell(TQORHTMLAttributes attributes, const QString& text)
{
    auto c = std::make_shared<THTMLTableCell>(std::move(attributes));
    c->AddTag(std::make_shared<THTMLText>(text));
    return c;
}

// Counts its own destruction; renders nothing.
struct Probe : TQORHTMLTag {
    // Points to a counter in the test, which has to outlive every probe.
    int* destroyed;
    explicit Probe(int* counter) : destroyed(counter) {}
    ~Probe() override { ++*destroyed; }
    void Render(TQORHTMLAttributeRefs&, QString&) const override {}
};
}

TEST(HTMLGenerator, PrintoutPageRendersExactly)
{
    TQORHTMLGenerator gen;
    // AddRoot and AddTag hand back the tag they were given, so the tree can be built downwards
    // from the results.
    auto html = gen.AddRoot(std::make_shared<THTMLhtml>());
    auto head = html->AddTag(std::make_shared<THTMLHead>());
    // Colours are written as six hex digits: 16777215 is FFFFFF, and 15790320 in the cells below
    // is F0F0F0.
    auto body = html->AddTag(std::make_shared<THTMLBody>(HTMLAttrs(THTMLBgColor(16777215))));
    head->AddTags({std::make_shared<THTMLMeta>(HTMLAttrs(THTMLEquiv(u"Content-Type"_s),
                                                         THTMLContent(u"text/html"_s, u"charset=windows-1250"_s))),
                   std::make_shared<THTMLText>(uR"(<link rel="stylesheet" href="QOR.CSS" type="text/css">)"_s),
                   std::make_shared<THTMLTitle>(u"Wydruk sumatora"_s)});
    auto big = body->AddTag(std::make_shared<THTMLBig>());
    // Paragraph text goes out as markup: the quotes and the <br> stay as they are.
    big->AddTag(gen.MakeParagraph({}, u"p"_s, {u"\"Dok\"<br>poz. 12"_s}));
    auto table = big->AddTag(std::make_shared<THTMLTable>(
        HTMLAttrs(THTMLBorder(1), THTMLCellSpacing(0), THTMLCellPadding(5))));
    auto row = table->AddTag(std::make_shared<THTMLTableRow>());
    row->AddTags({cell(HTMLAttrs(THTMLBgColor(15790320)), u"Lp."_s),
                  cell(HTMLAttrs(THTMLAlign(u"right"_s)), u"1 234,50"_s)});
    table->AddTag(std::make_shared<THTMLTableRow>())
        ->AddTag(cell(HTMLAttrs(THTMLBgColor(15790320), THTMLColSpan(3), THTMLAlign(u"right"_s)),
                      u"Suma: 1 234,50"_s));

    // Line feeds are part of the comparison. Neighbouring tags each bring their own, and the
    // generator reduces the pairs, so a change in either place shows up here.
    const QString expected = uR"(<html>
<head>
<meta  http-equiv="Content-Type" content="text/html; charset=windows-1250"><link rel="stylesheet" href="QOR.CSS" type="text/css"><title>Wydruk sumatora</title>
</head>
<body bgcolor="#FFFFFF">
<big>
<p>"Dok"<br>poz. 12</p>
<table border="1" cellspacing="0" cellpadding="5">
<tr>
<td bgcolor="#F0F0F0">
Lp.</td>
<td align="right">
1 234,50</td>
</tr>
<tr>
<td bgcolor="#F0F0F0" colspan="3" align="right">
Suma: 1 234,50</td>
</tr>
</table>
</big>
</body>
</html>)"_s;
    EXPECT_EQ(gen.GetHTML(), expected);
    EXPECT_EQ(gen.GetHTML(), expected);   // rendering changes nothing
}

TEST(HTMLGenerator, ElementsRenderByTheirShape)
{
    // THTMLText escapes only "<<" pairs, so single tags pass: "<<<" becomes "&lt;&lt;<". A title
    // escapes every special character shown. Image sizes of zero or less are left out. Attributes
    // keep their given order, even two widths, and a colour beyond six hex digits is padded but
    // never cut.
    const struct {
        std::shared_ptr<TQORHTMLTag> tag;
        QString text;
    } cases[] = {
        {std::make_shared<THTMLSpace>(3), u"&nbsp;&nbsp;&nbsp;"_s},
        {std::make_shared<THTMLSpace>(0), u""_s},
        {std::make_shared<THTMLSpace>(-2), u""_s},
        {std::make_shared<THTMLText>(u"a<<b"_s), u"a&lt;&lt;b"_s},
        {std::make_shared<THTMLText>(u"<<<"_s), u"&lt;&lt;<"_s},
        {std::make_shared<THTMLText>(u"<<Poprzednia & \"x\" <b>"_s), u"&lt;&lt;Poprzednia & \"x\" <b>"_s},
        {std::make_shared<THTMLMeta>(), u"<meta >"_s},
        {TQORHTMLGenerator::MakeImage(u"res://X"_s, 0, 0), u"<img src=\"res://X\">"_s},
        {TQORHTMLGenerator::MakeImage(u"a.png"_s, 160, 40), u"<img src=\"a.png\" width=\"160\" height=\"40\">"_s},
        {TQORHTMLGenerator::MakeImage(u"a.png"_s, -1, 40), u"<img src=\"a.png\" height=\"40\">"_s},
        {TQORHTMLGenerator::MakeLink(u"cmd://page?2"_s, u"2"_s), u"<a href=\"cmd://page?2\">2</a>"_s},
        {std::make_shared<THTMLBody>(HTMLAttrs(THTMLFontColor(0))), u"<body color=\"#000000\">\n\n</body>\n"_s},
        {std::make_shared<THTMLTableCell>(HTMLAttrs(THTMLVAlign(u"center"_s), THTMLWidthProc(60), THTMLHeight(7),
                                                    THTMLWidth(9), THTMLBgColor(0x1F0F0F0))),
         u"<td valign=\"center\" width=\"60%\" height=\"7\" width=\"9\" bgcolor=\"#1F0F0F0\">\n</td>\n"_s},
        {std::make_shared<THTMLTitle>(u"A & <B>"_s), u"<title>A &amp; &lt;B&gt;</title>"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rendered(*c.tag), c.text);
}

TEST(HTMLGenerator, ElementsWithoutAttributeOrChildSlotsWriteNone)
{
    // Attributes and children can be added to any of these tags, but one whose markup has no place
    // for them drops them silently when rendering.
    auto strong = std::make_shared<THTMLStrong>(HTMLAttrs(THTMLAlign(u"left"_s)));
    strong->AddTag(std::make_shared<THTMLText>(u"x"_s));
    EXPECT_EQ(rendered(*strong), u"<strong>x</strong>"_s);

    auto image = TQORHTMLGenerator::MakeImage(u"p.png"_s, 0, 0);
    image->AddTag(std::make_shared<THTMLText>(u"lost"_s));
    EXPECT_EQ(rendered(*image), u"<img src=\"p.png\">"_s);

    TQORHTMLAttributeRefs refs;
    QString text;
    // Two attributes of the same kind are both reported, in order, and the references are the
    // tag's own objects.
    auto meta = std::make_shared<THTMLMeta>(HTMLAttrs(THTMLEquiv(u"a"_s), THTMLEquiv(u"b"_s)));
    meta->Render(refs, text);
    // Stops the test here, because the next lines index into the list.
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0], meta->Attributes().Items(0));
    EXPECT_EQ(refs[1], meta->Attributes().Items(1));
}

TEST(HTMLGenerator, ParagraphItemsAndLineFeedReduction)
{
    TQORHTMLGenerator gen;
    // Without a root the result is empty.
    EXPECT_EQ(gen.GetHTML(), QString());

    auto strong = std::make_shared<THTMLStrong>();
    strong->AddTag(std::make_shared<THTMLText>(u"b"_s));
    // Items may be text, a number of hard spaces or a tag; an empty item and a null tag add
    // nothing.
    auto h1 = gen.MakeParagraph(HTMLAttrs(THTMLAlign(u"center"_s)), u"h1"_s,
                                {u"a"_s, qint32(2), THTMLItem{}, std::shared_ptr<TQORHTMLTag>(), strong});
    // Counts parents only: the local pointer to the same tag is not included.
    EXPECT_EQ(strong->RefCount(), 1);
    EXPECT_EQ(rendered(*h1), u"\n<h1 align=\"center\">a&nbsp;&nbsp;<strong>b</strong></h1>\n"_s);

    auto html = gen.AddRoot(std::make_shared<THTMLhtml>());
    html->AddTag(std::make_shared<THTMLText>(u"x\n\ny\n\n\nz"_s));
    // Each pair of line feeds becomes one in a single pass, so two give one and three give two.
    EXPECT_EQ(gen.GetHTML(), u"<html>\nx\ny\n\nz\n</html>"_s);
}

TEST(HTMLGenerator, AttributeValuesCannotLeaveTheirQuotes)
{
    // Only the quote is escaped; the & between query parameters stays, so the link text is
    // otherwise unchanged.
    EXPECT_EQ(THTMLHRef(u"http://x.pl/?a=1&b=\"2\""_s).GetText(), u"href=\"http://x.pl/?a=1&b=&quot;2&quot;\""_s);
    EXPECT_EQ(THTMLContent(u"text/html"_s, u"x\"y"_s).GetText(), u"content=\"text/html; x&quot;y\""_s);
}

TEST(HTMLGenerator, AttributeEqualityAndColour)
{
    EXPECT_TRUE(THTMLBorder(1).IsEqual(THTMLBorder(1)));
    EXPECT_FALSE(THTMLBorder(1).IsEqual(THTMLBorder(2)));
    // Equality needs the same attribute class as well as the same value, so a width of 1 differs
    // from a width of 1 percent. Text is compared with regard to case.
    EXPECT_FALSE(THTMLBorder(1).IsEqual(THTMLWidth(1)));
    EXPECT_FALSE(THTMLWidth(1).IsEqual(THTMLWidthProc(1)));
    EXPECT_TRUE(THTMLAlign(u"right"_s).IsEqual(THTMLAlign(u"right"_s)));
    EXPECT_FALSE(THTMLAlign(u"right"_s).IsEqual(THTMLAlign(u"Right"_s)));
    EXPECT_FALSE(THTMLAlign(u"right"_s).IsEqual(THTMLVAlign(u"right"_s)));
    EXPECT_TRUE(THTMLContent(u"a"_s, u"b"_s).IsEqual(THTMLContent(u"a"_s, u"b"_s)));
    EXPECT_FALSE(THTMLContent(u"a"_s, u"b"_s).IsEqual(THTMLContent(u"a"_s, u"c"_s)));
    // Being a colour depends on the attribute's class, not on its value: black is 0 and still
    // counts.
    EXPECT_TRUE(THTMLFontColor(0).IsColor());
    EXPECT_TRUE(THTMLBgColor(0).IsColor());
    EXPECT_FALSE(THTMLBorder(0).IsColor());
    EXPECT_FALSE(THTMLAlign(u"x"_s).IsColor());
}

TEST(HTMLGenerator, SharedChildLivesUntilItsLastParentLetsGo)
{
    int destroyed = 0;
    auto first = std::make_shared<THTMLBig>();
    auto second = std::make_shared<THTMLStrong>();
    {
        // The inner scope ends the local pointer, so afterwards only the two parents keep the
        // probe alive.
        auto child = std::make_shared<Probe>(&destroyed);
        first->AddTag(child);
        second->AddTag(child);
        EXPECT_EQ(child->RefCount(), 2);
    }
    first->ClearTags();
    EXPECT_EQ(destroyed, 0);
    // The first parent let go and the count fell from 2 to 1; resetting the second parent then
    // destroys the probe.
    EXPECT_EQ(second->Tags().Items(0)->RefCount(), 1);
    second.reset();
    EXPECT_EQ(destroyed, 1);

    // A generator releases its trees with it.
    {
        TQORHTMLGenerator gen;
        // No local pointer to the root is kept, so the generator is the only owner and its end
        // takes the whole tree with it.
        gen.AddRoot(std::make_shared<THTMLhtml>())->AddTag(std::make_shared<Probe>(&destroyed));
    }
    EXPECT_EQ(destroyed, 2);
}
