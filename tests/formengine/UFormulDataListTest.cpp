#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/USetTransferIni.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

void load(TFormulData& Doc, const QString& Text)
{
    TStringList lines;
    lines.SetText(Text);
    Doc.LoadDefinition(&lines, 2, 1);
}

const QString kReturn = uR"([OPIS]
SYMBOL=PIT37
OPISK=PIT-37
[ZESTAW]
A_PITO_Z1=PITO
opis_PITO_Z1=Ulgi i odliczenia
A_PITD_Z1=PITD
opis_PITD_Z1=Wydatki mieszkaniowe
[POLE]
NRP=100
NRTX=100
TYPPOLA=1
DOKL=2
)"_s;

// A return with an attachment of its own, a spouse's return and an attachment
// shared by both returns, as a saved set is read: documents first, then links
// resolved by saved IDs.
class FormSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto* d : {&ret, &spouse, &pito, &pitd})
            *d = std::make_unique<TFormulData>();
        load(*ret, kReturn);
        load(*spouse, kReturn);
        spouse->SetAlias(u"PIT37_M"_s);
        load(*pito, u"[OPIS]\nSYMBOL=PITO\nOPISK=PIT/O\n[POLE]\nNRP=5\n"_s);
        pito->SetAlias(u"PITO_Z1"_s);
        load(*pitd, u"[OPIS]\nSYMBOL=PITD\nOPISK=PIT/D\n"_s);
        pitd->SetAlias(u"PITD_Z1"_s);

        pito->AddMainDataID(ret->ID());
        pitd->AddMainDataID(ret->ID());
        pitd->AddMainDataID(spouse->ID());
        spouse->AddLinkedDataID(ret->ID());
        pito->AddMainDataID(u"nieznany"_s);
        for (auto* d : {&ret, &spouse, &pito, &pitd})
            EXPECT_GE(set.AddData(d->get()), 0);
        set.ResolveDataIDs();
    }

    std::unique_ptr<TFormulData> ret, spouse, pito, pitd;
    TFormulDataList set;
};

}   // namespace

TEST_F(FormSet, LinksResolvedFromSavedIDs)
{
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(set.FindByID(pito->ID()), pito.get());
    EXPECT_EQ(pito->DataList(), &set);
    EXPECT_EQ(set.FindByAlias(u"pit37_m"_s), spouse.get());
    EXPECT_EQ(set.FindByAlias(u"PIT37"_s), ret.get());
    EXPECT_EQ(set.FindBySymbol(u"pitd"_s), pitd.get());
    EXPECT_EQ(set.FindBySymbolAndAlias(u"PIT37"_s, u"PIT37_M"_s), spouse.get());
    EXPECT_EQ(set.FindBySymbolAndAlias(u"PITO"_s, u"PIT37_M"_s), nullptr);

    EXPECT_EQ(ret->SubDataCount(), 2);
    EXPECT_EQ(ret->FindSubDataByAlias(u"pito_z1"_s, false), pito.get());
    EXPECT_EQ(pito->MainDataCount(), 1) << "an unknown ID links nothing";
    EXPECT_EQ(pito->MainDataIDCount(), 2) << "the saved IDs stay as read";
    EXPECT_EQ(pitd->MainDataCount(), 2);
    EXPECT_EQ(spouse->FindSubDataByAlias(u"PITD_Z1"_s, false), pitd.get());
    EXPECT_EQ(ret->FindLinkedDataByAlias(u"PIT37_M"_s), spouse.get());
    EXPECT_EQ(spouse->FindLinkedDataByAlias(u"PIT37"_s), ret.get());

    // The spouse's return is reached through the attachment both returns share.
    EXPECT_EQ(ret->FindSubDataByAlias(u"PIT37_M"_s, false), nullptr);
    EXPECT_EQ(ret->FindSubDataByAlias(u"PIT37_M"_s, true), spouse.get());
    EXPECT_EQ(ret->FindSubDataByAlias(u"BRAK"_s, true), nullptr);
}

