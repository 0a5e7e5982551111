#pragma once
#include <QString>
#include <QtGlobal>

#include <concepts>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

// A page as a tree of element objects, rendered by plain concatenation. Elements are
// shared by reference: each tag list that holds an element adds one to its RefCount,
// and an element lives while anything holds it. Attributes belong to one element.

class TQORHTMLAttribute;
class TQORHTMLTag;

// The attributes an element has written, in order; it only points at them.
using TQORHTMLAttributeRefs = std::vector<const TQORHTMLAttribute*>;

class TQORHTMLAttribute {
public:
    virtual ~TQORHTMLAttribute() = default;
    virtual bool IsEqual(const TQORHTMLAttribute& other) const = 0;
    // name="value"
    virtual QString GetText() const = 0;
    virtual bool IsColor() const { return false; }

protected:
    TQORHTMLAttribute() = default;
    TQORHTMLAttribute(const TQORHTMLAttribute&) = default;
    TQORHTMLAttribute& operator=(const TQORHTMLAttribute&) = default;
};

using TQORHTMLAttributes = std::vector<std::unique_ptr<TQORHTMLAttribute>>;

// HTMLAttrs(THTMLBorder(1), THTMLAlign(u"right"_s)): the attributes for an element.
template <typename... A>
TQORHTMLAttributes HTMLAttrs(A&&... attributes)
{
    TQORHTMLAttributes list;
    list.reserve(sizeof...(A));
    (list.push_back(std::make_unique<std::decay_t<A>>(std::forward<A>(attributes))), ...);
    return list;
}

class TQORHTMLIntegerAttribute : public TQORHTMLAttribute {
public:
    explicit TQORHTMLIntegerAttribute(qint32 value) : Value(value) {}
    bool IsEqual(const TQORHTMLAttribute& other) const override;
    qint32 Value;
};

class TQORHTMLStringAttribute : public TQORHTMLAttribute {
public:
    explicit TQORHTMLStringAttribute(QString value) : Value(std::move(value)) {}
    bool IsEqual(const TQORHTMLAttribute& other) const override;
    QString Value;
};

enum class THTMLIntegerName { FontColor, BgColor, Border, CellSpacing, CellPadding, Width, WidthProc, Height, ColSpan };
enum class THTMLStringName { Equiv, HRef, Source, Align, VAlign };

QString HTMLIntegerAttributeText(THTMLIntegerName name, qint32 value);
QString HTMLStringAttributeText(THTMLStringName name, const QString& value);

// One class per HTML attribute name; the class decides the name and how the value is written.
template <THTMLIntegerName Name>
class THTMLIntegerAttribute final : public TQORHTMLIntegerAttribute {
public:
    using TQORHTMLIntegerAttribute::TQORHTMLIntegerAttribute;
    QString GetText() const override { return HTMLIntegerAttributeText(Name, Value); }
    bool IsColor() const override { return Name == THTMLIntegerName::FontColor || Name == THTMLIntegerName::BgColor; }
};

template <THTMLStringName Name>
class THTMLStringAttribute final : public TQORHTMLStringAttribute {
public:
    using TQORHTMLStringAttribute::TQORHTMLStringAttribute;
    QString GetText() const override { return HTMLStringAttributeText(Name, Value); }
};

// Colours take the value in red-green-blue order: 0xF0F0F0 writes "#F0F0F0".
using THTMLFontColor = THTMLIntegerAttribute<THTMLIntegerName::FontColor>;
using THTMLBgColor = THTMLIntegerAttribute<THTMLIntegerName::BgColor>;
using THTMLBorder = THTMLIntegerAttribute<THTMLIntegerName::Border>;
using THTMLCellSpacing = THTMLIntegerAttribute<THTMLIntegerName::CellSpacing>;
using THTMLCellPadding = THTMLIntegerAttribute<THTMLIntegerName::CellPadding>;
using THTMLWidth = THTMLIntegerAttribute<THTMLIntegerName::Width>;
using THTMLWidthProc = THTMLIntegerAttribute<THTMLIntegerName::WidthProc>;
using THTMLHeight = THTMLIntegerAttribute<THTMLIntegerName::Height>;
using THTMLColSpan = THTMLIntegerAttribute<THTMLIntegerName::ColSpan>;

