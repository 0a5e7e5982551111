/*
 * Turns a tree of tag objects into HTML text. GetHTML walks the roots, and each Render appends its
 * element to one shared string, going down into its children through RenderChildren. Attributes
 * travel the same path: RenderAttributes writes their text and also puts a pointer to each in a
 * list passed through the whole walk. Tag lists hold their tags by shared pointer and keep a
 * separate count on each tag, raised on Add and lowered on Clear. The Make functions build small
 * ready subtrees for callers to hang into the tree.
 */
#include "foundation/UQORHTMLGenerator.h"

#include <typeinfo>

namespace {
constexpr QChar NL = u'\n';

// A value in double quotes cannot end its attribute early.
QString attributeValue(const QString& value)
{
    QString out = value;
    // Ampersands are left alone, so an entity already present in the value survives.
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

QString attributeText(QLatin1String name, const QString& value)
{
    return name + QLatin1String("=\"") + attributeValue(value) + u'"';
}

// The fixed pieces of an element: open [attributes] afterOpen [children] close.
struct Shape {
    QLatin1String open;
    // When false, attributes the tag holds are neither written nor put in attrList.
    bool attributes;
    QLatin1String afterOpen;
    bool children;
    QLatin1String close;
};

// Attributes are rendered before children, so attrList ends up in document order, a parent's
// attributes ahead of those of its descendants.
void renderShape(const TQORHTMLTag& tag, const Shape& shape, TQORHTMLAttributeRefs& attrList, QString& text)
{
    text += shape.open;
    if (shape.attributes)
        tag.RenderAttributes(attrList, text);
    text += shape.afterOpen;
    if (shape.children)
        tag.RenderChildren(attrList, text);
    text += shape.close;
}
}

QString HTMLIntegerAttributeText(THTMLIntegerName name, qint32 value)
{
    const QString decimal = QString::number(value);
    switch (name) {
    case THTMLIntegerName::FontColor:
    case THTMLIntegerName::BgColor: {
        // Short values are padded on the left to six digits: 255 becomes FF, then 0000FF, and is
        // written as #0000FF.
        const QString hex = QString::number(quint32(value), 16).toUpper().rightJustified(6, u'0');
        return attributeText(QLatin1String(name == THTMLIntegerName::FontColor ? "color" : "bgcolor"),
                             u'#' + hex);
    }
    case THTMLIntegerName::Border: return attributeText(QLatin1String("border"), decimal);
    case THTMLIntegerName::CellSpacing: return attributeText(QLatin1String("cellspacing"), decimal);
    case THTMLIntegerName::CellPadding: return attributeText(QLatin1String("cellpadding"), decimal);
    case THTMLIntegerName::Width: return attributeText(QLatin1String("width"), decimal);
    // Shares the attribute name with Width and differs by the percent sign: 50 gives "50%" here
    // and "50" there.
    case THTMLIntegerName::WidthProc: return attributeText(QLatin1String("width"), decimal + u'%');
    case THTMLIntegerName::Height: return attributeText(QLatin1String("height"), decimal);
    case THTMLIntegerName::ColSpan: return attributeText(QLatin1String("colspan"), decimal);
    }
    // A name without a case above yields an empty text.
    return {};
}

QString HTMLStringAttributeText(THTMLStringName name, const QString& value)
{
    switch (name) {
    case THTMLStringName::Equiv: return attributeText(QLatin1String("http-equiv"), value);
    case THTMLStringName::HRef: return attributeText(QLatin1String("href"), value);
    case THTMLStringName::Source: return attributeText(QLatin1String("src"), value);
    case THTMLStringName::Align: return attributeText(QLatin1String("align"), value);
    case THTMLStringName::VAlign: return attributeText(QLatin1String("valign"), value);
    }
    return {};
}

bool TQORHTMLIntegerAttribute::IsEqual(const TQORHTMLAttribute& other) const
{
    // The exact classes must match first, which makes the cast valid; attributes of two different
    // classes are unequal even when their Value is the same.
    return typeid(*this) == typeid(other) && static_cast<const TQORHTMLIntegerAttribute&>(other).Value == Value;
}

bool TQORHTMLStringAttribute::IsEqual(const TQORHTMLAttribute& other) const
{
    return typeid(*this) == typeid(other) && static_cast<const TQORHTMLStringAttribute&>(other).Value == Value;
}

bool THTMLContent::IsEqual(const TQORHTMLAttribute& other) const
{
    if (typeid(*this) != typeid(other))
        return false;
    const auto& o = static_cast<const THTMLContent&>(other);
    return o.Type == Type && o.Parameter == Parameter;
}

QString THTMLContent::GetText() const
{
    // Type "text/html" with Parameter "charset=utf-8" gives the value "text/html; charset=utf-8".
    // The separator is written even when Parameter is empty.
    return attributeText(QLatin1String("content"), Type + QLatin1String("; ") + Parameter);
}

// The list owns the attribute; the returned pointer is a plain reference that dangles once the
// list is cleared. RenderAttributes uses items unchecked, so null must not get in;
// TQORHTMLTag::AddAttribute filters it out.
TQORHTMLAttribute* TQORHTMLAttributeList::Add(std::unique_ptr<TQORHTMLAttribute> attribute)
{
    m_items.push_back(std::move(attribute));
    return m_items.back().get();
}

void TQORHTMLAttributeList::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
}