TEST_F(FormSet, CaptionsNameTheReturnsWhenTheSetHasTwo)
{
    EXPECT_EQ(pito->GetCaption(false), u"Ulgi i odliczenia do: PIT-37"_s);
    EXPECT_EQ(pitd->GetCaption(false), u"Wydatki mieszkaniowe do: PIT-37, PIT-37"_s);
    spouse->SetShortUserCaption(u"PIT-37 małżonka"_s);
    EXPECT_EQ(pitd->GetMainDataCaptions(), u"PIT-37, PIT-37 małżonka"_s);
    pito->SetShortUserCaption(u"Moje ulgi"_s);
    EXPECT_EQ(pito->GetCaption(true), u"Moje ulgi do: PIT-37"_s);
    EXPECT_EQ(ret->GetCaption(true), u"PIT-37"_s);

    // With one return in the set the attachment's own caption stands alone.
    spouse.reset();
    EXPECT_EQ(pito->GetCaption(false), u"Ulgi i odliczenia"_s);
}

// A pass over the captions inside another keeps the count the outer one froze.
TEST_F(FormSet, TheTopLevelCountThawsWithTheOutermostFreeze)
{
    set.FreezeTopLevelCount(true);
    set.FreezeTopLevelCount(true);
    spouse.reset();
    set.FreezeTopLevelCount(false);
    EXPECT_EQ(set.TopLevelCount(), 2);
    EXPECT_EQ(pito->GetCaption(false), u"Ulgi i odliczenia do: PIT-37"_s);
    set.FreezeTopLevelCount(false);
    EXPECT_EQ(set.TopLevelCount(), 1);
    EXPECT_EQ(pito->GetCaption(false), u"Ulgi i odliczenia"_s);
}

TEST_F(FormSet, FreeingADocumentLeavesNoLinkToIt)
{
    pitd.reset();
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(ret->SubDataCount(), 1);
    EXPECT_EQ(spouse->SubDataCount(), 0);
    EXPECT_EQ(spouse->GetSubData(0), nullptr);
    EXPECT_EQ(ret->FindSubDataByAlias(u"PIT37_M"_s, true), nullptr);

    spouse.reset();
    EXPECT_EQ(ret->LinkedDataCount(), 0);
    EXPECT_EQ(ret->FindLinkedDataByAlias(u"PIT37_M"_s), nullptr);

    ret.reset();
    EXPECT_EQ(pito->MainDataCount(), 0);
    EXPECT_EQ(set.Count(), 1);
}

TEST_F(FormSet, SetFreedBeforeItsDocuments)
{
    auto list = std::make_unique<TFormulDataList>();
    TFormulData a, b;
    list->AddData(&a);
    b.SetDataList(list.get());
    EXPECT_EQ(list->IndexOfData(&b), 1 - list->IndexOfData(&a));
    list.reset();
    EXPECT_EQ(a.DataList(), nullptr);
    EXPECT_EQ(b.DataList(), nullptr);
    b.SetDataList(&set);
    EXPECT_EQ(set.FindByID(b.ID()), &b);
}

TEST_F(FormSet, IDsKeyTheSet)
{
    const QString old = pito->ID();
    pito->SetID(u"nowe"_s);
    EXPECT_EQ(set.FindByID(old), nullptr);
    EXPECT_EQ(set.FindByID(u"NOWE"_s), pito.get());

    // A second document under a taken ID is refused and must not push the first out.
    TFormulData twin;
    twin.SetID(u"nowe"_s);
    EXPECT_EQ(set.AddData(&twin), -1);
    EXPECT_EQ(twin.DataList(), nullptr);
    set.RemoveData(&twin);
    EXPECT_EQ(set.FindByID(u"nowe"_s), pito.get());
    EXPECT_EQ(set.AddData(nullptr), -1);

    pito->SetDataList(nullptr);
    EXPECT_EQ(set.IndexOfData(pito.get()), -1);
    EXPECT_EQ(pito->DataList(), nullptr);
}

TEST_F(FormSet, RenamedAttachmentStaysAttachedUnderItsNewAlias)
{
    pito->SetAlias(u"PITO_Z2"_s);
    EXPECT_EQ(pito->MainDataCount(), 1);
    EXPECT_EQ(ret->FindSubDataByAlias(u"PITO_Z1"_s, false), nullptr);
    EXPECT_EQ(ret->FindSubDataByAlias(u"PITO_Z2"_s, false), pito.get());

    spouse->SetAlias(u"PIT37_MM"_s);
    EXPECT_EQ(ret->FindLinkedDataByAlias(u"PIT37_M"_s), nullptr);
    EXPECT_EQ(ret->FindLinkedDataByAlias(u"PIT37_MM"_s), spouse.get());
}

