#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formview/UAdvLine32.h"
#include "formview/UFormulLabels.h"

class TFormulData;
class TFormulFieldList;
class TScaler;
class TSourceElement;

// Empty fields are struck out only on printed pages (not in a page view on screen).
extern bool FormulStrikeoutNoScreen;

enum TShapeType : std::uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

// A rectangle, ellipse or rounded rectangle with a pen and a brush.
class TFormulShape : public TGraphicItem {
public:
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);   // held within 0 .. MaxItemExtent
    TPenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(TPenStyle Value);
    void SetBrushColor(TColor Value);
    void SetBrushStyle(TBrushStyle Value);

protected:
    void Paint(QPainter& Painter) override;

private:
    TShapeType FShape = stRectangle;
    TColor FPenColor = clBlack;
    int FPenWidth = 1;
    TPenStyle FPenStyle = psSolid;
    TColor FBrushColor = clWhite;
    TBrushStyle FBrushStyle = bsSolid;
};

// A picture of the definition stretched over its bounds.
class TFormulImage : public TGraphicItem {
public:
    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { FStretch = Value; }

protected:
    void Paint(QPainter& Painter) override;

private:
    QImage FPicture;
    bool FStretch = false;
};

// A frame of four bars (left, top, right, bottom) drawn above a page's elements.
class TFrameBox {
public:
    TFrameBox();

    const QRect& Rect() const { return FRect; }
    void SetRect(const QRect& R);   // R as edges, Right and Bottom outside
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);   // held within 0 .. MaxItemExtent
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // 0 left, 1 top, 2 right, 3 bottom.
    const TFormulShape& Bar(int Index) const { return *FBars.at(size_t(Index)); }
    void PaintTo(QPainter& Painter);

private:
    QRect FRect;
    TColor FColor = clBlack;
    int FWidth = 1;
    bool FVisible = false;
    std::array<std::unique_ptr<TFormulShape>, 4> FBars;
};

// What an element's pixels depend on once its page is laid out: two equal looks
// paint alike. Compared with the look the page was painted with, it tells which
// elements a change of values or highlights touched.
struct TElementLook {
    bool Shown = false;   // a visible control
    QRect Bounds;
    QString Text;
    TLabelFont Font;
    int Weight = 0;
    bool UpperCase = false;
    int StrikeWidth = 0;
    int Strike = 0;   // the field's strike mode and kind, and its mark character
    QRect Frame;      // the highlight frame shown, null without one
    int FramePen = 0;
    bool operator==(const TElementLook&) const = default;
};

// One definition element of a page at the page's scale. It has no control until its
// first UpdateControl, which re-reads the definition, the correction and the scaler.
class TFormulElement {
public:
    TFormulElement(TFormulData* Data, TScaler* Scaler, TFormulPanelHost* Panel, TSourceElement* Source);
    virtual ~TFormulElement();
    TFormulElement(const TFormulElement&) = delete;
    TFormulElement& operator=(const TFormulElement&) = delete;

    TFormulData* Data() const { return FData; }
    TScaler* Scaler() const { return FScaler; }
    TFormulPanelHost* Panel() const { return FPanel; }
    TSourceElement* Source() const { return FSource; }

    // The main control, nullptr before the first UpdateControl or for hidden fields.
    virtual TGraphicItem* Control() const { return nullptr; }
    // The control's bounds when there is one, else the fallback bounds (as edges).
    void GetBounds(QRect& R) const;
    // Pixels as edges; set only by hidden field elements.
    const QRect& FallbackBounds() const { return FFallbackBounds; }

    bool LayerVisible() const { return FLayerVisible; }
    void SetLayerVisible(bool Value) { FLayerVisible = Value; }
    void ApplyLayerVisibility() { SetVisible(FLayerVisible); }

    // Definition units as edges; an empty rectangle places by the definition corners.
    const QRect& Correction() const { return FCorrection; }
    void SetCorrection(const QRect& R) { FCorrection = R; }

    // 0 no frame, 1 a dashed frame, any other a solid one.
    std::uint8_t HighlightState() const { return FHighlightState; }
    void SetHighlightState(std::uint8_t State);
    // The frame shown now, or nullptr.
    TFormulShape* HighlightShape() const { return FHighlightShape; }

    // The element's name: Symbol, or Symbol "/" SubSymbol; empty without a Symbol.
    QString ElementName() const;

    virtual void UpdateHighlight() {}
    virtual void FreeControl() {}
    virtual void SetVisible(bool Value);
    virtual void UpdateControl() {}
    // Switch marks follow the state of their switch.
    virtual void UpdateFromFields(TFormulFieldList* Fields);

    // The controls at their places, the frame last.
    virtual void Paint(QPainter& Painter);

    virtual TElementLook Look() const;
    // Its look may change while the page stays laid out: values, switch marks,
    // highlight frames. Other elements change only with the layout.
    virtual bool Live() const;
    // The panel pixels the element may paint (its bounds and frame with what
    // text and pens may reach past them); null when it paints nothing.
    virtual QRect PaintExtent() const;

protected:
    // The bounds and the frame shown, grown by Margin; null when nothing shows.
    QRect ShownArea(int Margin) const;

