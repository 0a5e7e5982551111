/*
 * Parses definition texts with ParseDefinitionText and checks the elements that come out: their
 * positions, colours, masks, layers and marks. A test passes a fixture or an inline text through
 * parseFixture or parseText, both of which end in parseLines, and then looks into a Parsed holding
 * the elements and the messages. Out-of-range numbers are bounded and reported as messages, while
 * unreadable numbers and a spent load budget throw and leave the element list as it was. Small
 * counts and coordinates in the expectations follow from the text given just above them.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <set>

#include "formengine/UAliases.h"
#include "formengine/UDIG.h"
#include "formengine/USourceElements.h"
#include "foundation/ULoadBudget.h"
#include "platform/QORError.h"

namespace {

// A parsed definition; the test owns its elements.
struct Parsed {
    TSourceElementList Elements;
    QStringList Messages;
    // The parser's elements are freed here, in the destructor body, while the list itself is still
    // alive.
    ~Parsed() { Elements.FreeElements(); }

    // Finds the first element with this id, matching case. A missing id is recorded as a failure
    // and gives null, which the tests use at once, so they must ask only for ids the text defines.
    TSourceElement* byId(const char* id) const
    {
        for (TSourceElement* e : Elements) {
            if (e->ElementID == QLatin1StringView(id))
                return e;
        }
        ADD_FAILURE() << "no element " << id;
        return nullptr;
    }
    // Keeps the order of the element list, so an index such as switches[0] refers to the parser's
    // order.
    template <class T> QList<TSourceElement*> all() const
    {
        QList<TSourceElement*> found;
        for (TSourceElement* e : Elements) {
            if (e->Is<T>())
                found.append(e);
        }
        return found;
    }
};

void parseLines(const TStringList& lines, Parsed& p, TParseOptions options = {})
{
    // Messages always go to the Parsed, whatever the caller put into the options; a test reads
    // them from there.
    options.Messages = &p.Messages;
    ParseDefinitionText(&lines, &p.Elements, 1, options);
}

void parseFixture(const char* name, Parsed& p, TParseOptions options = {})
{
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/forms/") + QLatin1StringView(name));
    parseLines(lines, p, std::move(options));
}

void parseText(const QString& text, Parsed& p, TParseOptions options = {})
{
    TStringList lines;
    lines.SetText(text);
    parseLines(lines, p, std::move(options));
}

// Spells a cell mask readably: 1 and 0 become the characters with codes 1 and 0, and any other
// character stands for itself. So "11 11" means two cells, a literal blank and two cells.
QString mask(const char* cells)
{
    QString m;
    for (const char* c = cells; *c; ++c)
        m += *c == '1' ? QChar(1) : *c == '0' ? QChar(0) : QChar(QLatin1Char(*c));
    return m;
}

} // namespace

TEST(DefinitionKeys, TableHasEightySixDistinctWordsFoundIgnoringCase)
{
    const auto keys = DefinitionKeys();
    ASSERT_EQ(keys.size(), 86u);
    std::set<int> codes;
    for (const TRKeys& k : keys)
        codes.insert(k.Code);
    EXPECT_EQ(codes.size(), 86u);
    // The codes 88 and 89 must stay unused; the sum is zero only when both are absent.
    EXPECT_EQ(codes.count(88) + codes.count(89), 0u);

    const TKeysMan& man = DefinitionKeysMan();
    for (const TRKeys& k : keys)
        EXPECT_EQ(man.CodeOf(QString::fromLatin1(k.Key).toLower()), k.Code) << k.Key;
    EXPECT_EQ(man.CodeOf(QStringLiteral("[pole]")), 9);
    EXPECT_EQ(man.CodeOf(QStringLiteral("PustePolaPrzekr")), 98);
    // Keys are matched whole: one blank after the bracket makes the word unknown, and unknown
    // words give 0.
    EXPECT_EQ(man.CodeOf(QStringLiteral("[POLE] ")), 0);
    EXPECT_EQ(man.CodeOf(QStringLiteral("NIEZNANY")), 0);
}

TEST(DefinitionParser, EdgeCasesOfKeys)
{
    Parsed p;
    parseFixture("edges.txt", p);

    // [formularz] in small letters is still a section, and its keys are not read.
    EXPECT_EQ(p.Elements.SymbolIndex().IndexOf(QStringLiteral("NIE_CZYTANE")), -1);

    // Two [OPIS] and a [ZESTAW] fill one document element.
    const auto data = p.all<TSourceData>();
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(p.Elements[0], data[0]);
    EXPECT_EQ(data[0]->FormSymbol, QStringLiteral("TEST_1"));
    // Of two titles the later one stands, as both sections write into the same element.
    EXPECT_EQ(data[0]->Title, QStringLiteral("Drugi opis"));
    EXPECT_EQ(data[0]->ShortTitle, QStringLiteral("Krotki"));
    ASSERT_TRUE(data[0]->Aliases);
    EXPECT_EQ(data[0]->Aliases->GetAliasTarget(QStringLiteral("zal")), QStringLiteral("PITO"));
    EXPECT_EQ(data[0]->Aliases->GetAliasDescription(QStringLiteral("ZAL")), QStringLiteral("Zalacznik"));

    const TSourceElement* line = p.byId("kreska130");
    EXPECT_EQ(line->LineWidth, 2);
    EXPECT_EQ(line->PenStyle, 2);
    const TSourceElement* rect = p.byId("prost130");
    EXPECT_EQ(rect->LineWidth, 2);
    EXPECT_EQ(rect->PenStyle, 0);
    EXPECT_EQ(p.byId("prost0")->PenStyle, 5);

    // RODZAJ=1 turns the rectangle into an ellipse that keeps its attributes.
    const TSourceElement* ellipse = p.byId("elipsa");
    EXPECT_TRUE(ellipse->Is<TSourceEllipse>());
    // The corners are compared as they are stored: the second point is part of the shape, not one
    // past it.
    EXPECT_EQ(QRect(QPoint(ellipse->X1, ellipse->Y1), QPoint(ellipse->X2, ellipse->Y2)), QRect(QPoint(100, 100), QPoint(200, 300)));
    EXPECT_EQ(ellipse->Page, 2);
    EXPECT_EQ(ellipse->LineWidth, 1);
    EXPECT_EQ(ellipse->Charset, 238);
    EXPECT_EQ(ellipse->LayerNumber, 3);

    const TSourceElement* nrtx = p.byId("nrtx");
    EXPECT_EQ(nrtx->NumberText, QStringLiteral("12"));
    EXPECT_TRUE(nrtx->ReadOnly);
    EXPECT_EQ(nrtx->Decimals, 2);
    const TSourceElement* hidden = p.byId("ukryte");
    EXPECT_TRUE(hidden->Hidden);
    EXPECT_TRUE(hidden->ReadOnly);
    EXPECT_EQ(hidden->NumberText, QStringLiteral("13"));

    EXPECT_EQ(p.byId("podzial")->CellMask, mask("11 11 1111"));
    const TSourceElement* date = p.byId("data");
    // The field's own format is cut down to the year, while the full layout of the document stays
    // beside it.
    EXPECT_EQ(date->DateFormat, QStringLiteral("yy"));
    EXPECT_EQ(date->DateLayout, QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(date->DataType, 4);

    // No [KOLORY]: the built-in colours.
    EXPECT_EQ(p.byId("bialy")->FontColor, clWhite);
    EXPECT_EQ(p.byId("szary")->FontColor, ColorRGB(110, 110, 110));
    // Nothing in this fixture is out of bounds, so no message may appear.
    EXPECT_TRUE(p.Messages.isEmpty()) << p.Messages.join(u'\n').toStdString();
}

TEST(DefinitionParser, ResultComesInLayerOrder)
{
    Parsed p;
    parseFixture("layers.txt", p);
    QStringList order;
    QList<int> layers;
    for (const TSourceElement* e : p.Elements) {
        QString id = e->ElementID;
        // Marks, and elements without an id, get a made-up name so that the whole order can be
        // compared as one string.
        if (e->IsMark)
            id = QStringLiteral("znak");
        else if (id.isEmpty())
            id = e->Is<TSourceData>() ? QStringLiteral("dane") : e->Is<TSourceColors>() ? QStringLiteral("kolory")
                                                                                     : QStringLiteral("ramka");
        order << id;
        layers << e->LayerNumber;
        // The working data of the parser must be gone from every finished element.
        EXPECT_FALSE(e->ParseData);
    }
    EXPECT_EQ(order.join(u' '), QStringLiteral("dane kolory kartka obszar tlo_rysunek prostokat kreska ramka rysunek "
                                              "napis pole przel znak znak"));
    // Layers do not come by rising number: 3 stands before 2, and the marks close the list on
    // layer 2.
    EXPECT_EQ(layers, QList<int>({0, 0, 0, 1, 1, 3, 3, 3, 3, 3, 2, 2, 2, 2}));
    EXPECT_EQ(p.byId("obszar")->LayerName, QStringLiteral("Tło"));
    EXPECT_EQ(p.byId("pole")->LayerName, QStringLiteral("Dane"));
    EXPECT_EQ(p.byId("napis")->LayerName, QStringLiteral("Rysunek"));
    EXPECT_TRUE(p.Elements[0]->LayerName.isEmpty());
    EXPECT_EQ(p.byId("tlo_rysunek")->Background, 1);
    EXPECT_EQ(p.Elements.MaxPage(), 3);
    ASSERT_TRUE(p.Elements[0]->Corrections);
    EXPECT_EQ(p.Elements[0]->Corrections->ToStringList(),
              QStringList({QStringLiteral("[KOREKTA_1]"), QStringLiteral("nazwa=Dane"), QStringLiteral("IdLayers=2,3")}));
    // The frame carries the switch's symbol, so the index holds 30 twice.
    const TStringList& index = p.Elements.SymbolIndex();
    EXPECT_EQ(index.Count(), 3);
}

TEST(DefinitionParser, DocumentElementFirstMadeLaterIsStoredInThatList)
{
    Parsed p;
    // [HELPINDEX] comes first and [OPIS] last, yet both fill one document element, which comes out
    // after the text element between them.
    parseText(QStringLiteral("[HELPINDEX]\nNPL=pomoc.chm\n30_1,31=temat.htm\n[NAPIS]\nID=n\n[OPIS]\nOPIS=T"), p);
    ASSERT_EQ(p.Elements.Count(), 2);
    EXPECT_TRUE(p.Elements[0]->Is<TSourceText>());
    const TSourceElement* data = p.Elements[1];
    EXPECT_EQ(data->Title, QStringLiteral("T"));
    EXPECT_EQ(data->HelpFileName, QStringLiteral("pomoc.chm"));
    // The page is named after the help file, with the extension changed to htm.
    EXPECT_EQ(data->HelpIndexPage, QStringLiteral("pomoc.htm"));
    ASSERT_TRUE(data->HelpIndex);
    // One line with two fields becomes two entries, and the underscore in 30_1 turns into the
    // slash of field 30/1.
    EXPECT_EQ(data->HelpIndex->ToStringList(), QStringList({QStringLiteral("30/1=temat.htm"), QStringLiteral("31=temat.htm")}));
}

TEST(DefinitionParser, ColoursFromTableDefaultsAndBuiltIns)
{
    Parsed p;
    parseFixture("colors.txt", p);
    const TColor red = 0x0000FF, green = 0x00FF00, third = 0xFF0000;
    EXPECT_EQ(p.byId("domyslny")->FontColor, red);        // default 3 -> entry 1
    EXPECT_EQ(p.byId("wbudowany")->FontColor, clWhite);   // 9 is beyond the table
    EXPECT_EQ(p.byId("pole")->FontColor, green);          // default 2
    EXPECT_EQ(p.byId("kreska")->Color, third);            // default 1 -> entry 3
    EXPECT_EQ(p.byId("obszar")->FillColor, green);        // background number follows default 4
    EXPECT_EQ(p.byId("obszar")->Color, green);
    EXPECT_EQ(p.byId("obszar_typ")->FillColor, green);    // TYP 0 -> colour 2
    EXPECT_EQ(p.byId("czarne_wypelnienie")->FillColor, third);
    const auto lines = p.all<TSourceLine>();
    // MAXZNAKOW cells need one separator fewer than cells, so a single separator means a comb of
    // two.
    ASSERT_EQ(lines.size(), 2);                           // the line and one comb separator
    EXPECT_EQ(lines[1]->Color, green);                    // NRKOLKR=0 -> default 4
    EXPECT_EQ(p.all<TSourceColors>().at(0)->Colors, QList<TColor>({red, green, third}));
}

TEST(DefinitionParser, ReducedDateFormats)
{
    struct Case {
        const char* layout;
        // A sum of 1 for the year, 2 for the month and 4 for the day. So 3 keeps month and year
        // and gives MM-yyyy, and 6 gives dd-MM.
        int parts;
        // Zero keeps the year as the layout writes it; 1 and 2 give the number of y letters, as in
        // dd-y.
        int yearLength;
        const char* expected;
    };
    const Case cases[] = {
        {"dd-MM-yyyy", 1, 2, "yy"},     {"dd-MM-yyyy", 7, 0, "dd-MM-yyyy"}, {"dd-MM-yyyy", 3, 0, "MM-yyyy"},
        {"dd-MM-yyyy", 6, 0, "dd-MM"},  {"dd-MM-yyyy", 5, 1, "dd-y"},       {"dd-mm-yy", 2, 0, "MM"},
        {"yyyy-MM-dd", 3, 0, "yyyy-MM"}, {"dd.MM.yy", 4, 0, "dd.."},
    };
    for (const Case& c : cases) {
        Parsed p;
        parseText(QStringLiteral("[OPIS]\nFORMATDATY=%1\n[POLE]\nID=d\nSKLADDATY=%2\nDLROKU=%3\n[POLE]\nID=cala")
                      .arg(QLatin1StringView(c.layout)).arg(c.parts).arg(c.yearLength), p);
        EXPECT_EQ(p.byId("d")->DateFormat, QLatin1StringView(c.expected)) << c.layout << " " << c.parts;
        // A field that names no parts takes the whole layout of the document.
        EXPECT_EQ(p.byId("cala")->DateFormat, QLatin1StringView(c.layout));
        EXPECT_EQ(p.Elements[0]->DateLayout, QLatin1StringView(c.layout));
    }
}

TEST(DefinitionParser, FieldInsetsAndIndents)
{
    Parsed p;
    parseText(QStringLiteral(
        "[POLE]\nID=zwykle\nP1.X=100\nP1.Y=50\nSZER=200\nWYS=40\nWSPMARG=7\n"
        "[POLE]\nID=kwota\nP1.X=100\nP1.Y=50\nSZER=200\nWYS=40\nWSPMARG=20\nWYR=2\nTYPPOLA=1\nDOKL=0\n"
        "[POLE]\nID=srodek\nP1.X=100\nP1.Y=50\nSZER=200\nWYS=40\nWYR=1\n"
        "[POLE]\nID=kratki\nP1.X=100\nP1.Y=50\nSZER=200\nWYS=40\nCZYROWNO=1\nGRKRATKI=1\nMAXZNAKOW=4\nTYPDAN=2\nWSPMARG=8\n"),
              p);
    const TSourceElement* plain = p.byId("zwykle");
    // The box runs from 100 to 299 and is drawn in by 10 on each side, giving 110 and 289. The top
    // moves from 50 to 52, and the bottom stays at 50 + 40 - 1 = 89.
    EXPECT_EQ(QRect(QPoint(plain->X1, plain->Y1), QPoint(plain->X2, plain->Y2)), QRect(QPoint(110, 52), QPoint(289, 89)));
    EXPECT_EQ(plain->IndentLeft, 7);
    EXPECT_EQ(plain->IndentRight, 0);
    const TSourceElement* amount = p.byId("kwota");
    // WYR=2 puts the indent on the right side and leaves the left at zero, the opposite of the
    // plain field above.
    EXPECT_EQ(amount->IndentLeft, 0);
    EXPECT_EQ(amount->IndentRight, 6);
    EXPECT_TRUE(amount->ShowZero);
    const TSourceElement* centre = p.byId("srodek");
    EXPECT_EQ(centre->IndentLeft, 0);
    EXPECT_EQ(centre->IndentRight, 0);
    // A comb of presentation 2 grows by 5 units each side and keeps its top.
    const TSourceElement* comb = p.byId("kratki");
    EXPECT_EQ(QRect(QPoint(comb->X1, comb->Y1), QPoint(comb->X2, comb->Y2)), QRect(QPoint(95, 50), QPoint(304, 89)));
    EXPECT_EQ(comb->IndentLeft, 3);
    EXPECT_EQ(p.all<TSourceLine>().size(), 0);   // presentation 2 draws no separators
}

TEST(DefinitionParser, CombSeparatorsRotationAndCellMasks)
{
    Parsed p;
    parseText(QStringLiteral(
        "[POLE]\nID=grzebien\nP1.X=0\nP1.Y=0\nSZER=30\nWYS=10\nCZYROWNO=1\nGRKRATKI=3\nMAXZNAKOW=4\nNRSTR=2\n"
        "[NAPIS]\nID=k90\nP1.X=10\nP1.Y=20\nSZER=30\nWYS=5\nKAT=90\n"
        "[NAPIS]\nID=k180\nP1.X=10\nP1.Y=20\nSZER=30\nWYS=5\nKAT=180\n"
        "[POLE]\nID=datamaska\nTYPDAN=1\nTYPPOLA=4\n"
        "[POLE]\nID=kwotamaska\nTYPDAN=2\nTYPPOLA=1\nWYR=2\nDOKL=2\n"
        "[POLE]\nID=bezseparatora\nMAXZNAKOW=6\nPODZ=33\n"),
              p);
    // Width 30 in 4 cells: 7.5, 15, 22.5 rounded half to even, less half the line.
    QList<int> xs;
    for (const TSourceElement* l : p.all<TSourceLine>()) {
        xs << l->X1;
        EXPECT_EQ(l->X2, l->X1);
        // The separators start one unit below the top of the field and end on its last row, 0 + 10
        // - 1 = 9.
        EXPECT_EQ(l->Y1, 1);
        EXPECT_EQ(l->Y2, 9);
        EXPECT_EQ(l->LineWidth, 3);
        EXPECT_EQ(l->Page, 2);
    }
    // Rounding gives 8, 15 and 22; half of line width 3 is 1 in whole numbers, which leaves 7, 14
    // and 21.
    EXPECT_EQ(xs, QList<int>({7, 14, 21}));
    const TSourceElement* r90 = p.byId("k90");
    // At 90 degrees the box keeps its width and height and moves down by its height, 5, from 20 to
    // 25.
    EXPECT_EQ(QRect(QPoint(r90->X1, r90->Y1), QPoint(r90->X2, r90->Y2)), QRect(QPoint(10, 25), QPoint(39, 29)));
    const TSourceElement* r180 = p.byId("k180");
    // At 180 degrees the given point becomes the lower right corner: 10 - 30 + 1 = -19 and 20 - 5
    // + 1 = 16.
    EXPECT_EQ(QRect(QPoint(r180->X1, r180->Y1), QPoint(r180->X2, r180->Y2)), QRect(QPoint(-19, 16), QPoint(10, 20)));
    // Two, two and four cells with separators of code 0 between them, ten characters in all.
    EXPECT_EQ(p.byId("datamaska")->CellMask, mask("1101101111"));
    // Without MAXZNAKOW the mask has 30 places: 27 cells, the separator and the 2 decimals of
    // DOKL.
    EXPECT_EQ(p.byId("kwotamaska")->CellMask, QString(27, QChar(1)) + QChar(0) + QString(2, QChar(1)));
    EXPECT_TRUE(p.byId("bezseparatora")->CellMask.isEmpty());
}

TEST(DefinitionParser, SwitchesGetFramesAndMarks)
{
    Parsed p;
    parseText(QStringLiteral(
        "[PRZELACZNIK]\nNRP=30\nNRPRZEL=1\nP1.X=10\nP1.Y=10\nSZER=20\nWYS=5\nTYP=1\nNRAKAPIT=3\n"
        "[PRZELACZNIK]\nNRP=30\nNRPRZEL=2\nP1.X=50\nP1.Y=10\nSZER=20\nWYS=5\nTYP=2\n"
        "[PRZELACZNIK]\nNRP=31\nNRPRZEL=1\nP1.X=90\nP1.Y=10\nSZER=20\nWYS=5\nTYP=4\n"
        "[NAPIS]\nID=akapit\nNRAKAPIT=3\nPOLA=7, 9..8\n"
        "[NAPIS]\nID=inna_strona\nNRAKAPIT=3\nNRSTR=2\nNRODPOLA=4\nNRDOPOLA=5\n"),
              p);
    const auto switches = p.all<TSourceCheckBox>();
    ASSERT_EQ(switches.size(), 3);
    EXPECT_EQ(switches[0]->DataType, 7);
    EXPECT_FALSE(switches[0]->Exclusive);
    EXPECT_TRUE(switches[1]->Exclusive);
    // Types 1 and 2 take their width, 20, as height although WYS is 5; type 4 keeps the height it
    // was given.
    EXPECT_EQ(switches[0]->GetHeight(), 20);   // made square
    EXPECT_EQ(switches[2]->GetHeight(), 5);

    const auto frames = p.all<TSourceRectangle>();
    // Three switches but two frames: the switch of type 2 gets no rectangle.
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(QRect(QPoint(frames[0]->X1, frames[0]->Y1), QPoint(frames[0]->X2, frames[0]->Y2)),
              QRect(QPoint(9, 9), QPoint(30, 30)));
    EXPECT_EQ(frames[0]->PenStyle, 0);
    EXPECT_EQ(frames[0]->SubSymbol, QStringLiteral("1"));
    EXPECT_EQ(frames[1]->PenStyle, 5);
    EXPECT_EQ(frames[1]->Symbol, QStringLiteral("31"));

    QStringList marks;
    for (const TSourceElement* e : p.Elements) {
        if (!e->IsMark)
            continue;
        EXPECT_EQ(e->LayerNumber, 2);
        EXPECT_TRUE(e->HasMarkSymbol);
        EXPECT_EQ(e->MarkValue, QVariant(true));
        // Each mark is written as symbol/subsymbol and its corners, so one comparison checks both
        // its place and the switch it belongs to.
        marks << QStringLiteral("%1/%2:%3,%4-%5,%6").arg(e->MarkSymbol, e->MarkSubSymbol).arg(e->X1).arg(e->Y1).arg(e->X2).arg(e->Y2);
    }
    // A cross is two lines, one per diagonal, so 30/1 and 31/1 appear twice. Switch 30/2 has a
    // single mark, the ellipse checked below. For type 4 the cross keeps to the switch's own
    // corners, without the extra unit.
    EXPECT_EQ(marks, QStringList({QStringLiteral("30/1:9,9-30,30"), QStringLiteral("30/1:9,30-30,9"),
                                  QStringLiteral("30/2:49,9-69,29"), QStringLiteral("31/1:90,10-109,14"),
                                  QStringLiteral("31/1:90,14-109,10")}));
    EXPECT_TRUE(p.all<TSourceEllipse>().at(0)->IsMark);

    // A range may run downwards, so 9..8 gives 9 and then 8. The switch 30/1 follows because it
    // shares paragraph 3 with the text.
    EXPECT_EQ(p.byId("akapit")->HintFields, QStringList({QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("8"),
                                                         QStringLiteral("30/1")}));
    // This text has paragraph 3 as well but lies on page 2, so the switch of page 1 is not added
    // to it.
    EXPECT_EQ(p.byId("inna_strona")->HintFields, QStringList({QStringLiteral("4"), QStringLiteral("5")}));
}

TEST(DefinitionParser, PicturesReachTheCallersHook)
{
    QStringList added;
    TParseOptions options;
    // The hook collects into a local list by reference, so it must not be called after this test
    // ends.
    options.AddHexPicture = [&](const QString& hex, int kind, const QString& name, TLoadBudget&) {
        added << QStringLiteral("%1:%2:%3").arg(name).arg(kind).arg(hex);
    };
    Parsed p;
    parseText(QStringLiteral("[RYSUNEK]\nNAZWA=logo\nRODZAJ=0\nDANE=0A0B\n"
                             "[RYSUNEK_BIN]\nNAZWA=bin\nRODZAJ=0\nDANE=FF\n"
                             "[RYSUNEK_BIN]\nNAZWA=bez_rodzaju\nDANE=FF\n"
                             "[RYSUNEK]\nNAZWA=inny\nDANE=01\n"),
              p, options);
    // The picture of [RYSUNEK_BIN] without RODZAJ never reaches the hook, whereas [RYSUNEK]
    // without it arrives with kind 0. With RODZAJ=0 both sections give kind 1.
    EXPECT_EQ(added, QStringList({QStringLiteral("logo:1:0A0B"), QStringLiteral("bin:1:FF"), QStringLiteral("inny:0:01")}));
    // Four sections but two picture elements: the hook receives picture data whether or not an
    // element is made for it.
    EXPECT_EQ(p.all<TSourcePicture>().size(), 2);
}

TEST(DefinitionParser, BadNumberLeavesElementsUntouched)
{
    // Each text fails in its own way: trailing letters, no digits, a comma for the decimal point,
    // a word for a colour, or a number too large for its type.
    const char* bad[] = {"[POLE]\nP1.X=12a", "[POLE]\nNRSTR=", "[POLE]\nZAOKR=0,5", "[KOLORY]\n1=zielony",
                         "[KOLORYDEF]\n1=x", "[PRZELACZNIK]\nNRPRZEL=a", "[POLE]\nDOKL=99999999999"};
    for (const char* text : bad) {
        // The element outlives the list, which touches its elements when it goes.
        TSourceData before;
        TSourceElementList elements;
        elements.AddElement(&before);
        TStringList lines;
        // Valid sections stand before the bad one on purpose: their elements must not reach the
        // list either, so the count stays at 1.
        lines.SetText(QStringLiteral("[OPIS]\nSYMBOL=X\n[NAPIS]\nID=a\n") + QLatin1StringView(text));
        EXPECT_THROW(ParseDefinitionText(&lines, &elements, 1), EQORError) << text;
        EXPECT_EQ(elements.Count(), 1) << text;
    }
    // Unknown sections and keys pass silently; numbers take blanks in front and "$".
    Parsed p;
    parseText(QStringLiteral("[NIEZNANA]\nP1.X=abc\n[POLE]\nCOS=1\n[POLE]x\nP1.X=x\n[POLE]\nID=z\nZAOKR=0.05\nP1.X= $10\nSZER=$20\nNRSTR=+3"), p);
    // [POLE]x is no known section, so its unreadable P1.X does no harm, and only the two real
    // fields are made.
    ASSERT_EQ(p.Elements.Count(), 2);
    EXPECT_DOUBLE_EQ(p.byId("z")->RoundUnit, 0.05);
    // "$" marks a hexadecimal number, so $10 is 16 and $20 is 32; the 10 is the field's side
    // inset.
    EXPECT_EQ(p.byId("z")->X1, 16 + 10);
    EXPECT_EQ(p.byId("z")->X2, 16 + 32 - 1 - 10);
    EXPECT_EQ(p.byId("z")->Page, 3);

    // With no lines or no list to fill, the call returns without doing anything.
    ParseDefinitionText(nullptr, &p.Elements, 1);
    TStringList lines;
    ParseDefinitionText(&lines, nullptr, 1);
}

// The text's elements are paid from the load of the file the text is part of, which a
// refusal names; a text parsed outside any file is a load of its own.
TEST(DefinitionParser, ElementsArePaidFromTheLoadTheTextIsPartOf)
{
    // The small floor keeps the allowance low enough for 200 short fields to exceed it.
    const TScopedLoadFloor floor(4096);
    QString text = QStringLiteral("[OPIS]\nSYMBOL=X\n");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("[POLE]\nID=p%1\n").arg(i);
    TLoadBudget file(QStringLiteral("wzor.AFDef"), 0);
    const struct {
        const char* load;
        TLoadBudget* budget;
        QString refusal;
    } cases[] = {
        {"of the file", &file, TLoadBudget::DamagedText(QStringLiteral("wzor.AFDef"))},
        {"of its own", nullptr, QStringLiteral("W danych z definicją dokumentu stwierdzono uszkodzenia lub celowe zmiany !")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        Parsed p;
        TParseOptions options;
        options.Budget = c.budget;
        try {
            parseText(text, p, options);
            ADD_FAILURE() << "parsed past the budget";
        } catch (const EQORError& e) {
            EXPECT_EQ(e.text(), c.refusal);
        }
        // Elements made before the refusal must not be left in the list.
        EXPECT_EQ(p.Elements.Count(), 0);
    }
    // The cost was charged to the caller's own budget object, not to a copy of it.
    EXPECT_GT(file.Spent(), 0);
}

TEST(DefinitionParser, AbsurdValuesAreBoundedAndReported)
{
    Parsed p;
    parseFixture("clamps.txt", p);
    const TSourceElement* big = p.byId("ogromne");
    EXPECT_EQ(big->Page, 500);
    EXPECT_EQ(p.Elements.MaxPage(), 500);
    EXPECT_EQ(big->MaxLines, 1);
    EXPECT_EQ(big->MaxChars, 1000);
    EXPECT_EQ(big->CombLineWidth, 1000);
    EXPECT_EQ(big->Decimals, 255);
    EXPECT_EQ(big->X1, 100000);
    // The width is bounded as well: 100000 + 100000 - 1, with no inset since the field is a comb.
    EXPECT_EQ(big->X2, 199999);
    EXPECT_EQ(big->Y1, -100000);
    EXPECT_EQ(big->CellMask.size(), 1000);
    EXPECT_EQ(big->CellMask.count(QLatin1Char(' ')), 0);   // the separator lies past the last cell
    // One separator between each two of the 1000 cells.
    EXPECT_EQ(p.all<TSourceLine>().size(), 999);
    EXPECT_EQ(p.byId("linie")->MaxLines, 1);

    const TSourceElement* hints = p.byId("opisy");
    EXPECT_EQ(hints->HintFields.size(), 2000);
    // The list of described fields is cut at its end, so the last one kept is 2000.
    EXPECT_EQ(hints->HintFields.last(), QStringLiteral("2000"));
    EXPECT_EQ(p.byId("obszar")->Color, 0xFFFF);
    EXPECT_TRUE(p.all<TSourceColors>().at(0)->Colors.isEmpty());

    const QString all = p.Messages.join(u'\n');
    // Every key that was bounded has to be named in the messages, so that the author of a
    // definition can find it.
    for (const char* key : {"NRSTR", "MAXLINII", "MAXZNAKOW", "GRKRATKI", "DOKL", "P1.X", "P1.Y", "SZER", "WYS", "WSPMARG"})
        EXPECT_TRUE(all.contains(QLatin1StringView(key))) << key;
    EXPECT_TRUE(all.contains(QStringLiteral("numer koloru 2000000000")));
    EXPECT_TRUE(all.contains(QStringLiteral("numer koloru 0")));
    EXPECT_TRUE(all.contains(QStringLiteral("opisywanych pól")));
}

TEST(DefinitionParser, CombSeparatorsOfADefinitionAreCapped)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("[POLE]\nSZER=1000\nCZYROWNO=1\nGRKRATKI=1\nMAXZNAKOW=1000\n");
    Parsed p;
    parseText(text, p);
    // Each field asks for 999 separators, 59940 in all. The limit counts over the whole
    // definition: 50 fields use 49950 and the next one gets the last 50.
    EXPECT_EQ(p.all<TSourceLine>().size(), 50000);
    // Reaching the limit is reported once, not once for each of the fields that go without.
    EXPECT_EQ(p.Messages.size(), 1);
}