TEST_F(FormSet, RemovingALinkUndoesBothSides)
{
    ret->RemoveSubData(pito.get());
    EXPECT_EQ(pito->MainDataCount(), 0);
    EXPECT_EQ(pito->GetMainData(0), nullptr);
    EXPECT_EQ(ret->IndexOfSubData(pito.get()), -1);

    pitd->UnlinkMainData(spouse.get());
    EXPECT_EQ(spouse->SubDataCount(), 0);
    EXPECT_EQ(pitd->MainDataCount(), 1);

    ret->AddLinkedData(spouse.get());
    EXPECT_EQ(ret->LinkedDataCount(), 1);
    EXPECT_EQ(spouse->LinkedDataCount(), 1);
    spouse->RemoveLinkedData(ret.get());
    EXPECT_EQ(ret->LinkedDataCount(), 0);
    EXPECT_EQ(spouse->IndexOfLinkedData(ret.get()), -1);

    pito->AddMainData(pito.get());
    EXPECT_EQ(pito->MainDataCount(), 0) << "never its own attachment";
}

TEST(FormulDataList, ChainLinkedDatas)
{
    TFormulData a, b, c;
    a.SetAlias(u"A"_s);
    b.SetAlias(u"B"_s);
    c.SetAlias(u"C"_s);
    a.AddLinkedData(&c);
    a.AddLinkedData(&b);
    a.AddLinkedData(&b);
    EXPECT_EQ(a.LinkedDataCount(), 2);
    EXPECT_EQ(b.LinkedDataCount(), 1);

    a.ChainLinkedDatas();
    EXPECT_EQ(a.LinkedDataCount(), 1);
    EXPECT_EQ(a.GetLinkedData(0), &b);
    EXPECT_EQ(b.LinkedDataCount(), 2);
    EXPECT_GE(b.IndexOfLinkedData(&a), 0);
    EXPECT_GE(b.IndexOfLinkedData(&c), 0);
    EXPECT_EQ(c.LinkedDataCount(), 1);
    EXPECT_EQ(c.GetLinkedData(0), &b);
    // Through the chain, one link deep.
    EXPECT_EQ(a.FindLinkedDataByAlias(u"c"_s), &c);
}

TEST(FormulDataList, PrintedState)
{
    const QDateTime first(QDate(2008, 3, 1), QTime(10, 0));
    const QDateTime second(QDate(2008, 3, 5), QTime(12, 30));
    TFormulData main, sub, other;
    sub.AddMainData(&main);
    EXPECT_FALSE(main.IsPrintedDeep(true));

    Clock::setFixed(first);
    sub.SetPrinted(true);
    Clock::setFixed(second);
    sub.SetPrinted(true);
    Clock::setFixed(QDateTime());
    EXPECT_EQ(DateTimeSerial::toDateTime(sub.FirstPrintDate()), first);
    EXPECT_EQ(DateTimeSerial::toDateTime(sub.LastPrintDate()), second);
    EXPECT_TRUE(sub.IsPrinted());
    EXPECT_FALSE(main.IsPrinted());
    EXPECT_TRUE(main.IsPrintedDeep(false)) << "through its attachment";
    EXPECT_FALSE(sub.IsPrintedDeep(false));

    sub.SetPrintedDeep(false, false);
    EXPECT_TRUE(sub.IsPrinted());
    EXPECT_FALSE(main.IsPrinted());
    main.SetPrintedDeep(false, false);
    EXPECT_FALSE(sub.IsPrinted());
    EXPECT_EQ(sub.LastPrintDate(), 0);
    other.SetPrintedDeep(true, true);
    EXPECT_TRUE(other.IsPrinted());
}

TEST(FormulDataList, MainLinksInACircleEndEveryWalk)
{
    TFormulDataList set;
    TFormulData a, b, top1, top2;
    for (TFormulData* d : {&a, &b, &top1, &top2}) {
        d->SetFormSymbol(u"F"_s);
        set.AddData(d);
    }
    a.SetShortUserCaption(u"A"_s);
    b.SetShortUserCaption(u"B"_s);
    a.AddMainData(&b);
    b.AddMainData(&a);
    EXPECT_TRUE(a.GetCaption(true).startsWith(u"A do: B"_s));
    EXPECT_FALSE(a.IsPrintedDeep(true));
    a.SetPrintedDeep(true, true);
    EXPECT_TRUE(b.IsPrinted());
}

