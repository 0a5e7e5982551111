/*
 * Builds page elements from in-memory definition elements and checks the controls that result, by
 * their stored properties and, where shape or colour matters, by pixels painted into an off-screen
 * image. A test defines a source, builds it, which also places its control, and then reads the
 * control or paints the whole list. After a change to a source's angle, to a correction or to the
 * host, UpdateControl runs again before the control is read. Values and fonts held by the document
 * reach the elements through UpdateFromFields or UpdateFromFieldsAll instead.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <memory>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/UFormulElements.h"

namespace {
// Stands in for the panel that owns the page. Screen is a plain public flag, so a test can turn
// the same page into a print page between two updates.
class PageHost : public TFormulPanelHost {
public:
    int GetAALevel() const override { return 0; }
    bool IsScreenPage() const override { return Screen; }
    bool Screen = true;
};

// A page at one pixel per definition unit, with the definition elements it shows.
class Page : public ::testing::Test {
protected:
    // The source is allocated on the heap and owned by Sources, so the returned reference stays
    // valid when later calls make the vector grow. Tests rely on this when they define several
    // sources before building the first.
    template <class S> S& Define(int X1, int Y1, int X2, int Y2)
    {
        auto e = std::make_unique<S>();
        e->X1 = X1;
        e->Y1 = Y1;
        e->X2 = X2;
        e->Y2 = Y2;
        S& ref = *e;
        Sources.push_back(std::move(e));
        return ref;
    }
    // The list takes the new element, and the returned pointer is just for looking at it.
    // UpdateControl runs here because the tests read bounds, fonts and pens straight afterwards. A
    // property of the source that the control must show has to be set before this call, or be
    // followed by another UpdateControl.
    TFormulElement* Build(TSourceElement& Source)
    {
        TFormulElement* e = Elements.Add(CreateFormulElement(&Data, &Scaler, &Host, &Source));
        e->UpdateControl();
        return e;
    }
    // The image starts white so that every dark pixel comes from an element. The painter is ended
    // before the return because an image must not be handed on while a painter is still active on
    // it.
    QImage Painted(int Width, int Height)
    {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Elements.PaintAll(painter);
        painter.end();
        return image;
    }

    TScaler Scaler{1, 1, 1, 1};
    PageHost Host;
    TFormulData Data;
    std::vector<std::unique_ptr<TSourceElement>> Sources;
    // Declared last and so destroyed first: the elements were given pointers to Data, Scaler, Host
    // and their sources, and those must still exist while the elements go. Keep this order when
    // adding members.
    TFormulElementList Elements;
};

// White has grey value 255 and black 0. The limit of 160 lets a partly covered edge pixel count as
// ink while a faint one does not.
bool IsInk(const QImage& Image, int X, int Y)
{
    return qGray(Image.pixel(X, Y)) < 160;
}
} // namespace

// Both lines span the same square and differ just in which end comes first. From the left end down
// to the right the flag is set; from the right end down to the left it is clear, while the bounds
// are still normalised to start at 100, 100.
TEST_F(Page, LineDirectionDecidesTheMirroredDiagonal)
{
    auto* down = static_cast<TFormulLine*>(Build(Define<TSourceLine>(100, 100, 300, 300)));
    auto* up = static_cast<TFormulLine*>(Build(Define<TSourceLine>(300, 100, 100, 300)));
    EXPECT_TRUE(down->Line()->Odbicie());
    EXPECT_FALSE(up->Line()->Odbicie());
    EXPECT_EQ(up->Line()->BoundsRect(), QRect(100, 100, 201, 201));   // one pixel added for a thin pen
}

// The pen is centred on the line: with width 3 at y = 50 the bounds start at 50 - 1 = 49 and cover
// rows 49 to 51. Along its length the line starts one pixel after the first corner, so 10 to 110
// becomes 11 with a length of 100.
TEST_F(Page, PenWidthWidensStraightLines)
{
    auto& h = Define<TSourceLine>(10, 50, 110, 50);
    h.LineWidth = 3;
    h.Color = clBlack;
    auto& v = Define<TSourceLine>(200, 10, 200, 90);
    v.LineWidth = 3;
    v.Color = clBlack;
    auto* horizontal = static_cast<TFormulLine*>(Build(h));
    auto* vertical = static_cast<TFormulLine*>(Build(v));
    EXPECT_EQ(horizontal->Line()->BoundsRect(), QRect(11, 49, 100, 3));
    EXPECT_EQ(vertical->Line()->BoundsRect(), QRect(199, 11, 3, 80));
    const QImage image = Painted(260, 120);
    EXPECT_TRUE(IsInk(image, 60, 49));
    EXPECT_TRUE(IsInk(image, 60, 51));
    // Row 53 leaves row 52 untested, so the check does not depend on how the edge is rounded.
    EXPECT_FALSE(IsInk(image, 60, 53));
    EXPECT_TRUE(IsInk(image, 200, 50));
}

TEST_F(Page, FrameBoxBars)
{
    // The far corner is exclusive here, so the box measures 100 by 50, although QRect itself would
    // report 101 by 51. The top and bottom bars take the full width, and the side bars fit between
    // them: 50 - 2 * 3 = 44 high, starting at 10 + 3 = 13. No pixel belongs to two bars.
    TFrameBox box;
    box.SetWidth(3);
    box.SetRect(QRect(QPoint(10, 10), QPoint(110, 60)));
    EXPECT_EQ(box.Bar(0).BoundsRect(), QRect(10, 13, 3, 44));
    EXPECT_EQ(box.Bar(1).BoundsRect(), QRect(10, 10, 100, 3));
    EXPECT_EQ(box.Bar(2).BoundsRect(), QRect(107, 13, 3, 44));
    EXPECT_EQ(box.Bar(3).BoundsRect(), QRect(10, 57, 100, 3));
    // A box thicker than it is tall keeps no negative side bars.
    box.SetWidth(40);
    // Between two bars of 40 there would be 50 - 80 = -30 pixels left, which is held at 0.
    EXPECT_EQ(box.Bar(0).Height(), 0);
}

TEST_F(Page, RectanglesAndEllipsesAreFilledShapes)
{
    auto& r = Define<TSourceRectangle>(10, 10, 50, 40);
    r.FillColor = clBlack;
    r.LineWidth = 1;
    auto& e = Define<TSourceEllipse>(100, 10, 160, 70);
    e.FillColor = clBlack;
    Build(r);
    auto* ellipse = static_cast<TFormulEllipse*>(Build(e));
    EXPECT_EQ(ellipse->Shape()->Shape(), stEllipse);
    const QImage image = Painted(200, 100);
    EXPECT_TRUE(IsInk(image, 30, 25));
    EXPECT_FALSE(IsInk(image, 55, 25));
    EXPECT_TRUE(IsInk(image, 130, 40));
    // The point is inside the bounding box but 28 pixels from the centre (130, 40) on both axes,
    // about 39.6 away, while the radius is 30. A shape drawn as a rectangle would fail here.
    EXPECT_FALSE(IsInk(image, 102, 12));   // outside the ellipse's curve
}

// With one line of text the font takes the full label height, 60 - 30 + 1 = 31. An angle of 45 is
// stored as the escapement but changes neither the bounds nor the font, so the update must not
// measure the label anew for it.
TEST_F(Page, TextLabelKeepsItsPlaceForOtherAngles)
{
    auto& t = Define<TSourceText>(20, 30, 220, 60);
    t.Caption = QStringLiteral("Dochód");
    auto* label = static_cast<TFormulLabel*>(Build(t));
    const QRect bounds = label->Label()->BoundsRect();
    const int fontHeight = label->Label()->Font().Height;
    EXPECT_EQ(bounds, QRect(20, 30, 201, 31));
    EXPECT_EQ(fontHeight, 31);
    t.Angle = 45;
    label->UpdateControl();
    EXPECT_EQ(label->Label()->BoundsRect(), bounds);
    EXPECT_EQ(label->Label()->Font().Height, fontHeight);
    EXPECT_EQ(label->Label()->Escapement(), 45);
}

// The height counts both end rows, 49 - 10 + 1 = 40, and is divided by the line count: 20 for two
// lines, 40 when the count is left unset. The label's own bounds do not include that extra row and
// are 39 high.
TEST_F(Page, FieldLabelFontHeightSharesTheLines)
{
    auto& two = Define<TSourceField>(10, 10, 210, 49);
    two.MaxLines = 2;
    two.Symbol = QStringLiteral("10");
    auto& none = Define<TSourceField>(10, 100, 210, 139);   // no line count: one line
    none.Symbol = QStringLiteral("11");
    auto* a = static_cast<TFormulFieldLabel*>(Build(two));
    auto* b = static_cast<TFormulFieldLabel*>(Build(none));
    EXPECT_EQ(a->GetFontHeight(), 20);
    EXPECT_EQ(b->GetFontHeight(), 40);
    EXPECT_EQ(a->Label()->BoundsRect(), QRect(10, 10, 200, 39));
}

// An angle of -90 is stored as -90 + 360 = 270. The bounds are the same as for an unturned field
// with these corners, and the font height is still 49 - 10 + 1 = 40.
TEST_F(Page, FieldLabelAngleIsNormalised)
{
    auto& f = Define<TSourceField>(10, 10, 210, 49);
    f.Symbol = QStringLiteral("12");
    f.Angle = -90;
    auto* e = static_cast<TFormulFieldLabel*>(Build(f));
    EXPECT_EQ(e->Label()->Escapement(), 270);
    // Turned: the text length is measured vertically, its height horizontally.
    EXPECT_EQ(e->Label()->BoundsRect(), QRect(10, 10, 200, 39));
    EXPECT_EQ(e->GetFontHeight(), 40);
}

// A hidden field gets no control, so callers must be ready for a null Control(). GetBounds still
// answers with the definition corners.
TEST_F(Page, HiddenFieldKeepsOnlyItsFallbackBounds)
{
    auto& f = Define<TSourceField>(10, 20, 60, 40);
    f.Symbol = QStringLiteral("13");
    f.Hidden = 1;
    TFormulElement* e = Build(f);
    EXPECT_EQ(e->Control(), nullptr);
    QRect r;
    e->GetBounds(r);
    EXPECT_EQ(r, QRect(QPoint(10, 20), QPoint(60, 40)));
}

TEST_F(Page, StrikeLinesOnScreenOnlyWhenAllowed)
{
    auto& f = Define<TSourceField>(10, 10, 110, 30);
    f.Symbol = QStringLiteral("14");
    auto* e = static_cast<TFormulFieldLabel*>(Build(f));
    EXPECT_EQ(e->Label()->StrikeLineWidth(), 2);

    // This switch is global, not part of the fixture, so it has to be put back at the end or it
    // would change the strike lines in tests that run later. EXPECT checks carry on after a
    // failure and so reach the reset; an ASSERT in between could skip it.
    FormulStrikeoutNoScreen = true;
    e->UpdateControl();
    EXPECT_EQ(e->Label()->StrikeLineWidth(), 0);
    Host.Screen = false;   // a print page
    e->UpdateControl();
    EXPECT_EQ(e->Label()->StrikeLineWidth(), 2);
    FormulStrikeoutNoScreen = false;
}

// The text is added after the field and covers it, so it is the plain answer at (50, 20). With the
// third argument true the search goes through it to the field. The second argument is a tolerance:
// x = 115 is 5 pixels past the field's right edge at 110, missed with 0 and found with 10.
TEST_F(Page, FindAtPointPassesOverTextsForFields)
{
    auto& f = Define<TSourceField>(10, 10, 110, 30);
    f.Symbol = QStringLiteral("15");
    auto& t = Define<TSourceText>(0, 0, 200, 50);
    t.Caption = QStringLiteral("nad polem");
    TFormulElement* field = Build(f);
    TFormulElement* text = Build(t);
    EXPECT_EQ(Elements.FindAtPoint(QPoint(50, 20), 0, false, 0), text);
    EXPECT_EQ(Elements.FindAtPoint(QPoint(50, 20), 0, true, 0), field);
    EXPECT_EQ(Elements.FindAtPoint(QPoint(115, 20), 0, true, 0), nullptr);
    EXPECT_EQ(Elements.FindAtPoint(QPoint(115, 20), 10, true, 0), field);
    // The search reads this from the definition at the time of the call; no UpdateControl is
    // needed for a field to drop out of the results.
    f.ReadOnly = 1;
    EXPECT_EQ(Elements.FindAtPoint(QPoint(50, 20), 0, true, 0), nullptr);
}

// Names are compared without regard to case, and of two equal names the element added first is
// returned. A sub-symbol is part of the name, joined by a slash, so "S" alone does not find the
// box "S/2".
TEST_F(Page, FindByNameIgnoresCaseAndKeepsTheFirst)
{
    auto& a = Define<TSourceField>(0, 0, 10, 10);
    a.Symbol = QStringLiteral("P1");
    auto& b = Define<TSourceField>(0, 0, 10, 10);
    b.Symbol = QStringLiteral("p1");
    auto& c = Define<TSourceCheckBox>(0, 0, 10, 10);
    c.Symbol = QStringLiteral("S");
    c.SubSymbol = QStringLiteral("2");
    TFormulElement* first = Build(a);
    Build(b);
    TFormulElement* box = Build(c);
    EXPECT_EQ(Elements.FindByName(QStringLiteral("p1")), first);
    EXPECT_EQ(Elements.FindByName(QStringLiteral("s/2")), box);
    EXPECT_EQ(Elements.FindByName(QStringLiteral("S")), nullptr);
}

TEST_F(Page, HighlightFrameDashedOnceAndRemoved)
{
    auto& f = Define<TSourceField>(10, 10, 110, 30);
    f.Symbol = QStringLiteral("16");
    TFormulElement* e = Build(f);
    e->SetHighlightState(1);
    e->SetHighlightState(2);
    ASSERT_NE(e->HighlightShape(), nullptr);
    EXPECT_EQ(e->HighlightShape()->PenStyle(), psDash);
    EXPECT_EQ(e->HighlightShape()->BoundsRect(), QRect(10, 10, 100, 20));
    // State 0 leaves no shape behind, so a pointer taken from HighlightShape() must not be used
    // beyond this call.
    e->SetHighlightState(0);
    EXPECT_EQ(e->HighlightShape(), nullptr);

    auto& c = Define<TSourceCheckBox>(50, 50, 60, 60);
    c.Symbol = QStringLiteral("17");
    TFormulElement* box = Build(c);
    EXPECT_FALSE(box->Control()->Visible());
    box->SetVisible(true);
    EXPECT_FALSE(box->Control()->Visible());   // the box itself is drawn by other elements
    box->SetHighlightState(2);
    ASSERT_NE(box->HighlightShape(), nullptr);
    // The frame of a check box is 2 pixels larger on each side: it starts at 50 - 2 = 48 and
    // measures 10 + 2 * 2 = 14. The field's frame above lies exactly on its bounds.
    EXPECT_EQ(box->HighlightShape()->BoundsRect(), QRect(48, 48, 14, 14));
    EXPECT_EQ(box->HighlightShape()->PenStyle(), psSolid);
}

// A correction is a pair of corners that takes the place of the definition's own. Width and height
// are corner differences, so 100 to 400 gives 300. Two equal corners count as empty, although
// QRect would call that a 1 by 1 rectangle.
TEST_F(Page, CorrectionReplacesTheDefinitionCorners)
{
    auto& r = Define<TSourceRectangle>(10, 10, 50, 40);
    TFormulElement* e = Build(r);
    e->SetCorrection(QRect(QPoint(100, 200), QPoint(400, 240)));
    e->UpdateControl();
    EXPECT_EQ(e->Control()->BoundsRect(), QRect(100, 200, 300, 40));
    e->SetCorrection(QRect(QPoint(100, 0), QPoint(100, 0)));   // empty: back to the definition
    e->UpdateControl();
    EXPECT_EQ(e->Control()->BoundsRect(), QRect(10, 10, 40, 30));
}

// Position plus pen width reaches INT_MAX - 1 here, so adding even two more pixels would overflow
// an int. Extents and pen widths must therefore be limited to MaxItemExtent. The reversed field
// with a negative line count has no expectation of its own: building and painting it just has to
// finish.
TEST_F(Page, AbsurdDefinitionSizesAreHeld)
{
    auto& r = Define<TSourceRectangle>(0, 0, INT_MAX / 2, INT_MAX / 2);
    r.LineWidth = INT_MAX / 2;
    auto& l = Define<TSourceLine>(0, 10, INT_MAX / 2, 10);
    l.LineWidth = INT_MAX / 2;
    l.PenStyle = 77;   // unknown: solid
    auto& t = Define<TSourceField>(0, 0, -50, -50);   // turned inside out
    t.Symbol = QStringLiteral("18");
    t.MaxLines = -3;
    TFormulElement* rect = Build(r);
    auto* line = static_cast<TFormulLine*>(Build(l));
    Build(t);
    EXPECT_LE(rect->Control()->Width(), MaxItemExtent);
    EXPECT_LE(line->Line()->PenWidth(), MaxItemExtent);
    EXPECT_EQ(line->Line()->PenStyle(), psSolid);
    Painted(50, 50);
}

// An unknown picture name is not an error: the element keeps a null image, and painting has to
// cope with it.
TEST_F(Page, PictureWithoutARegisteredImageIsEmpty)
{
    auto& p = Define<TSourcePicture>(0, 0, 20, 20);
    p.PictureName = QStringLiteral("BRAK_TAKIEGO");
    auto* e = static_cast<TFormulPicture*>(Build(p));
    EXPECT_TRUE(e->Image()->Picture().isNull());
    EXPECT_TRUE(e->Image()->Stretch());
    Painted(30, 30);
}

TEST_F(Page, PictureIsStretchedOverItsBounds)
{
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString name = QStringLiteral("ELEMENTS_TEST_PIC");
    // The picture is registered under its name outside the fixture, so the test releases that name
    // itself at the end.
    PictureManager()->AddPicture(&black, name);
    auto& p = Define<TSourcePicture>(10, 10, 50, 30);
    p.PictureName = name;
    Build(p);
    const QImage image = Painted(60, 40);
    EXPECT_TRUE(IsInk(image, 12, 12));
    // Unstretched, the 4 by 4 picture would end at pixel 13. Ink at (48, 28), close to the
    // opposite corner, shows that it covers the whole 40 by 20 area.
    EXPECT_TRUE(IsInk(image, 48, 28));
    EXPECT_FALSE(IsInk(image, 52, 20));
    ReleasePicture(name);
}

// The factory returns null for a sheet, so it is called directly here and not through Build, which
// updates its result at once. A background becomes an ordinary rectangle element.
TEST_F(Page, ElementsWithoutControlsAreMade)
{
    TSourceSheet sheet;
    EXPECT_EQ(CreateFormulElement(&Data, &Scaler, &Host, &sheet), nullptr);
    TSourceBackground area;
    EXPECT_NE(dynamic_cast<TFormulRectangle*>(CreateFormulElement(&Data, &Scaler, &Host, &area).get()), nullptr);
}

namespace {
// Ownership passes to the document with release(), so the returned pointer is valid just as long
// as the document keeps the field.
TFormulField* AddField(TFormulData& Data, const QString& Symbol, const QString& SubSymbol, std::uint8_t Kind)
{
    auto field = std::make_unique<TFormulField>();
    field->SetSymbol(Symbol);
    field->SetSubSymbol(SubSymbol);
    field->SetKind(Kind);
    TFormulField* f = field.get();
    Data.Fields().Add(field.release());   // the document frees its fields
    return f;
}
} // namespace

// A mark shows when the checked state of the switch named by its two symbols equals MarkValue and
// its layer is on. Here MarkValue is true, so the unchecked switch hides it. A switched-off layer
// wins even while the switch is checked.
TEST_F(Page, SwitchMarkFollowsItsSwitch)
{
    TFormulField* sw = AddField(Data, QStringLiteral("20"), QStringLiteral("1"), fkSwitch);
    auto& m = Define<TSourceLine>(0, 0, 10, 10);
    m.MarkSymbol = QStringLiteral("20");
    m.MarkSubSymbol = QStringLiteral("1");
    m.MarkValue = true;
    TFormulElement* mark = Build(m);
    Elements.UpdateFromFieldsAll(&Data.Fields());
    EXPECT_FALSE(mark->Control()->Visible());
    sw->SetChecked(true);
    Elements.UpdateFromFieldsAll(&Data.Fields());
    EXPECT_TRUE(mark->Control()->Visible());
    mark->SetLayerVisible(false);   // its layer is switched off
    Elements.UpdateFromFieldsAll(&Data.Fields());
    EXPECT_FALSE(mark->Control()->Visible());
}

TEST_F(Page, FieldLabelTakesTheDocumentFontAndValue)
{
    TFormulField* f = AddField(Data, QStringLiteral("21"), QString(), fkText);
    f->SetValue(QStringLiteral("abc"));
    Data.SetFontName(QStringLiteral("Courier New"));
    Data.SetFontStyle(1);
    Data.SetUpperCase(true);
    auto& d = Define<TSourceField>(10, 10, 110, 30);
    d.Symbol = QStringLiteral("21");
    auto* e = static_cast<TFormulFieldLabel*>(Build(d));
    e->UpdateFromFields(&Data.Fields());
    const TLabelForFormulFieldLabel& label = *e->Label();
    // The caption keeps the value's own letters although upper case is on; that setting is a
    // separate flag of the label.
    EXPECT_EQ(label.Caption(), QStringLiteral("abc"));
    EXPECT_EQ(label.Field(), f);
    EXPECT_TRUE(label.WrapLines());   // text values may break into lines
    EXPECT_TRUE(label.UpperCase());
    EXPECT_EQ(label.Font().Name, QStringLiteral("Courier New"));
    EXPECT_EQ(label.FontWeight(), 700);

    Data.SetFontStyle(0);
    e->UpdateFromFields(&Data.Fields());
    // Clearing the document's bold style must bring the weight back from 700 to 400. The same
    // label is reused, so an update that just added bold would leave it heavy.
    EXPECT_EQ(label.FontWeight(), 400);
    EXPECT_EQ(label.Font().Style, 0);
}