void TQORHTMLTagList::Add(std::shared_ptr<TQORHTMLTag> tag)
{
    // Skipping null here lets RenderChildren call every item without a check.
    if (!tag)
        return;
    // Must come before the move below, which leaves tag empty. A tag added twice is counted twice.
    tag->SetRefCount(tag->RefCount() + 1);
    m_items.push_back(std::move(tag));
}

void TQORHTMLTagList::Clear()
{
    while (!m_items.empty()) {
        // The local pointer keeps the tag alive after it leaves the list, so its count can still
        // be lowered. If this was the last owner, the tag is destroyed at the end of the pass.
        const std::shared_ptr<TQORHTMLTag> tag = std::move(m_items.back());
        m_items.pop_back();
        tag->SetRefCount(tag->RefCount() > 0 ? tag->RefCount() - 1 : 0);
    }
}

TQORHTMLTag::TQORHTMLTag(TQORHTMLAttributes attributes)
{
    for (auto& attribute : attributes)
        AddAttribute(std::move(attribute));
}

TQORHTMLTag::~TQORHTMLTag()
{
    ClearTags();
    ClearAttributes();
}

// Returns null for a null attribute; otherwise the tag owns it and the result serves for further
// access.
TQORHTMLAttribute* TQORHTMLTag::AddAttribute(std::unique_ptr<TQORHTMLAttribute> attribute)
{
    return attribute ? m_attributes.Add(std::move(attribute)) : nullptr;
}

void TQORHTMLTag::AddTags(std::initializer_list<std::shared_ptr<TQORHTMLTag>> children)
{
    for (const auto& child : children)
        m_tags.Add(child);
}

// Children appear in the order they were added. The tree must not contain a cycle, since a tag
// reached from its own children would recurse without end.
void TQORHTMLTag::RenderChildren(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    for (int i = 0; i < m_tags.Count(); ++i)
        m_tags.Items(i)->Render(attrList, text);
}

void TQORHTMLTag::RenderAttributes(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    for (int i = 0; i < m_attributes.Count(); ++i) {
        const TQORHTMLAttribute* attribute = m_attributes.Items(i);
        // The blank comes before each attribute, so an opening piece such as "<table" needs none
        // at its end.
        text += u' ';
        text += attribute->GetText();
        // A bare pointer, valid only as long as the tag keeps the attribute.
        attrList.push_back(attribute);
    }
}

void THTMLhtml::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<html>"), false, QLatin1String("\n"), true, QLatin1String("\n</html>")},
                attrList, text);
}

void THTMLHead::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<head>"), false, QLatin1String("\n"), true, QLatin1String("\n</head>\n")},
                attrList, text);
}

void THTMLMeta::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    // An element without content or closing tag, so children added to it are not written.
    renderShape(*this, {QLatin1String("<meta "), true, QLatin1String(">"), false, QLatin1String("")}, attrList, text);
}

void THTMLBody::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<body"), true, QLatin1String(">\n"), true, QLatin1String("\n</body>\n")},
                attrList, text);
}

void THTMLTable::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<table"), true, QLatin1String(">\n"), true, QLatin1String("\n</table>\n")},
                attrList, text);
}

void THTMLTableRow::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<tr"), true, QLatin1String(">\n"), true, QLatin1String("\n</tr>\n")},
                attrList, text);
}

void THTMLTableCell::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    // Unlike a row or table, no line break is put before the closing tag.
    renderShape(*this, {QLatin1String("<td"), true, QLatin1String(">\n"), true, QLatin1String("</td>\n")},
                attrList, text);
}

void THTMLLink::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    // No line breaks around the content, because HTML would show them as blanks inside running
    // text.
    renderShape(*this, {QLatin1String("<a"), true, QLatin1String(">"), true, QLatin1String("</a>")}, attrList, text);
}

void THTMLImage::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<img"), true, QLatin1String(">"), false, QLatin1String("")}, attrList, text);
}