TEST_F(FormSet, WritesTheSetTransferText)
{
    ret->FindField(u"100"_s)->SetValue(u"1234,50"_s);
    TStringList text;
    ASSERT_EQ(WriteFormSetsText(pito.get(), &text, true, true), 1);
    EXPECT_EQ(text[1], u"Count=2"_s);
    EXPECT_GE(text.IndexOf(u"Alias_2=PITD_Z1"_s), 0);
    EXPECT_GE(text.IndexOf(u"Alias_1=PIT37_M"_s), 0);
    EXPECT_GE(text.IndexOf(u"p100=1234.50"_s), 0);
    EXPECT_GE(text.IndexOf(u"Symbol=PITO"_s), 0);
}

// Two returns read with one ID: an attachment naming it cannot be told which one it means,
// and is linked to neither.
TEST(FormulDataList, AnIDReadTwiceLinksNothing)
{
    TFormulDataList set;
    const QString texts[] = {u"[PARAM]\nID=k01\n[FormulData]\n100=1\n"_s, u"[PARAM]\nID=k01\n[FormulData]\n100=2\n"_s,
                             u"[PARAM]\nID=k01_o\nMDID1=k01\n[FormulData]\n5=1\n"_s};
    std::unique_ptr<TFormulData> docs[3];
    for (int i = 0; i < 3; ++i) {
        docs[i] = std::make_unique<TFormulData>();
        load(*docs[i], i < 2 ? kReturn : u"[OPIS]\nSYMBOL=PITO\nOPISK=PIT/O\n[POLE]\nNRP=5\n"_s);
        docs[i]->SetDataList(&set);
        TStringList lines;
        lines.SetText(texts[i]);
        LoadDataFromStrings(*docs[i], &lines, false, false, false);
    }
    set.ResolveDataIDs();
    EXPECT_EQ(docs[0]->ID(), u"k01"_s);
    EXPECT_EQ(docs[1]->GetVariable(TakenIDVariable()).toString(), u"k01"_s);
    EXPECT_EQ(docs[2]->MainDataCount(), 0);
}

// The documents of a set read from Texts, their links resolved.
std::vector<std::unique_ptr<TFormulData>> readSet(TFormulDataList& Set, const QStringList& Texts)
{
    std::vector<std::unique_ptr<TFormulData>> docs;
    for (const QString& text : Texts) {
        auto doc = std::make_unique<TFormulData>();
        load(*doc, text.contains(u"MDID"_s) ? u"[OPIS]\nSYMBOL=PITO\nOPISK=PIT/O\n[POLE]\nNRP=5\n"_s : kReturn);
        doc->SetDataList(&Set);
        TStringList lines;
        lines.SetText(text);
        LoadDataFromStrings(*doc, &lines, false, false, false);
        docs.push_back(std::move(doc));
    }
    Set.ResolveDataIDs();
    return docs;
}

// An empty MDID line names no document, whichever document holds an empty ID: the attachment
// stands alone, in no circle of its own.
TEST(FormulDataList, AnEmptyMainIDLinksNothing)
{
    for (const QStringList& texts :
         {QStringList{u"[PARAM]\nID=\n[FormulData]\n100=1\n"_s, u"[PARAM]\nID=k01_o\nMDID1=\n[FormulData]\n5=1\n"_s},
          QStringList{u"[PARAM]\nID=k01\n[FormulData]\n100=1\n"_s, u"[PARAM]\nID=\nMDID1=\n[FormulData]\n5=1\n"_s}}) {
        SCOPED_TRACE(qPrintable(texts.join(u" | "_s)));
        TFormulDataList set;
        const auto docs = readSet(set, texts);
        EXPECT_EQ(docs[1]->MainDataCount(), 0);
        EXPECT_EQ(docs[1]->MainDataIDCount(), 1);
        EXPECT_EQ(docs[1]->GetMainDataID(0), QString());
        EXPECT_TRUE(set.MainCycles().isEmpty());
    }
}

// A document read with an ID another one holds gets that ID with the first free number after
// "~": the same text read again gives the same IDs, never one made from the clock.
TEST(FormulDataList, AnIDGivenAgainIsGivenAnotherByItsNumber)
{
    const QStringList texts{u"[PARAM]\nID=k01\n[FormulData]\n100=1\n"_s, u"[PARAM]\nID=k01~2\n[FormulData]\n100=2\n"_s,
                            u"[PARAM]\nID=k01\n[FormulData]\n100=3\n"_s, u"[PARAM]\nID=\n[FormulData]\n100=4\n"_s,
                            u"[PARAM]\nID=\n[FormulData]\n100=5\n"_s};
    for (int run = 0; run < 2; ++run) {
        TFormulDataList set;
        const auto docs = readSet(set, texts);
        QStringList ids;
        for (const auto& d : docs)
            ids << d->ID();
        EXPECT_EQ(ids, QStringList({u"k01"_s, u"k01~2"_s, u"k01~3"_s, QString(), u"~2"_s}));
    }
}