using THTMLEquiv = THTMLStringAttribute<THTMLStringName::Equiv>;
using THTMLHRef = THTMLStringAttribute<THTMLStringName::HRef>;
using THTMLSource = THTMLStringAttribute<THTMLStringName::Source>;
using THTMLAlign = THTMLStringAttribute<THTMLStringName::Align>;
using THTMLVAlign = THTMLStringAttribute<THTMLStringName::VAlign>;

// content="type; parameter"
class THTMLContent final : public TQORHTMLAttribute {
public:
    THTMLContent(QString type, QString parameter) : Type(std::move(type)), Parameter(std::move(parameter)) {}
    bool IsEqual(const TQORHTMLAttribute& other) const override;
    QString GetText() const override;
    QString Type;
    QString Parameter;
};

// Owns its attributes; Clear destroys them last to first.
class TQORHTMLAttributeList {
public:
    TQORHTMLAttributeList() = default;
    TQORHTMLAttributeList(const TQORHTMLAttributeList&) = delete;
    TQORHTMLAttributeList& operator=(const TQORHTMLAttributeList&) = delete;
    ~TQORHTMLAttributeList() { Clear(); }

    TQORHTMLAttribute* Add(std::unique_ptr<TQORHTMLAttribute> attribute);
    void Clear();
    int Count() const { return int(m_items.size()); }
    const TQORHTMLAttribute* Items(int index) const { return m_items.at(std::size_t(index)).get(); }

private:
    TQORHTMLAttributes m_items;
};

// Holds elements by reference: Add counts the element in, Clear (last to first)
// counts every element out again and lets go of it.
class TQORHTMLTagList {
public:
    TQORHTMLTagList() = default;
    TQORHTMLTagList(const TQORHTMLTagList&) = delete;
    TQORHTMLTagList& operator=(const TQORHTMLTagList&) = delete;
    ~TQORHTMLTagList() { Clear(); }

    void Add(std::shared_ptr<TQORHTMLTag> tag);
    void Clear();
    int Count() const { return int(m_items.size()); }
    const std::shared_ptr<TQORHTMLTag>& Items(int index) const { return m_items.at(std::size_t(index)); }

private:
    std::vector<std::shared_ptr<TQORHTMLTag>> m_items;
};

class TQORHTMLTag {
public:
    // CreateEmpty is the default argument.
    explicit TQORHTMLTag(TQORHTMLAttributes attributes = {});
    TQORHTMLTag(const TQORHTMLTag&) = delete;
    TQORHTMLTag& operator=(const TQORHTMLTag&) = delete;
    virtual ~TQORHTMLTag();

    TQORHTMLAttribute* AddAttribute(std::unique_ptr<TQORHTMLAttribute> attribute);
    template <std::derived_from<TQORHTMLAttribute> A>
    A* AddAttribute(A attribute)
    {
        return static_cast<A*>(AddAttribute(std::unique_ptr<TQORHTMLAttribute>(std::make_unique<A>(std::move(attribute)))));
    }

    template <typename T>
    std::shared_ptr<T> AddTag(std::shared_ptr<T> child)
    {
        m_tags.Add(child);
        return child;
    }
    void AddTags(std::initializer_list<std::shared_ptr<TQORHTMLTag>> children);
    void ClearTags() { m_tags.Clear(); }
    void ClearAttributes() { m_attributes.Clear(); }

    const TQORHTMLTagList& Tags() const { return m_tags; }
    const TQORHTMLAttributeList& Attributes() const { return m_attributes; }
    qint32 RefCount() const { return m_refCount; }
    void SetRefCount(qint32 count) { m_refCount = count; }