void THTMLBig::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<big>"), false, QLatin1String(""), true, QLatin1String("</big>")}, attrList,
                text);
}

void THTMLStrong::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    renderShape(*this, {QLatin1String("<strong>"), false, QLatin1String(""), true, QLatin1String("</strong>")},
                attrList, text);
}

void THTMLTitle::Render(TQORHTMLAttributeRefs&, QString& text) const
{
    // The title is kept raw and escaped here, so callers pass plain text; "A & B" comes out with
    // the ampersand as an entity.
    text += QLatin1String("<title>") + m_title.toHtmlEscaped() + QLatin1String("</title>");
}

THTMLText::THTMLText(const QString& text) : m_text(text)
{
    // Only a doubled less-than sign becomes entities; a single one stays, so the text may carry
    // its own tags.
    m_text.replace(QLatin1String("<<"), QLatin1String("&lt;&lt;"));
}

void THTMLText::Render(TQORHTMLAttributeRefs&, QString& text) const
{
    text += m_text;
}

void THTMLSpace::Render(TQORHTMLAttributeRefs&, QString& text) const
{
    // Non-breaking blanks are used because HTML collapses a run of ordinary ones. A count of zero
    // or less writes nothing.
    for (qint32 i = 0; i < m_count; ++i)
        text += QLatin1String("&nbsp;");
}

THTMLParagraph::THTMLParagraph(TQORHTMLAttributes attributes, QString tagName)
    : TQORHTMLTag(std::move(attributes)), m_tagName(std::move(tagName))
{
}

// The tag name is a run-time string, which Shape's Latin-1 pieces do not take, so the element is
// put together here in the same order.
void THTMLParagraph::Render(TQORHTMLAttributeRefs& attrList, QString& text) const
{
    text += NL;
    text += u'<' + m_tagName;
    RenderAttributes(attrList, text);
    text += u'>';
    RenderChildren(attrList, text);
    text += QLatin1String("</") + m_tagName + u'>' + NL;
}

// The caller gets back the pointer it passed and can go on filling the root until GetHTML is
// called.
std::shared_ptr<THTMLhtml> TQORHTMLGenerator::AddRoot(std::shared_ptr<THTMLhtml> html)
{
    m_roots.Add(html);
    return html;
}

QString TQORHTMLGenerator::GetHTML() const
{
    // Needed by the Render calls; the collected pointers are dropped when the function returns.
    TQORHTMLAttributeRefs attrList;
    QString text;
    for (int i = 0; i < m_roots.Count(); ++i)
        m_roots.Items(i)->Render(attrList, text);
    // Neighbouring elements each bring their own line break, as two paragraphs in a row do. One
    // pass halves such pairs: two breaks become one, four become two. It also affects breaks
    // inside the texts.
    text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    return text;
}

std::shared_ptr<THTMLImage> TQORHTMLGenerator::MakeImage(const QString& src, qint32 width, qint32 height)
{
    auto image = std::make_shared<THTMLImage>(HTMLAttrs(THTMLSource(src)));
    // A size of zero or less means not given: the attribute is left out and the browser falls back
    // on the image's own size.
    if (width > 0)
        image->AddAttribute(THTMLWidth(width));
    if (height > 0)
        image->AddAttribute(THTMLHeight(height));
    return image;
}

std::shared_ptr<THTMLLink> TQORHTMLGenerator::MakeLink(const QString& href, const QString& text)
{
    auto link = std::make_shared<THTMLLink>(HTMLAttrs(THTMLHRef(href)));
    link->AddTag(std::make_shared<THTMLText>(text));
    return link;
}

// Builds the children in the order of items: a number becomes that many non-breaking blanks, a
// string becomes a THTMLText, and a tag is shared, not copied. A null tag is skipped.
std::shared_ptr<THTMLParagraph> TQORHTMLGenerator::MakeParagraph(TQORHTMLAttributes attributes,
                                                                 const QString& tagName,
                                                                 const std::vector<THTMLItem>& items)
{
    auto paragraph = std::make_shared<THTMLParagraph>(std::move(attributes), tagName);
    for (const THTMLItem& item : items) {
        if (const auto* count = std::get_if<qint32>(&item))
            paragraph->AddTag(std::make_shared<THTMLSpace>(*count));
        else if (const auto* text = std::get_if<QString>(&item))
            paragraph->AddTag(std::make_shared<THTMLText>(*text));
        else if (const auto* tag = std::get_if<std::shared_ptr<TQORHTMLTag>>(&item); tag && *tag)
            paragraph->AddTag(*tag);
    }
    return paragraph;
}