// A number let go, by a document leaving the set or taking another ID, is the first free one
// again; the numbers still held are passed over, the letter case of the ID given aside.
TEST(FormulDataList, ANumberLetGoIsGivenAgain)
{
    const QString k01 = u"[PARAM]\nID=k01\n[FormulData]\n100=1\n"_s;
    TFormulDataList set;
    auto docs = readSet(set, {k01, k01, k01, k01});
    QStringList ids;
    for (const auto& d : docs)
        ids << d->ID();
    ASSERT_EQ(ids, QStringList({u"k01"_s, u"k01~2"_s, u"k01~3"_s, u"k01~4"_s}));
    docs[1]->SetDataList(nullptr);
    docs[2]->SetID(u"inny"_s);
    const auto more = readSet(set, {k01, u"[PARAM]\nID=K01\n[FormulData]\n100=1\n"_s, k01});
    ids.clear();
    for (const auto& d : more)
        ids << d->ID();
    EXPECT_EQ(ids, QStringList({u"k01~2"_s, u"K01~3"_s, u"k01~5"_s}));
}

TEST(FormulDataList, TemporaryListHoldsEachDocumentOnce)
{
    TFormulData a, b;
    TTempFormulList list;
    EXPECT_EQ(list.AddOnce(&a), 0);
    EXPECT_EQ(list.AddOnce(&b), 1);
    EXPECT_EQ(list.AddOnce(&a), -1);
    EXPECT_EQ(list.AddOnce(nullptr), -1);
    EXPECT_EQ(list.GetData(1), &b);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Contains(&a));
}

// Main documents named round in a circle, of two, of three and a document naming itself,
// and an attachment of a circle's return: the circles are left unlinked and told, each
// from its first document in the set and in the order its links go round; the attachment
// keeps its return.
TEST(MainCircles, AreToldAndLeftUnlinked)
{
    const QStringList ids{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
    std::vector<std::unique_ptr<TFormulData>> docs;
    TFormulDataList set;
    for (const QString& id : ids) {
        docs.push_back(std::make_unique<TFormulData>());
        docs.back()->SetID(id);
    }
    const auto doc = [&](const QString& Id) { return docs[ids.indexOf(Id)].get(); };
    const std::pair<QString, QString> named[] = {
        {u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}, {u"c"_s, u"a"_s}, {u"d"_s, u"d"_s},
        {u"e"_s, u"g"_s}, {u"g"_s, u"f"_s}, {u"f"_s, u"e"_s}, {u"h"_s, u"f"_s},
    };
    // Added from the last: the set's order, not the order of adding, decides.
    for (const auto& [id, main] : named)
        doc(id)->AddMainDataID(main);
    for (auto it = docs.rbegin(); it != docs.rend(); ++it)
        ASSERT_GE(set.AddData(it->get()), 0);
    set.ResolveDataIDs();

    QStringList told;
    for (const QList<TMainLink>& links : set.MainCycles()) {
        QStringList round;
        for (const TMainLink& link : links)
            round << link.Document->ID() + u'>' + link.Main->ID();
        told << round.join(u' ');
    }
    EXPECT_EQ(told, (QStringList{u"a>b b>a"_s, u"d>d"_s, u"e>g g>f f>e"_s}));
    for (const QString& id : {u"a"_s, u"b"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s})
        EXPECT_EQ(doc(id)->MainDataCount(), 0) << qPrintable(id);
    EXPECT_EQ(doc(u"c"_s)->GetMainData(0), doc(u"a"_s));
    EXPECT_EQ(doc(u"h"_s)->GetMainData(0), doc(u"f"_s));
    EXPECT_EQ(doc(u"a"_s)->SubDataCount(), 1);

    // Resolved again (another load into the set), the circles are the same; a document
    // gone takes its links with it.
    set.ResolveDataIDs();
    EXPECT_EQ(set.MainCycles().size(), 3);
    docs[ids.indexOf(u"d"_s)].reset();
    EXPECT_EQ(set.MainCycles().size(), 2);
}
