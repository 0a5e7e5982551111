/*
 * Checks the default calculation and tab order of a document's fields, and the links that carry
 * one value between fields of several documents. A field's symbol list is turned into a links text
 * such as 1@imie1,1@nazwisko, and fields are linked when their whole texts are equal. Values then
 * travel by push, by pull from ranked peers, or through name=value lines. The tests build small
 * documents with addField; link lists have to be filled before anything is pushed or pulled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Makes a field and hands it to the document's list; the tests keep the returned pointer only for
// use and do not delete it. The change handler holds the document by reference, so the document
// must be alive whenever the field's value changes.
TFormulField* addField(TFormulData& doc, const QString& symbol, const QString& subSymbol = QString(),
                       const QString& symbolList = QString(), std::uint8_t kind = fkText)
{
    auto* f = new TFormulField;
    f->SetFormulData(&doc);
    f->SetSymbol(symbol);
    f->SetSubSymbol(subSymbol);
    // An empty subsymbol gives switch number 0, as toInt returns 0 for text that is no number.
    f->SetSwitchNumber(subSymbol.toInt());
    f->SetKind(kind);
    f->SetSymbolList(symbolList);
    f->SetOnChange([&doc](TFormulField* sender) { doc.FieldChanged(sender); });
    doc.Fields().Add(f);
    return f;
}

QStringList queueFields(const TCalcQueue& q)
{
    QStringList out;
    for (int i = 0; i < q.Count(); ++i) {
        const TFormulField* f = q.Field(i);
        // A queue entry may have no field; it shows as a dash, so its position can still be
        // checked.
        out << (f ? f->Symbol() + u'/' + f->SubSymbol() : u"-"_s);
    }
    return out;
}

// A peer's links the test keeps itself.
std::shared_ptr<const TFieldLinkList> held(const TFieldLinkList& Links)
{
    // The aliasing constructor with an empty owner gives a pointer that counts and deletes
    // nothing, so Links must outlive every peer made from it.
    return {std::shared_ptr<void>(), &Links};
}

// A return and an attachment whose name fields share the names imie1 and nazwisko.
struct LinkedPair : ::testing::Test {
    TFormulData ret;
    TFormulData att;
    TFieldLinkList retLinks;
    TFieldLinkList attLinks;
    // Members are initialised in order of declaration, so the documents have to stay above the
    // fields that addField puts into them.
    TFormulField* retName = addField(ret, u"7"_s, {}, u"imie1,nazwisko"_s);
    TFormulField* retOther = addField(ret, u"8"_s, {}, u"imie1"_s);
    TFormulField* attName = addField(att, u"3"_s, {}, u"imie1, nazwisko"_s);
    TFormulField* attOther = addField(att, u"4"_s);

    void SetUp() override
    {
        // Group 1 goes in front of every name on both sides. One side registers by number and the
        // other by symbol, and field 7 and field 3 still end up with the same links text. Field 4
        // has no names to share.
        AddFieldLinksByNumbers(retLinks, ret, {7, 8}, u"1"_s);
        AddFieldLinksBySymbols(attLinks, att, {u"3"_s}, u"1"_s);
    }
    QList<TLinkPeer> peersOfReturn() { return {{&ret, held(retLinks), {}, TLinkRank::Main}}; }
    QList<TLinkPeer> peersOfAttachment() { return {{&att, held(attLinks), {}, TLinkRank::Sub}}; }
};

}   // namespace

TEST(CalcQueue, DefaultOrderRightAlignsSymbolsAndPutsGroupsForSwitches)
{
    TFormulData doc;
    addField(doc, u"10"_s, u"1"_s);
    addField(doc, u"10"_s);
    TFormulField* group = addField(doc, u"5"_s, {}, {}, fkSwitchGroup);
    for (const QString& sub : {u"2"_s, u"1"_s}) {
        TFormulField* s = addField(doc, u"5"_s, sub, {}, fkSwitch);
        s->SetGroupField(group);
    }
    addField(doc, u"2"_s);
    addField(doc, u"1"_s);

    TCalcQueue queue;
    // The stale entry must be gone afterwards: building replaces what the queue held.
    queue.AddObject(u"stale"_s, nullptr);
    BuildDefaultCalcQueue(queue, doc.Fields());
    // The calculation order holds the group 5/ in place of its two switches, and opens with an
    // entry that has no field.
    EXPECT_EQ(queueFields(queue), (QStringList{u"-"_s, u"1/"_s, u"2/"_s, u"5/"_s, u"10/"_s, u"10/1"_s}));
    EXPECT_EQ(queue[0], u" "_s);
    // Symbols are padded on the left to the width of the longest, here 2, so that 2 sorts before
    // 10 as text.
    EXPECT_EQ(queue[1], u" 1"_s);

    QStringList tabs;
    for (const TTabsQueueItem& it : BuildDefaultTabsQueue(doc.Fields()))
        tabs << it.Symbol + u'/' + it.SubSymbol;
    // The tab order does the reverse for switches: 5/1 and 5/2 are stops and the group is not.
    // They come by subsymbol although 2 was added first.
    EXPECT_EQ(tabs, (QStringList{u"1/"_s, u"2/"_s, u"5/1"_s, u"5/2"_s, u"10/"_s, u"10/1"_s}));
}

TEST(FieldLinkList, LinesAndBothIndexes)
{
    TFieldLinkList list;
    EXPECT_EQ(list.AddLinks(u"12"_s, u"1@imie1,1@nazwisko"_s), 0);
    EXPECT_EQ(list.AddLinks(u"30/2"_s, u"2@plec"_s), 1);
    EXPECT_EQ(list.GetLinksOfField(u"30/2"_s), u"2@plec"_s);
    EXPECT_EQ(list.FindFieldByLinks(u"1@IMIE1,1@nazwisko"_s), u"12"_s) << "case is ignored";
    EXPECT_EQ(list.FindFieldByLinks(u"1@imie1"_s), QString()) << "only the whole links text matches";
    EXPECT_EQ(list.GetLinksOfField(u"99"_s), QString());
    EXPECT_EQ(list.GetFieldAt(1), u"30/2"_s);
    EXPECT_EQ(list.GetLinksAt(0), u"1@imie1,1@nazwisko"_s);

    // Lines added after a look-up are found; of two alike the one added last answers.
    EXPECT_EQ(list.AddLinks(u"31"_s, u"2@plec"_s), 2);
    // Adding field 12 again appends a fourth line instead of replacing the first, which is why the
    // index is 3.
    EXPECT_EQ(list.AddLinks(u"12"_s, u"3@inne"_s), 3);
    EXPECT_EQ(list.FindFieldByLinks(u"2@plec"_s), u"31"_s);
    EXPECT_EQ(list.GetLinksOfField(u"12"_s), u"3@inne"_s);
    EXPECT_EQ(list.GetLinksOfField(u"31"_s), u"2@plec"_s);
    EXPECT_EQ(list.FindFieldByLinks(u"3@inne"_s), u"12"_s);

    // Clearing has to empty both look-ups along with the lines; otherwise 2@plec would still lead
    // to field 31.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetLinksOfField(u"12"_s), QString());
    EXPECT_EQ(list.FindFieldByLinks(u"2@plec"_s), QString());
    EXPECT_EQ(list.AddLinks(u"40"_s, u"2@plec"_s), 0);
    EXPECT_EQ(list.FindFieldByLinks(u"2@plec"_s), u"40"_s);
}

TEST(FieldLinks, RegistrationByGroupSymbolNumberAndSection)
{
    TFormulData doc;
    // The empty name between the two commas is dropped from the entries below.
    TFormulField* name = addField(doc, u"7"_s, {}, u"imie1,,nazwisko"_s);
    TFormulField* group = addField(doc, u"9"_s, {}, {}, fkSwitchGroup);
    TFormulField* sw = addField(doc, u"9"_s, u"1"_s, u"zonaty"_s, fkSwitch);
    sw->SetGroupField(group);

    EXPECT_EQ(FieldLinkEntries(name, u"1"_s, false), (QStringList{u"1@imie1"_s, u"1@nazwisko"_s}));
    // Without a group the names give no entries unless the last argument allows it; then they come
    // bare, with no @ part.
    EXPECT_TRUE(FieldLinkEntries(name, QString(), false).isEmpty());
    EXPECT_EQ(FieldLinkEntries(name, QString(), true), (QStringList{u"imie1"_s, u"nazwisko"_s}));
    EXPECT_TRUE(FieldLinkEntries(nullptr, u"1"_s, true).isEmpty());

    TFieldLinkList bySymbol;
    // Symbol 404 has no field in the document and adds no line, so the count below is 2.
    AddFieldLinksBySymbols(bySymbol, doc, {u"7"_s, u"9"_s, u"404"_s}, u"2"_s);
    EXPECT_EQ(bySymbol.GetLinksOfField(u"7"_s), u"2@imie1,2@nazwisko"_s);
    EXPECT_EQ(bySymbol.GetLinksOfField(u"9/1"_s), u"2@zonaty"_s) << "a group stands for its switches";
    EXPECT_EQ(bySymbol.Count(), 2);

    TFieldLinkList noGroup;
    // An empty group adds nothing when registering by symbols, whereas registering by numbers
    // keeps the bare names.
    AddFieldLinksBySymbols(noGroup, doc, {u"7"_s}, QString());
    EXPECT_EQ(noGroup.Count(), 0);
    AddFieldLinksByNumbers(noGroup, doc, {7}, QString());
    EXPECT_EQ(noGroup.GetLinksOfField(u"7"_s), u"imie1,nazwisko"_s);

    name->SetSection(u"1"_s);
    sw->SetSection(u"3"_s);
    TFieldLinkList built;
    // Here no group is passed: each field's own section serves as one, so 7 gets 1@ and 9/1 gets
    // 3@.
    BuildFieldLinks(built, doc);
    EXPECT_EQ(built.GetLinksOfField(u"7"_s), u"1@imie1,1@nazwisko"_s);
    EXPECT_EQ(built.GetLinksOfField(u"9/1"_s), u"3@zonaty"_s);
}

TEST_F(LinkedPair, OnlyTheSameLinksTextIsLinked)
{
    // The attachment's list has a blank after its comma and the return's has none, yet the texts
    // match: blanks are not part of a name.
    EXPECT_EQ(attLinks.FindFieldByLinks(retLinks.GetLinksOfField(u"7"_s)), u"3"_s);
    EXPECT_EQ(attLinks.FindFieldByLinks(retLinks.GetLinksOfField(u"8"_s)), QString());
}

TEST_F(LinkedPair, PushReachesTheLinkedFieldOfTheOtherDocument)
{
    retName->SetValue(u"KOWALSKI"_s);
    retOther->SetValue(u"JAN"_s);
    // The source document is among the peers too; its own field must come through with its value
    // unchanged.
    PushLinkedValues(retLinks, ret, {{&ret, held(retLinks), {}}, {&att, held(attLinks), {}}});
    EXPECT_EQ(attName->GetValueText(), u"KOWALSKI"_s);
    EXPECT_EQ(attOther->GetValueText(), QString());
    EXPECT_EQ(retName->GetValueText(), u"KOWALSKI"_s);
}

TEST_F(LinkedPair, PullTakesTheOtherValueOnceAndSparesTheTypedField)
{
    retName->SetValue(u"NOWAK"_s);
    EXPECT_TRUE(PullLinkedValue(attLinks, *attName, peersOfReturn(), nullptr));
    EXPECT_EQ(attName->GetValueText(), u"NOWAK"_s);
    // Both now agree: pulling either way changes nothing, so values cannot bounce.
    EXPECT_FALSE(PullLinkedValue(attLinks, *attName, peersOfReturn(), nullptr));
    EXPECT_FALSE(PullLinkedValue(retLinks, *retName, peersOfAttachment(), nullptr));

    attName->SetValue(u"WIŚNIEWSKA"_s);
    // The last argument is the field the user has just typed in. When it is the very field being
    // filled, nothing is pulled.
    EXPECT_FALSE(PullLinkedValue(attLinks, *attName, peersOfReturn(), attName));
    EXPECT_EQ(attName->GetValueText(), u"WIŚNIEWSKA"_s) << "what the user typed stays";

    // A field in the middle of its calculation takes no linked value; once the flag is off, the
    // same call succeeds.
    attName->SetCalculating(true);
    EXPECT_FALSE(PullLinkedValue(attLinks, *attName, peersOfReturn(), nullptr));
    attName->SetCalculating(false);
    EXPECT_TRUE(PullLinkedValue(attLinks, *attName, peersOfReturn(), nullptr));
    EXPECT_FALSE(PullLinkedValue(retLinks, *attOther, peersOfAttachment(), nullptr)) << "not linked";
}

// The attachment's name field pulls from its return, an attachment of its own, a sibling
// and a sibling left blank: the nearest rank that holds a value gives it (what the user
// has just typed nearest of all), whatever the order the peers come in.
TEST_F(LinkedPair, PullTakesTheNearestValueInAnyOrder)
{
    struct Peer {
        TFormulData doc;
        TFieldLinkList links;
        TFormulField* name = addField(doc, u"1"_s, {}, u"imie1,nazwisko"_s);
        Peer() { AddFieldLinksByNumbers(links, doc, {1}, u"1"_s); }
    };
    Peer main, sub, sibling, blank;
    // Typed: the sibling's value is what the user has just typed there.
    const struct {
        QString main, own, sub, sibling, taken;
        bool typed = false;
    } rows[] = {
        {u"KOWALSKI"_s, u"NOWAK"_s, u"WIŚNIEWSKI"_s, u"ZIELIŃSKI"_s, u"ZIELIŃSKI"_s, true},
        {u"KOWALSKI"_s, u"NOWAK"_s, u"WIŚNIEWSKI"_s, u"ZIELIŃSKI"_s, u"KOWALSKI"_s},
        // A name the user has just cleared is cleared here too.
        {u"KOWALSKI"_s, u"NOWAK"_s, u"WIŚNIEWSKI"_s, {}, {}, true},
        {u"KOWALSKI"_s, {}, {}, {}, u"KOWALSKI"_s},
        {{}, u"NOWAK"_s, u"WIŚNIEWSKI"_s, u"ZIELIŃSKI"_s, u"NOWAK"_s},
        {{}, {}, u"WIŚNIEWSKI"_s, u"ZIELIŃSKI"_s, u"WIŚNIEWSKI"_s},
        {{}, {}, {}, u"ZIELIŃSKI"_s, u"ZIELIŃSKI"_s},
        {{}, {}, {}, {}, {}},
    };
    const std::pair<Peer*, TLinkRank> ranked[] = {
        {&main, TLinkRank::Main}, {&sub, TLinkRank::Sub}, {&sibling, TLinkRank::Sibling}, {&blank, TLinkRank::Sibling}};
    for (const auto& row : rows) {
        // The indexes have to start sorted, as next_permutation stops after the last ordering;
        // from here the loop covers all 24.
        std::vector<int> order{0, 1, 2, 3};
        do {
            SCOPED_TRACE(testing::Message() << qPrintable(row.taken) << " order " << order[0] << order[1] << order[2]
                                            << order[3]);
            // Every value is set anew for each order, because the pull before may have overwritten
            // attName.
            main.name->SetValue(row.main);
            sub.name->SetValue(row.sub);
            sibling.name->SetValue(row.sibling);
            attName->SetValue(row.own);
            QList<TLinkPeer> peers;
            for (const int i : order)
                peers.append({&ranked[i].first->doc, held(ranked[i].first->links), {}, ranked[i].second});
            // The result tells whether the value changed, not whether a source was found: the
            // second row finds KOWALSKI in place of NOWAK and gives true, the last finds nothing
            // and gives false.
            EXPECT_EQ(PullLinkedValue(attLinks, *attName, peers, row.typed ? sibling.name : nullptr),
                      row.taken != row.own);
            EXPECT_EQ(attName->GetValueText(), row.taken);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(LinkedPair, PullPassesOverASourceThatCannotBeRead)
{
    attName->SetValue(u"NOWAK"_s);
    retName->SetValue(u"KOWALSKI"_s);
    // The reader given with the peer throws; the pull must catch that, report no change and keep
    // the old value.
    auto failing = [](const QString&, const QString&) -> QString { throw EQORError(u"błąd"_s); };
    EXPECT_FALSE(PullLinkedValue(attLinks, *attName, {{&ret, held(retLinks), failing, TLinkRank::Main}}, nullptr));
    EXPECT_EQ(attName->GetValueText(), u"NOWAK"_s);
}

TEST_F(LinkedPair, LinkedValuesOutAndIn)
{
    TFormulField* born = addField(ret, u"20"_s, {}, u"data_ur"_s, fkDate);
    born->SetDateFormat(u"dd-mm-yyyy"_s);
    born->SetDate(39448.0);
    retName->SetValue(u"KOWALSKI"_s);
    // The links made in SetUp lack field 20, so they are cleared and registered again with it.
    retLinks.Clear();
    AddFieldLinksByNumbers(retLinks, ret, {7, 8, 20}, u"1"_s);

    TStringList out;
    GetLinkedValues(retLinks, ret, out, false);
    // A field writes one line per name, so field 7 gives two. Field 8 is empty and is left out,
    // and the date goes out as its day number.
    EXPECT_EQ(out.ToStringList(),
              (QStringList{u"1@imie1=KOWALSKI"_s, u"1@nazwisko=KOWALSKI"_s, u"1@data_ur=39448"_s}));
    TStringList withEmpty;
    GetLinkedValues(retLinks, ret, withEmpty, true);
    // Asking for empty values adds the line of field 8, making four.
    EXPECT_EQ(withEmpty.Count(), 4);

    TFormulData other;
    TFieldLinkList otherLinks;
    TFormulField* name = addField(other, u"1"_s, {}, u"imie1,nazwisko"_s);
    TFormulField* date = addField(other, u"2"_s, {}, u"data_ur"_s, fkDate);
    date->SetDateFormat(u"dd-mm-yyyy"_s);
    AddFieldLinksByNumbers(otherLinks, other, {1, 2}, u"1"_s);

    TStringList in;
    // An underscore is accepted in place of the @ between group and name.
    in.Add(u"1_nazwisko=NOWAK"_s);
    in.Add(u"1_imie1=ADAM"_s);
    in.Add(u"1@data_ur=39449"_s);
    EXPECT_TRUE(SetLinkedValues(otherLinks, other, in));
    EXPECT_EQ(name->GetValueText(), u"NOWAK"_s) << "the earliest list line of the links wins";
    EXPECT_EQ(date->GetDate(), 39449.0);

    in.Clear();
    // A date link needs a number; a word is an error and not a skipped line.
    in.Add(u"1@data_ur=jutro"_s);
    EXPECT_THROW(SetLinkedValues(otherLinks, other, in), EQORError);
}

TEST_F(LinkedPair, SettingLinkedValuesPassesOverALinkWithoutItsField)
{
    // Field 99 does not exist in the attachment; its line must not keep the next link from being
    // set.
    TFieldLinkList links;
    links.AddLinks(u"99"_s, u"1@pesel"_s);
    links.AddLinks(u"3"_s, u"1@nazwisko"_s);
    TStringList in;
    in.Add(u"1@pesel=12345678901"_s);
    in.Add(u"1@nazwisko=NOWAK"_s);
    EXPECT_TRUE(SetLinkedValues(links, att, in));
    EXPECT_EQ(attName->GetValueText(), u"NOWAK"_s);
}
