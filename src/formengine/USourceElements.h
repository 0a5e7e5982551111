#pragma once
#include <QChar>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/TStringList.h"

class TAliases;

// Colours as the definitions store them: 0x00BBGGRR, with a few special values.
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor ColorRGB(int r, int g, int b)
{
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// [HELPINDEX] topic lines, full symbol=page.
class THelpIndex : public TStringList {
public:
    // The page of the first line named FullSymbol, as Values finds it. Every field a
    // document makes asks, so the names are looked up, not walked.
    QString Topic(const QString& FullSymbol) const;
    // Other's lines; the look-up made for them is shared, not made again.
    void AssignIndex(const THelpIndex& Other);

protected:
    void Changing() override;

private:
    using TLookup = QHash<QString, int>;
    const TLookup& lookup() const;
    QString lookupKey(const QString& Name) const;
    mutable std::shared_ptr<const TLookup> m_lookup;
    mutable bool m_lookupCaseSensitive = false;
};
// Raw [KOREKTY] lines, the "[KOREKTA_" lines included.
class TCorrectList : public TStringList {};

// What the parser needs of an element only while it reads the definition.
struct TParseData {
    int Indent = 0;
    TColor CombColor = clBlack;
    int Typ = 0;
    bool IsEllipse = false;
    int PictureKind = 0;
    int DateParts = 0;     // bit 1 year, 2 month, 4 day
    int YearLength = 0;
    int Presentation = 0;
    QString Division;
};

// The block of attributes that AssignTo moves to another element when the
// parser turns an element into another class. Everything is zero or empty here;
// the element's constructor gives the colours their start values.
struct TSourceAttributes {
    TSourceAttributes() = default;
    TSourceAttributes(TSourceAttributes&&) = default;
    TSourceAttributes& operator=(TSourceAttributes&&) = default;

    std::uint8_t DataType = 0;        // 0 text, 1 amount, 2 number, 3 integer, 4 date, 7 switch
    QString Symbol;
    int X1 = 0, Y1 = 0;
    int X2 = 0, Y2 = 0;
    QString ElementID;
    int OrigX1 = 0, OrigY1 = 0;
    int OrigX2 = 0, OrigY2 = 0;
    int Page = 0;
    int FontWeight = 0;
    int LineWidth = 0;
    TColor Color = 0;
    TColor FillColor = 0;
    TColor FontColor = 0;
    std::uint8_t FillType = 0;
    std::uint8_t PenStyle = 0;        // 0 solid, 2 dashed, 5 no pen
    QString Caption;
    std::uint8_t Alignment = 0;       // 0 left, 1 right, 2 centre
    int Angle = 0;
    int FromField = 0, ToField = 0;
    int Italic = 0;
    QString FontName;
    int Charset = 0;
    std::uint8_t IsDescription = 0;
    QString NumberText;
    QString SubSymbol;
    int PositionNumber = 0;
    int SwitchNumber = 0;
    int IndentLeft = 0, IndentRight = 0;
    std::uint8_t Exclusive = 0;
    QString DateLayout;
    QString DateFormat;
    QChar DateSeparator;
    QString TimeFormat, TimeLayout;
    QChar TimeSeparator;
    QString CellMask;                 // one char per position: 1 cell, 0 dropped, blank separator
    QString Section;
    QString SymbolList;
    QString VariantNumber;
    int VariantType = 0;
    std::uint8_t Decimals = 0;        // 10: no fixed number of decimals
    std::uint8_t Truncate = 0;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    std::uint8_t CurrencyFormat = 0;
    std::uint8_t NegCurrFormat = 0;
    double RoundUnit = 0.0;
    int MaxLines = 0;
    int MaxChars = 0;
    std::uint8_t DigitsOnly = 0;      // TYLKOCYFRY: a text of digits alone (a KRS number)
    int CombLineWidth = 0;
    std::uint8_t EvenSpacing = 0;
    bool EvenSpacingGiven = false;    // CZYROWNO was present, whatever its value
    std::uint8_t Hidden = 0;
    std::uint8_t ReadOnly = 0;
    std::uint8_t NoTabStop = 0;
    std::uint8_t ShowZero = 0;
    std::uint8_t ShowZeroInteger = 0;
    QList<TColor> Colors;
    std::uint8_t LayerNumber = 0;     // 0 none, 1 background, 2 data, 3 drawing
    QString LayerName;
    QString Author;
    QString FormSymbol;
    QString Title, ShortTitle, ShortTitle2;
    int Build = 0;
    QString Test;
    QString FormNumber;
    QString Folder;
    std::unique_ptr<THelpIndex> HelpIndex;
    QString HelpFileName, HelpIndexPage, HelpDefaultTab;
    std::uint8_t Background = 0;
    std::uint8_t IsMark = 0;
    QVariant MarkValue;
    QString MarkSymbol, MarkSubSymbol;
    std::uint8_t HasMarkSymbol = 0;
};

enum class TSourceKind : std::uint8_t {
    Data, Colors, Sheet, Background, Line, Rectangle, Ellipse, Text, Field, CheckBox, Picture
};

// Release of a definition picture by name: the program-wide picture manager
// counts uses. Set once at start; without it nothing is released.
using TReleasePictureProc = std::function<void(const QString& Name)>;
void SetReleasePictureProc(TReleasePictureProc Proc);

// One element of a parsed definition. The class alone tells the kind; Kind()
// answers it without a cast.
class TSourceElement : public TObject, public TSourceAttributes {
public:
    ~TSourceElement() override;
    TSourceElement(const TSourceElement&) = delete;
    TSourceElement& operator=(const TSourceElement&) = delete;

    TSourceKind Kind() const { return m_kind; }
    template <class T> bool Is() const { return m_kind == T::kKind; }

    // Moves the attribute block into Dest; the source's block is left cleared.
    virtual void AssignTo(TSourceElement& Dest);
    void ClearData();
    // Puts the corners in order: X1 <= X2, Y1 <= Y2.
    virtual void Normalize();

    void SetP1(int X, int Y);
    void SetP1(const QPoint& P) { SetP1(P.x(), P.y()); }
    void SetP2(int X, int Y);
    void SetP2(const QPoint& P) { SetP2(P.x(), P.y()); }
    void SetWidth(int W);
    void SetHeight(int H);
    int GetWidth() const;
    int GetHeight() const;
    // A comb field: CZYROWNO counts as soon as it is given, whatever its value.
    bool HasEvenSpacing() const { return EvenSpacing != 0 || EvenSpacingGiven; }
    void SetSymbol(const QString& Value) { Symbol = Value; }
    void SetDataType(std::uint8_t Value) { DataType = Value; }

    // Outside the moved block.
    QString PictureName;
    std::unique_ptr<TAliases> Aliases;
    std::unique_ptr<TCorrectList> Corrections;
    QStringList HintFields;           // full symbols of the fields Caption describes
    QString Paragraph;
    QString HintGroup;
    std::uint8_t StrikeEmpty = 0;
    std::unique_ptr<TParseData> ParseData;
    // Its place in the list that holds it; -1 outside a list.
    int Index = -1;

protected:
    explicit TSourceElement(TSourceKind kind);

private:
    const TSourceKind m_kind;
};

// The element as T when it is of that class, else nullptr.
template <class T> T* SourceAs(TSourceElement* E)
{
    return E && E->Is<T>() ? static_cast<T*>(E) : nullptr;
}
template <class T> const T* SourceAs(const TSourceElement* E)
{
    return E && E->Is<T>() ? static_cast<const T*>(E) : nullptr;
}

template <TSourceKind K> class TSourceElementOf : public TSourceElement {
public:
    static constexpr TSourceKind kKind = K;
    TSourceElementOf() : TSourceElement(K) {}
};

// The parser's element factory gives each kind its start values.
class TSourceData final : public TSourceElementOf<TSourceKind::Data> {};             // the document element
class TSourceColors final : public TSourceElementOf<TSourceKind::Colors> {};         // [KOLORY]
class TSourceSheet final : public TSourceElementOf<TSourceKind::Sheet> {};           // [KARTKA]
class TSourceBackground final : public TSourceElementOf<TSourceKind::Background> {}; // [OBSZAR]
class TSourceLine final : public TSourceElementOf<TSourceKind::Line> {};
class TSourceRectangle final : public TSourceElementOf<TSourceKind::Rectangle> {};
class TSourceEllipse final : public TSourceElementOf<TSourceKind::Ellipse> {};
class TSourceText final : public TSourceElementOf<TSourceKind::Text> {};             // [NAPIS]
class TSourceField final : public TSourceElementOf<TSourceKind::Field> {};           // [POLE]
class TSourceCheckBox final : public TSourceElementOf<TSourceKind::CheckBox> {};     // [PRZELACZNIK]
class TSourcePicture final : public TSourceElementOf<TSourceKind::Picture> {};       // [RYSUNEK]

// The elements of a definition, in layer order, with an index by Symbol.
// The list does not own its elements: FreeElements frees them.
class TSourceElementList {
public:
    TSourceElementList();
    ~TSourceElementList();            // frees ParseData and the index, not the elements
    TSourceElementList(const TSourceElementList&) = delete;
    TSourceElementList& operator=(const TSourceElementList&) = delete;

    // -1 for nullptr; else the index of the appended element.
    int AddElement(TSourceElement* E);
    // As AddElement for each in turn, the index sorted once.
    void AddElements(const QList<TSourceElement*>& Elements);
    TSourceElement* GetElement(int I) const;
    TSourceElement* operator[](int I) const { return GetElement(I); }
    int Count() const { return int(m_items.size()); }
    int MaxPage() const { return m_maxPage; }
    // Sorted by Symbol ignoring case, duplicates kept; objects are the elements.
    const TStringList& SymbolIndex() const { return m_symbols; }

    void Clear();
    void FreeParseData();
    void FreeElements();

    QList<TSourceElement*>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TSourceElement*>::const_iterator end() const { return m_items.cend(); }

private:
    QList<TSourceElement*> m_items;
    TStringList m_symbols;
    int m_maxPage = 0;
};

// A parsed definition: its elements, which it owns. Once made it is read-only and
// shared by every document made from it; what a document changes of its elements
// the document keeps itself.
struct TFieldBuildPlan;

class TFormDefinition {
public:
    TFormDefinition() = default;
    ~TFormDefinition();
    TFormDefinition(const TFormDefinition&) = delete;
    TFormDefinition& operator=(const TFormDefinition&) = delete;

    // Only while the definition is being made.
    TSourceElementList& Elements() { return m_elements; }
    const TSourceElementList& Elements() const { return m_elements; }
    // Whether E is one of its elements.
    bool Holds(const TSourceElement* E) const;

    // What every document builds the same from the definition, kept by the first
    // document that builds it (see UFieldBuilder).
    TFieldBuildPlan* BuildPlan() const { return m_buildPlan.get(); }
    void SetBuildPlan(std::shared_ptr<TFieldBuildPlan> Plan) const { m_buildPlan = std::move(Plan); }

private:
    TSourceElementList m_elements;
    mutable std::shared_ptr<TFieldBuildPlan> m_buildPlan;
};
using TFormDefinitionPtr = std::shared_ptr<const TFormDefinition>;
