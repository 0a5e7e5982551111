/*
 * Checks how layers are derived from a form definition, kept as an active set, and described by
 * correction variants. Definitions are written as section text and loaded into a TFormulData,
 * which supplies both the layer list and the correction lines. TActiveLayers is tested without a
 * document.
 */
#include <gtest/gtest.h>

#include "formengine/UFormulData.h"
#include "formengine/ULayers.h"
#include "formengine/USourceElements.h"

using namespace Qt::StringLiterals;

namespace {

void load(TFormulData& Doc, const QString& Text)
{
    TStringList lines;
    lines.SetText(Text);
    Doc.LoadDefinition(&lines, 2, 1);
}

QList<int> itemsOf(const TIntegerList& List)
{
    QList<int> items;
    for (int i = 0; i < List.Count(); ++i)
        items.append(List.GetItem(i));
    return items;
}

}   // namespace

TEST(Layers, ListFollowsTheDocumentsElements)
{
    TFormulData doc;
    // Four elements make only two layers: a layer is listed once, however many elements share it.
    load(doc, u"[OPIS]\nSYMBOL=X\n[POLE]\nNRP=1\n[NAPIS]\nNAPIS=a\n[NAPIS]\nNAPIS=b\n[PRZELACZNIK]\nNRP=2\nNRPRZEL=1\n"_s);
    // The reference is kept across the second load below, so loading has to refresh the same list
    // object and not replace it.
    const TLayerList& layers = doc.Layers();
    EXPECT_EQ(layers.FormulData(), &doc);
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.GetLayerName(0), u"Dane"_s);
    EXPECT_EQ(layers.GetLayerNumber(0), lnData);
    EXPECT_EQ(layers.GetLayerName(1), u"Rysunek"_s);
    EXPECT_EQ(layers.GetLayerNumber(1), lnDrawing);
    EXPECT_EQ(layers.FindLayer(u"rysunek"_s), lnDrawing);
    EXPECT_EQ(layers.FindLayer(u"Tło"_s), lnNone);

    load(doc, u"[OBSZAR]\nP1.X=0\n[POLE]\nNRP=1\n"_s);
    EXPECT_EQ(layers.FindLayer(u"Tło"_s), lnBackground);
    EXPECT_EQ(layers.FindLayer(u"Rysunek"_s), lnNone);

    // A list bound to no document is empty; binding builds it.
    TLayerList loose;
    EXPECT_EQ(loose.Count(), 0);
    loose.SetFormulData(&doc);
    EXPECT_EQ(loose.Count(), 2);
}

TEST(Layers, ActiveLayers)
{
    TActiveLayers active;
    active.Add(3);
    active.Add(2);
    active.Add(3);
    EXPECT_EQ(itemsOf(active), QList<int>({2, 3}));
    EXPECT_TRUE(active.ContainsLayer(3));
    EXPECT_FALSE(active.ContainsLayer(1));
    // The argument is a layer number, not a position. Taken as a position, 1 would have removed
    // layer 3; as a number it is absent and nothing changes.
    active.RemoveLayer(1);
    EXPECT_EQ(itemsOf(active), QList<int>({2, 3}));
    active.RemoveLayer(2);
    EXPECT_EQ(itemsOf(active), QList<int>({3}));
}

TEST(Layers, CorrectionVariantsOfADefinition)
{
    TFormulData doc;
    load(doc, uR"([OPIS]
SYMBOL=X
[KOREKTY]
[KOREKTA_1]
nazwa=Dane
IdLayers=2,3
[KOREKTA_2]
nazwa=Tylko dane
caption=Same dane
[KOREKTA_3]
IdLayers=x
[KOREKTA_4]
IdLayers=1,z,3
)"_s);
    TLayersCorrects corrects;
    corrects.LoadFromStrings(doc.GetCorrections());
    ASSERT_EQ(corrects.Count(), 4);
    EXPECT_EQ(corrects.GetName(0), u"KOREKTA_1"_s);
    EXPECT_EQ(corrects.IndexOfName(u"korekta_3"_s), 2);
    EXPECT_EQ(corrects.IndexOfName(u"KOREKTA_9"_s), -1);

    // A caption entry wins over nazwa, which serves when there is none. A missing IdLayers means
    // layer 2 alone, but one unreadable entry voids the whole list, so 1,z,3 gives no layers and
    // not 1 and 3. The [KOREKTY] heading is not counted as a variant.
    const struct {
        int index;
        QString caption;
        QList<int> layers;
    } cases[] = {
        {0, u"Dane"_s, {2, 3}},
        {1, u"Same dane"_s, {2}},
        {2, QString(), {}},
        {3, QString(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(corrects.GetCaption(c.index), c.caption) << c.index;
        EXPECT_EQ(itemsOf(corrects.GetLayerIDs(c.index)), c.layers) << c.index;
    }

    // Loading anew replaces the variants.
    TStringList lines;
    lines.SetText(u"[KOREKTA_A]\nnazwa=A\n"_s);
    corrects.LoadFromStrings(lines);
    EXPECT_EQ(corrects.Count(), 1);
    EXPECT_EQ(corrects.GetCaption(0), u"A"_s);
}