    void SetHighlightShape(TFormulShape* Shape) { FHighlightShape = Shape; }
    void SetFallbackBounds(const QRect& R) { FFallbackBounds = R; }
    // The correction when not empty, else the definition corners (edges, as stored).
    QRect Corners() const;
    // Definition units to pixels with aspect, one axis; sizes held within the item limit.
    int UH(int Value) const;
    int UV(int Value) const;
    bool CanUpdate() const { return FSource && FScaler; }
    // Makes or frees the highlight frame over Bounds.
    void UpdateFrame(std::unique_ptr<TFormulShape>& Frame, const QRect& Bounds);

private:
    QRect FFallbackBounds;
    bool FLayerVisible = true;
    QRect FCorrection;
    std::uint8_t FHighlightState = 0;
    TScaler* FScaler;
    TFormulPanelHost* FPanel;
    TFormulData* FData;
    TFormulShape* FHighlightShape = nullptr;
    TSourceElement* FSource;
};

// Rectangles and background areas.
class TFormulRectangle : public TFormulElement {
public:
    using TFormulElement::TFormulElement;
    TGraphicItem* Control() const override { return FShape.get(); }
    TFormulShape* Shape() const { return FShape.get(); }
    void FreeControl() override;
    void UpdateControl() override;

protected:
    std::unique_ptr<TFormulShape> FShape;
};

class TFormulEllipse : public TFormulRectangle {
public:
    using TFormulRectangle::TFormulRectangle;
    void UpdateControl() override;
};

class TFormulLine : public TFormulElement {
public:
    using TFormulElement::TFormulElement;
    TGraphicItem* Control() const override { return FLine.get(); }
    TAdvLine* Line() const { return FLine.get(); }
    void FreeControl() override;
    void UpdateControl() override;

private:
    std::unique_ptr<TAdvLine> FLine;
};

// A fixed text of the form.
class TFormulLabel : public TFormulElement {
public:
    using TFormulElement::TFormulElement;
    TGraphicItem* Control() const override { return FLabel.get(); }
    TLabelForFormulLabel* Label() const { return FLabel.get(); }
    void FreeControl() override;
    void UpdateControl() override;
    TElementLook Look() const override;
    QRect PaintExtent() const override;

private:
    std::unique_ptr<TLabelForFormulLabel> FLabel;
};

// The value of a field, with the highlight frame the editor switches on.
class TFormulFieldLabel : public TFormulElement {
public:
    using TFormulElement::TFormulElement;
    TGraphicItem* Control() const override { return FLabel.get(); }
    TLabelForFormulFieldLabel* Label() const { return FLabel.get(); }
    // The label's font height, 0 without a label.
    int GetFontHeight() const;
    void UpdateHighlight() override;
    void FreeControl() override;
    void UpdateControl() override;
    void UpdateFromFields(TFormulFieldList* Fields) override;
    TElementLook Look() const override;
    bool Live() const override { return true; }
    QRect PaintExtent() const override;

private:
    std::unique_ptr<TLabelForFormulFieldLabel> FLabel;
    std::unique_ptr<TFormulShape> FFrame;
};

// A switch: its shape stays hidden (the box and marks are elements of their own);
// only its highlight frame shows.
class TFormulFieldCheckBox : public TFormulRectangle {
public:
    using TFormulRectangle::TFormulRectangle;
    void UpdateHighlight() override;
    void FreeControl() override;
    void SetVisible(bool Value) override;
    void UpdateControl() override;
    bool Live() const override { return true; }

private:
    std::unique_ptr<TFormulShape> FFrame;
};

// A picture from the program's picture manager; an unknown name gives an empty image.
class TFormulPicture : public TFormulElement {
public:
    using TFormulElement::TFormulElement;
    TGraphicItem* Control() const override { return FImage.get(); }
    TFormulImage* Image() const { return FImage.get(); }
    void FreeControl() override;
    void UpdateControl() override;

private:
    std::unique_ptr<TFormulImage> FImage;
};

// The drawing element for a definition element; nullptr for the document, colour
// and sheet elements.
std::unique_ptr<TFormulElement> CreateFormulElement(TFormulData* Data, TScaler* Scaler, TFormulPanelHost* Panel,
                                                    TSourceElement* Source);

// The elements of a page in definition order (which is painting order), owned, with
// an index by element name.
class TFormulElementList {
public:
    TFormulElementList();
    ~TFormulElementList();
    TFormulElementList(const TFormulElementList&) = delete;
    TFormulElementList& operator=(const TFormulElementList&) = delete;

    TFormulElement* Add(std::unique_ptr<TFormulElement> Element);
    // Frees every element, last first.
    void FreeAll();
    int Count() const { return int(FItems.size()); }
    TFormulElement* GetItem(int Index) const;
    // Ignores case; of two elements with one name the first.
    TFormulElement* FindByName(const QString& Name) const;
    // The topmost visible, not read-only element whose control holds P (panel pixels),
    // the control grown by DX and DY; FieldsOnly passes over elements without a Symbol.
    TFormulElement* FindAtPoint(const QPoint& P, int DX, bool FieldsOnly, int DY) const;
    void UpdateFromFieldsAll(TFormulFieldList* Fields);
    void UpdateControlsAll();
    void ApplyLayerVisibility();
    // Every element in order, so later ones lie above earlier ones.
    void PaintAll(QPainter& Painter);

private:
    void BuildIndex() const;

    std::vector<std::unique_ptr<TFormulElement>> FItems;
    mutable std::optional<QHash<QString, TFormulElement*>> FIndex;
};