    // Appends the element's text; attributes written are appended to attrList.
    virtual void Render(TQORHTMLAttributeRefs& attrList, QString& text) const = 0;
    void RenderChildren(TQORHTMLAttributeRefs& attrList, QString& text) const;
    // One blank before each attribute.
    void RenderAttributes(TQORHTMLAttributeRefs& attrList, QString& text) const;

private:
    TQORHTMLTagList m_tags;
    TQORHTMLAttributeList m_attributes;
    qint32 m_refCount = 0;
};

#define ZEFO_HTML_ELEMENT(Name)                                                         \
    class Name final : public TQORHTMLTag {                                             \
    public:                                                                             \
        using TQORHTMLTag::TQORHTMLTag;                                                 \
        void Render(TQORHTMLAttributeRefs& attrList, QString& text) const override;    \
    };
ZEFO_HTML_ELEMENT(THTMLhtml)
ZEFO_HTML_ELEMENT(THTMLHead)
ZEFO_HTML_ELEMENT(THTMLMeta)
ZEFO_HTML_ELEMENT(THTMLBody)
ZEFO_HTML_ELEMENT(THTMLTable)
ZEFO_HTML_ELEMENT(THTMLTableRow)
ZEFO_HTML_ELEMENT(THTMLTableCell)
ZEFO_HTML_ELEMENT(THTMLLink)
ZEFO_HTML_ELEMENT(THTMLImage)
ZEFO_HTML_ELEMENT(THTMLBig)
ZEFO_HTML_ELEMENT(THTMLStrong)
#undef ZEFO_HTML_ELEMENT

// The title is plain text: it is written HTML-escaped.
class THTMLTitle final : public TQORHTMLTag {
public:
    explicit THTMLTitle(QString title) : m_title(std::move(title)) {}
    const QString& Title() const { return m_title; }
    void Render(TQORHTMLAttributeRefs& attrList, QString& text) const override;

private:
    QString m_title;
};

// Written as it stands, so it may carry markup on purpose; only "<<" becomes
// "&lt;&lt;" so that captions such as "<<Poprzednia" show as text.
class THTMLText final : public TQORHTMLTag {
public:
    explicit THTMLText(const QString& text);
    const QString& Text() const { return m_text; }
    void Render(TQORHTMLAttributeRefs& attrList, QString& text) const override;

private:
    QString m_text;
};

// Count non-breaking blanks.
class THTMLSpace final : public TQORHTMLTag {
public:
    explicit THTMLSpace(qint32 count) : m_count(count) {}
    qint32 Count() const { return m_count; }
    void Render(TQORHTMLAttributeRefs& attrList, QString& text) const override;

private:
    qint32 m_count;
};

// An element of any name: "p", "h1", "center" ...
class THTMLParagraph final : public TQORHTMLTag {
public:
    THTMLParagraph(TQORHTMLAttributes attributes, QString tagName);
    const QString& TagName() const { return m_tagName; }
    void Render(TQORHTMLAttributeRefs& attrList, QString& text) const override;

private:
    QString m_tagName;
};

// An item of MakeParagraph: a number of non-breaking blanks, a text or an element;
// an empty item or a null element is skipped.
using THTMLItem = std::variant<std::monostate, qint32, QString, std::shared_ptr<TQORHTMLTag>>;

class TQORHTMLGenerator {
public:
    TQORHTMLGenerator() = default;
    TQORHTMLGenerator(const TQORHTMLGenerator&) = delete;
    TQORHTMLGenerator& operator=(const TQORHTMLGenerator&) = delete;
    ~TQORHTMLGenerator() = default;

    std::shared_ptr<THTMLhtml> AddRoot(std::shared_ptr<THTMLhtml> html);

    // Every root in order; two line feeds in a row become one (a single pass, so three become two).
    QString GetHTML() const;

    // The Make operations attach their result nowhere.
    static std::shared_ptr<THTMLImage> MakeImage(const QString& src, qint32 width, qint32 height);
    static std::shared_ptr<THTMLLink> MakeLink(const QString& href, const QString& text);
    static std::shared_ptr<THTMLParagraph> MakeParagraph(TQORHTMLAttributes attributes, const QString& tagName,
                                                         const std::vector<THTMLItem>& items);

private:
    TQORHTMLTagList m_roots;
};
