#pragma once
#include <QRect>
#include <QString>

#include <cstdint>

#include "formengine/UFormTextDraw.h"
#include "formview/UAdvLine32.h"

class TFormulField;
class TFormulFieldList;
class TSourceElement;

// What the items of a page ask of the page panel that holds them.
class TFormulPanelHost {
public:
    virtual ~TFormulPanelHost() = default;
    // The page's anti-aliasing level for its texts.
    virtual int GetAALevel() const = 0;
    // The page sits in a page view on screen (false for print and layout pages).
    virtual bool IsScreenPage() const = 0;
};

enum TTextStyle : std::uint8_t { tsNone, tsRaised, tsRecessed };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// Font style bits.
inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;

// The font a label is given: Height in pixels (> 0 cell height, < 0 character height).
struct TLabelFont {
    QString Name = QStringLiteral("Arial");
    int Height = 0;
    TColor Color = clBlack;
    std::uint8_t Style = 0;
    int Charset = 1;
    bool operator==(const TLabelFont&) const = default;
};

// A fixed text of a page, drawn at 0, 90, 180 or 270 degrees, fitted into its bounds
// by the page's text-drawing routines.
class TLabelForFormulLabel : public TGraphicItem {
public:
    TLabelForFormulLabel();

    // Without a host the application's smoothing level is used.
    void SetParent(TFormulPanelHost* Host) { FParent = Host; }
    TFormulPanelHost* Parent() const { return FParent; }

    int Escapement() const { return FEscapement; }
    // Negative angles are raised into 0 .. 359, angles above 360 lowered into 1 .. 360.
    void SetEscapement(int Value);
    static int NormalizedEscapement(int Value);
    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle Value);
    int FontWeight() const { return FFontWeight; }
    void SetFontWeight(int Value) { FFontWeight = Value; }
    bool Squeeze() const { return FSqueeze; }
    void SetSqueeze(bool Value) { FSqueeze = Value; }
    bool AutoAdjust() const { return FAutoAdjust; }
    void SetAutoAdjust(bool Value) { FAutoAdjust = Value; }
    int DefLineCount() const { return FDefLineCount; }
    void SetDefLineCount(int Value) { FDefLineCount = Value; }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value) { FLeftMargin = Value; }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value) { FRightMargin = Value; }
    bool UpperCase() const { return FUpperCase; }
    void SetUpperCase(bool Value) { FUpperCase = Value; }
    bool WrapLines() const { return FWrapLines; }
    void SetWrapLines(bool Value) { FWrapLines = Value; }

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    const TLabelFont& Font() const { return FFont; }
    void SetFont(const TLabelFont& Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);

    // The definition element shown (not owned).
    const TSourceElement* Element() const { return FElement; }
    void SetElement(const TSourceElement* Value) { FElement = Value; }

    // (Left, Top, Left + Width, Top + Height).
    QRect GetClientRect() const;
    // Forgets the fitted font, rectangle and pitch.
    void ResetLayout();

    // The label's font as the drawing routines take it.
    TLogFont LogFont() const;

protected:
    void Paint(QPainter& Painter) override;
    void BoundsChanged() override { ResetLayout(); }
    // R in the label's pixels as edges; AALevel -1 asks the page.
    virtual void DoDrawText(QPainter& Painter, QRect R, unsigned Flags, int AALevel);
    void DrawRotated(QPainter& Painter, QRect R, int Level, unsigned Flags, const QString& T, int Angle);
    unsigned AlignmentFlags() const;

    QString FText;   // the text being drawn

private:
    void DrawTextStep(QPainter& Painter, QRect R, int Level, unsigned Flags, const QString& T, TColor Colour);

    TColor FDrawColor = clBlack;   // colour of the drawing pass under way
    TFormulPanelHost* FParent = nullptr;
    int FEscapement = 0;
    TTextStyle FTextStyle = tsNone;
    int FFontWeight = 400;
    bool FSqueeze = false;
    bool FAutoAdjust = false;
    int FDefLineCount = 1;
    int FLeftMargin = 0;
    int FRightMargin = 0;
    bool FUpperCase = false;
    bool FWrapLines = false;
    QString FCaption;
    TLabelFont FFont;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clWhite;
    bool FTransparent = true;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    const TSourceElement* FElement = nullptr;
    TLabelMemValues FCache;
};

// The value of a field: formatted through the field's cell mask, one character per
// cell for comb fields, struck out when empty or drawn as a switch mark.
class TLabelForFormulFieldLabel : public TLabelForFormulLabel {
public:
    TLabelForFormulFieldLabel() = default;

    const QString& Symbol() const { return FSymbol; }
    void SetSymbol(const QString& Value) { FSymbol = Value; }
    const QString& SubSymbol() const { return FSubSymbol; }
    void SetSubSymbol(const QString& Value) { FSubSymbol = Value; }
    const QString& ExtSymbol() const { return FExtSymbol; }
    void SetExtSymbol(const QString& Value) { FExtSymbol = Value; }
    // The field shown (not owned; the page is rebuilt before its document frees it).
    TFormulField* Field() const { return FField; }
    void SetField(TFormulField* Value) { FField = Value; }
    // Pixels; 0 never strikes.
    int StrikeLineWidth() const { return FStrikeLineWidth; }
    void SetStrikeLineWidth(int Value);

    // Caption := the shown text of the field with the label's Symbol, when there is one.
    void UpdateValue(const TFormulFieldList* Fields);

    // Text through a cell mask: mask code 0 drops the character, 1 keeps it, any other
    // character replaces it. Right-aligned pairs from the ends. A result longer than
    // MaxChars gives Text unchanged.
    static QString ApplyCellMask(const QString& Text, const QString& Mask, int MaxChars, unsigned Flags);

protected:
    void DoDrawText(QPainter& Painter, QRect R, unsigned Flags, int AALevel) override;
    virtual void DrawStrike(QPainter& Painter);

private:
    bool CaptionIsCheckChar() const;

    QString FSymbol;
    QString FSubSymbol;
    QString FExtSymbol;
    TFormulField* FField = nullptr;
    int FStrikeLineWidth = 0;
};
