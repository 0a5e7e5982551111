/*
 * Draws the texts of a form: fixed labels, and field values with cell masks, margins, error frames
 * and strikes. Paint copies the caption into FText, a working text that the field label may change
 * before the base class draws it. DoDrawText settles the smoothing level, the final text and the
 * colours, and DrawTextStep then sends each pass to rotated, cell or ordinary output. A new
 * caption or font also clears the layout cache, while the other setters just ask for a repaint.
 */
#include "formview/UFormulLabels.h"

#include <QPainter>

#include <algorithm>

#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"

namespace {
constexpr TColor clBtnHighlight = TColor(0x80000014);
constexpr TColor clBtnShadow = TColor(0x80000010);
constexpr TColor clGrayText = TColor(0x80000011);

// The two-point QRect constructor keeps the corners as given, so right() and bottom() return the
// edges themselves. For Edges(0, 0, 10, 5) right() is 10 but width() is 11, so sizes must be taken
// with Extent.
QRect Edges(int Left, int Top, int Right, int Bottom)
{
    return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

// Takes the distance either way round, because rotated output uses rectangles whose bottom lies
// above their top.
int Extent(int A, int B)
{
    return std::abs(B - A);
}
} // namespace

// ---- TLabelForFormulLabel ----------------------------------------------------

TLabelForFormulLabel::TLabelForFormulLabel() = default;

// In C++ the remainder keeps the sign of the dividend, hence the added 360: -90 becomes 270, and
// -360 is caught first and becomes 0. Above the range 450 becomes 90 and 720 becomes 360, while
// 360 itself stays as it is.
int TLabelForFormulLabel::NormalizedEscapement(int Value)
{
    // Raised or lowered by whole turns: negative angles into 0 .. 359, angles
    // above 360 into 1 .. 360.
    if (Value < 0)
        return Value % 360 == 0 ? 0 : Value % 360 + 360;
    if (Value > 360)
        return Value % 360 == 0 ? 360 : Value % 360;
    return Value;
}

void TLabelForFormulLabel::SetEscapement(int Value)
{
    if (Value == FEscapement)
        return;
    FEscapement = NormalizedEscapement(Value);
    Invalidate();
}

void TLabelForFormulLabel::SetTextStyle(TTextStyle Value)
{
    if (Value == FTextStyle)
        return;
    FTextStyle = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    // The cache holds a layout of the old text, so it must go before the next paint.
    ResetLayout();
    FCaption = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetFont(const TLabelFont& Value)
{
    if (Value == FFont)
        return;
    ResetLayout();
    FFont = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    Invalidate();
}

void TLabelForFormulLabel::SetShowAccelChar(bool Value)
{
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    Invalidate();
}

// The edges lie in the parent's coordinates, unlike the rectangle in Paint, which starts at 0, 0.
QRect TLabelForFormulLabel::GetClientRect() const
{
    return Edges(Left(), Top(), Left() + Width(), Top() + Height());
}

void TLabelForFormulLabel::ResetLayout()
{
    FCache.Clear();
}

// The colour is not part of the result, so callers set it on the canvas. The weight here is just
// bold or normal; FFontWeight is applied later by SetFontWeightEscapement.
TLogFont TLabelForFormulLabel::LogFont() const
{
    TLogFont font;
    font.Height = FFont.Height;
    font.FaceName = FFont.Name;
    font.Weight = FFont.Style & fsBold ? 700 : 400;
    font.Italic = FFont.Style & fsItalic;
    font.Underline = FFont.Style & fsUnderline;
    font.StrikeOut = FFont.Style & fsStrikeOut;
    return font;
}

unsigned TLabelForFormulLabel::AlignmentFlags() const
{
    switch (FAlignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

void TLabelForFormulLabel::Paint(QPainter& Painter)
{
    // Clipping is off so that text may reach past the label's bounds.
    Painter.setClipping(false);
    // Taken afresh at each paint, because the field label masks and clears FText in place; reusing
    // it would apply a mask twice.
    FText = FCaption;
    const QRect r = Edges(0, 0, Width(), Height());
    if (!FTransparent)
        Painter.fillRect(QRect(0, 0, Width(), Height()), ColorToQColor(FColor));
    Painter.setBrush(Qt::NoBrush);
    // Level -1 means not yet decided; DoDrawText replaces it.
    DoDrawText(Painter, r, (FWordWrap ? DT_WORDBREAK : 0) | AlignmentFlags(), -1);
}

void TLabelForFormulLabel::DoDrawText(QPainter& Painter, QRect R, unsigned Flags, int AALevel)
{
    if (Extent(R.left(), R.right()) <= 2 || Extent(R.top(), R.bottom()) <= 2)
        return;
    int level = AALevel;
    // The parent decides the smoothing when there is one; the program's parameter serves labels
    // without a parent.
    if (level < 0)
        level = FParent ? FParent->GetAALevel() : ApliParams()->GetParam(QStringLiteral("AALevel")).toInt();

    QString t = FText;
    if (FUpperCase)
        t = UpperCasePL(t);
    // An empty text becomes a single blank, and a lone "&" read as an accelerator sign gets one
    // after it, so there is always a character to lay out.
    if ((Flags & DT_CALCRECT) || t.isEmpty() || (FShowAccelChar && t == QLatin1String("&")))
        t += QLatin1Char(' ');
    // Without accelerator signs an "&" in the text must be drawn as it stands.
    if (!FShowAccelChar)
        Flags |= DT_NOPREFIX;

    TColor highlight = clBtnHighlight;
    TColor shadow = clBtnShadow;
    if (FTextStyle == tsRecessed)
        std::swap(highlight, shadow);
    // The relief passes come first, so the text in its own colour lies on top. A recessed text is
    // a raised one with the two relief colours exchanged.
    if (FTextStyle == tsRaised || FTextStyle == tsRecessed) {
        const bool rotated = FEscapement != 0;
        DrawTextStep(Painter, rotated ? R.translated(1, 1) : R, level, Flags, t, shadow);
        DrawTextStep(Painter, rotated ? R.translated(-1, -1) : R, level, Flags, t, highlight);
    }
    DrawTextStep(Painter, R, level, Flags, t, Enabled() ? FFont.Color : clGrayText);
}

void TLabelForFormulLabel::DrawTextStep(QPainter& Painter, QRect R, int Level, unsigned Flags, const QString& T,
                                        TColor Colour)
{
    TTextCanvas canvas(Painter);
    canvas.Font = LogFont();
    canvas.FontColor = ColorToQColor(Colour);
    // DrawRotated sets up a canvas of its own and picks the colour up from this member.
    FDrawColor = Colour;
    Painter.save();
    // The rotated path moves and turns the painter, so it must end in the restore that matches the
    // save above.
    if (FEscapement != 0) {
        DrawRotated(Painter, R, Level, Flags, T, FEscapement);
        Painter.restore();
        return;
    }
    SetFontWeightEscapement(canvas.Font, FFontWeight, -1);
    bool multiLine = FDefLineCount > 1;
    // Evenly spaced elements put their characters into MaxChars cells; margins, squeezing and
    // wrapping are passed on only for ordinary text.
    if (FElement && FElement->HasEvenSpacing())
        DrawTextInCells(canvas, T, R, FElement->MaxChars, Flags);
    else
        DrawFormulText(canvas, T, R, FCache, Level, FRightMargin, FLeftMargin, FSqueeze, FAutoAdjust, FWrapLines,
                       multiLine, Flags);
    Painter.restore();
}

// First moves the origin or the rectangle to the corner where the text begins, then draws either
// through DrawFormulText or as one plain line. The caller saves and restores the painter.
void TLabelForFormulLabel::DrawRotated(QPainter& Painter, QRect R, int Level, unsigned Flags, const QString& T,
                                       int Angle)
{
    const int w = Extent(R.left(), R.right());
    const int h = Extent(R.top(), R.bottom());
    switch (Angle) {
    case 90:
        // Turned about its lower left corner: the text runs up the label's height.
        R = Edges(0, h, h, h - w);
        break;
    case 180:
        // Half a turn makes the text run leftwards, so it has to start from the lower right
        // corner.
        Painter.translate(R.right(), R.bottom());
        break;
    case 270:
        // The text runs down the label's height from the top right corner.
        Painter.translate(R.right(), R.top());
        // Width and height change places, since the text's length now lies along the label's
        // height.
        R = Edges(0, 0, h, w);
        break;
    default:
        break;
    }
    TTextCanvas canvas(Painter);
    canvas.Font = LogFont();
    canvas.FontColor = ColorToQColor(FDrawColor);
    // Font escapement counts in tenths of a degree, so 90 is passed as 900.
    SetFontWeightEscapement(canvas.Font, FFontWeight, Angle * 10);
    Painter.setClipping(false);
    if (FAutoAdjust) {
        bool multiLine = FDefLineCount > 1;
        DrawFormulText(canvas, T, R, FCache, Level, FLeftMargin, FLeftMargin, FSqueeze, FAutoAdjust, FWrapLines,
                       multiLine, Flags);
        return;
    }
    // Plain output from the corner, unclipped.
    QFont font = canvas.QtFont();
    font.setStyleStrategy(Level >= 1 ? QFont::PreferAntialias : QFont::NoAntialias);
    Painter.setFont(font);
    Painter.setPen(canvas.FontColor);
    Painter.setRenderHint(QPainter::TextAntialiasing, Level >= 1);
    // The move must come before the turn, so that the text turns about its own starting corner.
    Painter.translate(R.left(), R.top());
    // QPainter turns clockwise for positive angles, while the escapement runs counter-clockwise,
    // hence the minus sign.
    Painter.rotate(-Angle);
    // drawText places the baseline; going down by the ascent puts the top of the text at the
    // corner. Flags has no effect on this path.
    Painter.drawText(QPointF(0, canvas.Metrics().ascent()), T);
}

// ---- TLabelForFormulFieldLabel -----------------------------------------------

void TLabelForFormulFieldLabel::SetStrikeLineWidth(int Value)
{
    // A width of 0 switches strikes off altogether.
    FStrikeLineWidth = std::clamp(Value, 0, MaxItemExtent);
}

void TLabelForFormulFieldLabel::UpdateValue(const TFormulFieldList* Fields)
{
    if (!Fields)
        return;
    // A symbol that the list does not know leaves the caption unchanged.
    if (const TFormulField* f = Fields->FindField(FSymbol))
        SetCaption(f->GetShownText());
}

// Each mask character uses up one text character: code 1 lets it through, code 0 drops it, any
// other character replaces it. The mask is counted from the end that the alignment holds fast, and
// text beyond it is kept. With "12345" and a mask of code 1 followed by "-", left alignment gives
// "1-345" and right alignment "1234-".
QString TLabelForFormulFieldLabel::ApplyCellMask(const QString& Text, const QString& Mask, int MaxChars,
                                                 unsigned Flags)
{
    const auto pass = [](QChar M, QChar C, QString& Out) {
        if (M.unicode() == 1)
            Out += C;
        else if (M.unicode() != 0)
            Out += M;
    };
    QString result;
    if (Flags & DT_RIGHT) {
        qsizetype i = Text.size() - 1;
        qsizetype j = Mask.size() - 1;
        QString reversed;
        for (; i >= 0 && j >= 0; --i, --j)
            pass(Mask.at(j), Text.at(i), reversed);
        // The characters were collected from the end backwards and have to be turned round before
        // the untouched start is put in front.
        std::reverse(reversed.begin(), reversed.end());
        result = Text.left(i + 1) + reversed;
    } else {
        qsizetype i = 0;
        for (; i < Text.size() && i < Mask.size(); ++i)
            pass(Mask.at(i), Text.at(i), result);
        result += Text.mid(i);
    }
    // A result longer than the limit returns the text without its mask; a MaxChars of 0 sets no
    // limit.
    if (MaxChars > 0 && result.size() > MaxChars)
        return Text;
    return result;
}

// Compares the caption, not FText, so the answer stays the same after the drawing code has cleared
// FText. Case is ignored, and without a field it is false.
bool TLabelForFormulFieldLabel::CaptionIsCheckChar() const
{
    return FField && Caption().size() == 1 && UpperCasePL(Caption()) == UpperCasePL(QString(FField->CheckChar()));
}

void TLabelForFormulFieldLabel::DoDrawText(QPainter& Painter, QRect R, unsigned Flags, int AALevel)
{
    const TSourceElement* d = Element();
    const int maxChars = d ? d->MaxChars : 0;
    // The cells of a comb amount group its digits: a thousands blank would stand as an empty cell.
    if (d && d->HasEvenSpacing() && maxChars > 0 && (d->DataType == 1 || d->DataType == 2))
        FText.remove(u' ');
    // A mask is counted from the left or the right end, so centred text goes without one.
    if (d && !d->CellMask.isEmpty() && !(Flags & DT_CENTER))
        FText = ApplyCellMask(FText, d->CellMask, maxChars, Flags);

    // Margins apply to elements without a character limit, and to turned texts that exceed theirs.
    if (maxChars == 0 || (FText.size() > maxChars && Escapement() != 0)) {
        switch (Escapement()) {
        case 0:
            R.setLeft(R.left() + LeftMargin());
            R.setRight(R.right() - RightMargin());
            break;
        case 90:
            R.setTop(R.top() - LeftMargin());
            R.setBottom(R.bottom() + RightMargin());
            break;
        case 180:
            R.setLeft(R.left() - LeftMargin());
            R.setRight(R.right() + RightMargin());
            break;
        case 270:
            R.setTop(R.top() + LeftMargin());
            R.setBottom(R.bottom() - RightMargin());
            break;
        default:
            break;
        }
    }

    // Only the working text is emptied. Caption keeps the mark, which the strike test further down
    // still needs.
    if (FField && (FField->StrikeOut() == 3 || FField->StrikeOut() == 4) && CaptionIsCheckChar())
        FText.clear();   // the mark is drawn as a figure

    // Replaces only an undecided level; one given by the caller stands.
    if (!FormulFieldTextAntiAlias && AALevel == -1)
        AALevel = 0;
    TLabelForFormulLabel::DoDrawText(Painter, R, Flags, AALevel);

    // A value its field cannot read (a text kept as written) is framed on screen, where it
    // is mended; the paper shows the data as they are.
    // Kinds 5 to 8 are the calculation's findings, which the message panel shows.
    const std::uint8_t error = FField ? FField->ErrorKind() : std::uint8_t(ekNone);
    if (error != ekNone && (error < 5 || error > 8) && Parent() && Parent()->IsScreenPage()) {
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Painter.setPen(QPen(QColor(255, 0, 0), 2));
        Painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the frame inside
        // the label: for Width 50 it covers 0 to 50.
        Painter.drawRect(QRect(1, 1, Width() - 2, Height() - 2));
        Painter.restore();
    }

    if (!FField || FStrikeLineWidth == 0)
        return;
    bool strike = false;
    // Mode 1 strikes regardless of the value, 2 an empty one, 3 the check character, 4 either of
    // these two. Other modes draw no strike.
    switch (FField->StrikeOut()) {
    case 1:
        strike = true;
        break;
    case 2:
        strike = Caption().isEmpty();
        break;
    case 3:
        strike = CaptionIsCheckChar();
        break;
    case 4:
        strike = Caption().isEmpty() || CaptionIsCheckChar();
        break;
    default:
        break;
    }
    if (strike)
        DrawStrike(Painter);
}

void TLabelForFormulFieldLabel::DrawStrike(QPainter& Painter)
{
    if (!FField || FStrikeLineWidth == 0)
        return;
    const int w = FStrikeLineWidth;
    const int top = w / 2;
    // Half the pen is kept free at both ends, and an odd width takes one pixel more here. Height
    // 20 with a width of 3 gives top 1 and bottom 18.
    const int bottom = Height() - w / 2 - w % 2;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(ColorToQColor(Font().Color), w, Qt::SolidLine, Qt::FlatCap));
    // Shifts the points from pixel corners to pixel centres.
    const QPointF half(0.5, 0.5);
    const auto line = [&](int X1, int Y1, int X2, int Y2) {
        Painter.drawLine(QPointF(X1, Y1) + half, QPointF(X2, Y2) + half);
    };
    // Type 1 draws a cross, 2 a single diagonal falling to the right, 3 a level line at half
    // height. Other types leave the value unstruck even when the mode asks for a strike.
    switch (FField->StrikeOutType()) {
    case 1:
        line(0, top, Width(), bottom);
        line(Width(), top, 0, bottom);
        break;
    case 2:
        line(0, top, Width(), bottom);
        break;
    case 3:
        line(0, Height() / 2, Width(), Height() / 2);
        break;
    default:
        break;
    }
    Painter.restore();
}
