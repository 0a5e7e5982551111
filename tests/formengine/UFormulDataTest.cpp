/*
 * Exercises one TFormulData from loading to destruction: the definition text is parsed into
 * elements, fields are built from them, and changed values travel back through the document to its
 * data links. Several tests build more than one document from a single parsed definition, so they
 * check both what is shared (elements, field texts, entry orders, the built field list) and that
 * one document's changes stay out of the others. The rest cover the update and loading brackets
 * that hold notices back, the lookup or creation of fields, and the resetting of check marks.
 * Pictures and default field parameters are reached without a document, so those tests touch state
 * outside the document under test.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/ULayers.h"
#include "formengine/USourceElements.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Loading this gives six fields: 10, 11, 12, the switches 30\1 and 30\2, and the group field 30
// made for the two switches. Counts in the tests below depend on that, so a section added here
// changes them. Field 20 has a help topic but no [POLE] section, which FindOrCreateFields relies
// on.
const QString kForm = uR"([OPIS]
SYMBOL=PROBA_1
OPIS=Formularz próbny
[HELPINDEX]
20=pomoc20.htm
[KARTKA]
NRSTR=1
[KARTKA]
NRSTR=2
[KARTKA]
NRSTR=3
[POLE]
NRP=10
TYPPOLA=1
DOKL=2
[POLE]
NRP=11
NRSTR=2
[POLE]
NRP=12
UKRYTE=1
[PRZELACZNIK]
NRP=30
NRPRZEL=1
[PRZELACZNIK]
NRP=30
NRPRZEL=2
[NAPIS]
NAPIS=Część A
[RYSUNEK]
NAZWA=proba_1_logo
RODZAJ=0
DANE=89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C4890000000B49444154789C63F80F040009FB03FDFB5E6B2B0000000049454E44AE426082
)"_s;

// Takes the stream route into the parser, so the text is first encoded as Windows-1250 bytes. The
// Polish letters in the titles therefore pass through the codec in both directions, and a title
// compared afterwards checks the decoding too.
void loadText(TFormulData& Doc, const QString& Text)
{
    QBuffer buffer;
    buffer.setData(Codec1250::fromUnicode(Text));
    buffer.open(QIODevice::ReadOnly);
    Doc.LoadDefinitionFromStream(&buffer, 2, 1);
}

// Records what the links of a document hear, in order.
struct LinkLog {
    // Declared before the links so that it is destroyed after them: the handlers write into this
    // list, and it has to exist for as long as a link can still call one.
    QStringList events;
    // The log owns the links, while a document given one holds only a plain pointer. Erasing an
    // entry here destroys the link, which is how the tests make a link go before its document.
    std::vector<std::unique_ptr<TDataLink>> links;

    // The handlers capture the address of this log, so a LinkLog must stay where it is once a link
    // has been made. The returned pointer stays valid when the vector grows, since only the
    // unique_ptrs move, and ends when its entry is erased.
    TDataLink* make(const QString& Name)
    {
        auto link = std::make_unique<TDataLink>();
        link->SetOnActivate([this, Name](TDataLink*) { events << u"on:"_s + Name; });
        link->SetOnDeactivate([this, Name](TDataLink*) { events << u"off:"_s + Name; });
        link->SetOnChange([this, Name](TDataLink*) { events << u"change:"_s + Name; });
        links.push_back(std::move(link));
        return links.back().get();
    }
};

}   // namespace

TEST(FormulData, LoadsDefinitionAndFindsItsFields)
{
    TFormulData doc;
    loadText(doc, kForm);
    EXPECT_EQ(doc.FormSymbol(), u"PROBA_1"_s);
    EXPECT_EQ(doc.Title(), u"Formularz próbny"_s);
    EXPECT_EQ(doc.GetPageCount(), 3);
    EXPECT_EQ(doc.GetPageListText(), u"1,2,3"_s);
    // An update left open by the loading would silence the document, because changes made inside
    // an update do not reach the links one by one.
    EXPECT_EQ(doc.UpdateCount(), 0);

    TFormulField* amount = doc.FindField(u"10"_s);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Kind(), fkAmount);
    ASSERT_NE(doc.FindField(u"11"_s), nullptr);
    EXPECT_EQ(doc.FindField(u"11"_s)->GetPage(), 2);
    EXPECT_EQ(doc.FindField(u"30"_s, u"2"_s)->Kind(), fkSwitch);
    EXPECT_EQ(doc.FindField(u"99"_s), nullptr);
    // A missing field gives a valid, empty string value and not an invalid QVariant, unlike
    // GetVariable for an unknown name.
    EXPECT_EQ(doc.GetFieldValue(u"99"_s, QString()), QVariant(QString()));

    // A built field reports its changes to the document.
    doc.SetChanged(false);
    amount->SetValue(u"12,50"_s);
    EXPECT_EQ(doc.LastChangedField(), amount);
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(doc.GetFieldValue(u"10"_s, QString()).toString(), amount->GetValue().toString());
    // Checking the value again is no change of the data.
    doc.SetChanged(false);
    // The flag is cleared first, so it would show if revalidation stored the value again as a
    // change. The text typed with its two decimals, 12,50, has to survive as well.
    doc.RevalidateFields();
    EXPECT_FALSE(doc.Changed());
    EXPECT_EQ(amount->GetValueText(), u"12,50"_s);
    amount->SetValue(u"13"_s);
    EXPECT_TRUE(doc.Changed());

    EXPECT_EQ(doc.Layers().FindLayer(u"Dane"_s), lnData);
    EXPECT_NE(FindPicture(u"proba_1_logo"_s), nullptr);

    // Reloading replaces fields and elements; the picture is counted once again, then once less.
    loadText(doc, kForm);
    // Two switches, not four: the group must not keep those of the first load. With creation
    // turned off, the empty sub-symbol still finds the group.
    EXPECT_EQ(doc.FindOrCreateField(u"30"_s, QString(), nullptr, false)->SwitchCount(), 2);
    EXPECT_EQ(doc.Fields().Count(), 6);
    EXPECT_NE(FindPicture(u"proba_1_logo"_s), nullptr);
}

// The picture has a name of its own because FindPicture searches outside the document. Were it
// proba_1_logo, another document loaded from kForm could keep it alive and hide a missing release.
TEST(FormulData, FreeingTheDocumentGivesItsPicturesBack)
{
    auto doc = std::make_unique<TFormulData>();
    loadText(*doc, uR"([RYSUNEK]
NAZWA=proba_2_logo
RODZAJ=0
DANE=89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C4890000000B49444154789C63F80F040009FB03FDFB5E6B2B0000000049454E44AE426082
)"_s);
    EXPECT_NE(FindPicture(u"proba_2_logo"_s), nullptr);
    doc.reset();
    EXPECT_EQ(FindPicture(u"proba_2_logo"_s), nullptr);
}

// Documents made from one parsed definition share its elements. What one of them
// changes of an element (a field's default parameters do) stays with that document:
// the other goes on with the element as the definition has it.
TEST(FormulData, DocumentsShareOneDefinitionEachWithWhatItChangedOfIt)
{
    TStringList lines;
    // Copies kForm before replacing, since replace works in place. With 10 the element counts as
    // fixing no decimals, which the number formatting at the end of the test depends on.
    lines.SetText(QString(kForm).replace(u"DOKL=2"_s, u"DOKL=10"_s));
    auto a = std::make_unique<TFormulData>();
    TFormulData b;
    {
        // The handle ends with this block, so from here on only the two documents keep the
        // definition alive. The checks after a.reset() would prove nothing if the test still held
        // it.
        const TFormDefinitionPtr definition = ParseFormDefinition(&lines, 1);
        a->LoadDefinition(definition);
        b.LoadDefinition(definition);
    }
    ASSERT_TRUE(a->Definition());
    EXPECT_EQ(a->Definition(), b.Definition());
    TFormulField* fa = a->FindField(u"10"_s);
    TFormulField* fb = b.FindField(u"10"_s);
    ASSERT_TRUE(fa && fb);
    // Both fields point at the very same element. The differing answers below can then come only
    // from what each document keeps for itself, not from two copies of the element.
    ASSERT_EQ(fa->SourceElement(), fb->SourceElement());
    const TSourceElement& element = *fa->SourceElement();

    TParamsRec params;
    params.SetParams({{u"DECIMAL"_s, 2}, {u"DATATYPE"_s, fkInteger}, {u"ROUND"_s, 0.01}});
    // The overrides are kept by the document and looked up by element: a answers 2 decimals, while
    // b falls through to the element's own 10. The element must stay unwritten, as b reads it too.
    ApplyFieldParams(fa, &params);
    EXPECT_EQ(a->ElementDecimals(element), 2);
    EXPECT_EQ(a->ElementDataType(element), fkInteger);
    EXPECT_EQ(a->ElementRoundUnit(element), 0.01);
    EXPECT_EQ(b.ElementDecimals(element), 10);
    EXPECT_EQ(b.ElementDataType(element), fkAmount);
    EXPECT_EQ(b.ElementRoundUnit(element), 0.0);
    EXPECT_EQ(element.Decimals, 10);
    EXPECT_EQ(element.DataType, fkAmount);
    // An amount whose element fixes no decimals shows those it has.
    EXPECT_EQ(fa->FormatNumberText(1234.5L), u"1 234,50"_s);
    // The same 1234.5 gets a padded zero in a, where 2 decimals are now set, and only the digit it
    // has in b, where the element still says 10.
    EXPECT_EQ(fb->FormatNumberText(1234.5L), u"1 234,5"_s);

    // The definition lives as long as a document made from it.
    a.reset();
    EXPECT_EQ(b.Fields().FindField(u"10"_s)->SourceElement()->Symbol, u"10"_s);
    EXPECT_GT(b.Elements().Count(), 0);
    b.ClearDefinition();
    EXPECT_EQ(b.Elements().Count(), 0);
}

// The texts of the fields (symbols, help topics, link names) are the same for every
// document made from one definition: the documents share them, yet a text one
// document changes stays with it.
TEST(FormulData, DocumentsOfADefinitionShareTheirFieldsTextsAndKeepTheirOwnChanges)
{
    TStringList lines;
    // Moves the help entries to fields that exist. The entry for 30 names only the symbol, yet the
    // switch 30\2 gets its topic from it.
    lines.SetText(QString(kForm).replace(u"20=pomoc20.htm"_s, u"10=pomoc10.htm\n30=pomoc30.htm"_s));
    const TFormDefinitionPtr definition = ParseFormDefinition(&lines, 1);
    TFormulData a, b;
    a.LoadDefinition(definition);
    b.LoadDefinition(definition);
    ASSERT_EQ(a.Fields().Count(), 6);
    ASSERT_EQ(b.Fields().Count(), a.Fields().Count());
    for (int i = 0; i < a.Fields().Count(); ++i) {
        const TFormulField* fa = a.Fields()[i];
        const TFormulField* fb = b.Fields()[i];
        // Compares addresses, not contents: equal texts held in two separate copies would fail
        // here.
        EXPECT_EQ(fa->SharedDefinition().constData(), fb->SharedDefinition().constData()) << i;
        EXPECT_EQ(fb->GetFullSymbol(), fa->GetFullSymbol());
        EXPECT_EQ(fb->GetNumberText(), fa->GetNumberText());
        EXPECT_EQ(fb->HelpTopic(), fa->HelpTopic());
    }
    EXPECT_EQ(b.FindField(u"10"_s)->HelpTopic(), u"pomoc10.htm"_s);
    EXPECT_EQ(b.FindField(u"30"_s, u"2"_s)->HelpTopic(), u"pomoc30.htm"_s);
    EXPECT_EQ(b.Fields().FindByNumberText(u"30\\2"_s), b.FindField(u"30"_s, u"2"_s));

    // Changes of one document.
    TFormulField* changed = b.FindField(u"10"_s);
    // Changes b in every way the loop below looks for in the others: a new field 10 with
    // sub-symbol a, another help topic, a link name and a number text.
    TFormulField* copy = b.CreateLinkedCopy(u"10"_s, u"a"_s, changed, u"10a"_s, u"Pierwsza"_s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LinkName(), u"Pierwsza"_s);
    changed->SetHelpTopic(u"inna.htm"_s);
    changed->SetLinkName(u"Kwota"_s);
    b.FindField(u"11"_s)->SetNumberText(u"11a"_s);
    EXPECT_EQ(b.Fields().FindByNumberText(u"11a"_s), b.FindField(u"11"_s));
    EXPECT_EQ(b.Fields().FindByNumberText(u"10a"_s), copy);

    // Made after b was changed. A change written into the shared texts instead of a private copy
    // would show up here even if a, built earlier, had escaped it.
    TFormulData c;
    c.LoadDefinition(definition);
    for (const TFormulData* other : {&a, &c}) {
        const TFormulField* same = other->FindField(u"10"_s);
        EXPECT_EQ(same->HelpTopic(), u"pomoc10.htm"_s);
        EXPECT_EQ(same->LinkName(), QString());
        EXPECT_EQ(other->Fields().FindByNumberText(u"11a"_s), nullptr);
        // A field with no sub-symbol is indexed by its symbol and a trailing backslash, in the
        // same pattern as 30\2 for a switch. In b this key was replaced by 11a; here it must still
        // work.
        EXPECT_NE(other->Fields().FindByNumberText(u"11\\"_s), nullptr);
        EXPECT_EQ(other->FindField(u"10"_s, u"a"_s), nullptr);
    }
    // A copy made alike in another document shares its texts with the first.
    TFormulField* copyC = c.CreateLinkedCopy(u"10"_s, u"a"_s, c.FindField(u"10"_s), u"10a"_s, u"Pierwsza"_s);
    ASSERT_NE(copyC, nullptr);
    EXPECT_EQ(copyC->SharedDefinition().constData(), copy->SharedDefinition().constData());
    EXPECT_EQ(c.Fields().FindByNumberText(u"10a"_s), copyC);
    copyC->SetLinkName(u"Druga"_s);
    EXPECT_EQ(copy->LinkName(), u"Pierwsza"_s);

    // Equal entry orders are one list; a document that changes its order changes only its own.
    const TTabsQueue order{{u"11"_s, QString()}, {u"10"_s, QString()}};
    a.SetTabsQueue(SharedTabsQueue(&a, order));
    // Building the list from iterators gives it storage of its own, so the equal addresses below
    // show that SharedTabsQueue matched the contents. Passing order itself could share storage
    // through Qt's implicit sharing alone.
    c.SetTabsQueue(SharedTabsQueue(&c, TTabsQueue(order.begin(), order.end())));
    EXPECT_EQ(a.TabsQueue(), order);
    EXPECT_EQ(a.TabsQueue().constData(), c.TabsQueue().constData());
    c.SetTabsQueue(SharedTabsQueue(&c, {{u"10"_s, QString()}}));
    EXPECT_EQ(a.TabsQueue(), order);
    EXPECT_EQ(c.TabsQueueCount(), 1);
}

TEST(FormulData, LaterDocumentsOfADefinitionCopyTheFirstOnesFieldList)
{
    TStringList lines;
    lines.SetText(kForm);
    const TFormDefinitionPtr definition = ParseFormDefinition(&lines, 1);
    TFormulData first, later;
    // The first load leaves the build plan with its prototype field list on the definition, and
    // the next load copies from it. The two loads must stay in this order for the copying path to
    // be tested.
    first.LoadDefinition(definition);
    ASSERT_NE(definition->BuildPlan(), nullptr);
    ASSERT_NE(definition->BuildPlan()->Prototype, nullptr);
    later.LoadDefinition(definition);
    const TFormulFieldList& a = first.Fields();
    const TFormulFieldList& b = later.Fields();
    ASSERT_EQ(b.Count(), a.Count());
    // Turns a field into its index so that two documents can be compared, as their pointers always
    // differ. Null gives -1 and a field outside the list gives -2, so a copied link still pointing
    // into the first document yields -2 against a real index and fails.
    auto position = [](const TFormulFieldList& List, const TFormulField* F) {
        for (int i = 0; i < List.Count(); ++i)
            if (List[i] == F)
                return i;
        return F ? -2 : -1;
    };
    for (int i = 0; i < a.Count(); ++i) {
        const TFormulField* fa = a[i];
        TFormulField* fb = b[i];
        EXPECT_NE(fb, fa);
        EXPECT_EQ(fb->FormulData(), &later);
        EXPECT_EQ(fb->GetFullSymbol(), fa->GetFullSymbol()) << i;
        EXPECT_EQ(fb->Kind(), fa->Kind()) << i;
        EXPECT_EQ(position(b, fb->GroupField()), position(a, fa->GroupField())) << i;
        EXPECT_EQ(fb->SwitchCount(), fa->SwitchCount()) << i;
        EXPECT_EQ(position(b, b.FindField(fb->Symbol(), fb->SubSymbol())), position(a, a.FindField(fa->Symbol(), fa->SubSymbol())));
        EXPECT_EQ(position(b, b.FindByNumberText(fb->GetNumberText())), position(a, a.FindByNumberText(fa->GetNumberText())));
        EXPECT_EQ(position(b, b.NextField(fb)), position(a, a.NextField(fa))) << i;
        EXPECT_EQ(position(b, b.PriorField(fb)), position(a, a.PriorField(fa))) << i;
    }
    // 31 is in neither document yet, so both sides give -1. It is created in the later one just
    // below.
    for (const int n : {10, 11, 12, 30, 31})
        EXPECT_EQ(position(b, b.FindNumbered(n)), position(a, a.FindNumbered(n))) << n;
    EXPECT_EQ(position(b, b.NextField(nullptr)), position(a, a.NextField(nullptr)));

    // The copied indexes go on as the document's own.
    TFormulField* added = later.FindOrCreateField(u"31"_s, QString(), nullptr, true);
    EXPECT_EQ(b.FindNumbered(31), added);
    EXPECT_EQ(a.FindNumbered(31), nullptr);
    later.FindField(u"10"_s)->SetValue(u"5"_s);
    EXPECT_EQ(later.LastChangedField(), later.FindField(u"10"_s));
}

// Loads a good form first, so a failure must drop the old definition as well as the half-read new
// one. Field 5 is valid and comes before the bad number 12a, yet it must not remain. The update
// count has to return to 0 although the load ends in an exception.
TEST(FormulData, DefinitionThatFailsToParseLeavesNothing)
{
    TFormulData doc;
    loadText(doc, kForm);
    EXPECT_THROW(loadText(doc, u"[POLE]\nNRP=5\n[POLE]\nP1.X=12a\n"_s), EQORError);
    EXPECT_EQ(doc.Fields().Count(), 0);
    EXPECT_EQ(doc.Elements().Count(), 0);
    EXPECT_EQ(doc.Layers().Count(), 0);
    EXPECT_EQ(doc.UpdateCount(), 0);
}

// An existing document without a definition and a null pointer are different cases: the first
// leaves the fields in place, the second clears everything.
TEST(FormulData, AssignOfNothingClearsTheDefinition)
{
    TFormulData doc, other;
    loadText(doc, kForm);
    const int count = doc.Fields().Count();
    doc.Assign(&other);
    EXPECT_EQ(doc.Fields().Count(), count);
    doc.Assign(nullptr);
    EXPECT_EQ(doc.Fields().Count(), 0);
    EXPECT_EQ(doc.Elements().Count(), 0);
    EXPECT_EQ(doc.GetPageListText(), QString());
}

TEST(FormulData, DataLinksHearActivationInOrderAndReverse)
{
    TFormulData doc;
    LinkLog log;
    doc.OnAfterActivate = [&](TFormulData*) { log.events << u"after-on"_s; };
    doc.OnAfterDeactivate = [&](TFormulData*) { log.events << u"after-off"_s; };
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
        doc.AddDataLink(log.make(name));
    // Each link is told the current state at the moment it is added, here inactive, so a link
    // never has to ask for it.
    EXPECT_EQ(log.events, QStringList({u"off:a"_s, u"off:b"_s, u"off:c"_s})) << "told the state when added";
    // Adding a link the document already has is ignored. A second entry would make it hear every
    // event twice.
    doc.AddDataLink(log.links[0].get());
    EXPECT_EQ(doc.DataLinkCount(), 3);

    log.events.clear();
    doc.SetActive(true);
    // Repeating the current state sends nothing, so the log below holds one round of calls. The
    // document's own handler runs after the last link.
    doc.SetActive(true);
    EXPECT_EQ(log.events, QStringList({u"on:a"_s, u"on:b"_s, u"on:c"_s, u"after-on"_s}));
    log.events.clear();
    doc.SetActive(false);
    EXPECT_EQ(log.events, QStringList({u"off:c"_s, u"off:b"_s, u"off:a"_s, u"after-off"_s}));

    doc.SetActive(true);
    log.events.clear();
    doc.AddDataLink(log.make(u"d"_s));
    EXPECT_EQ(log.events, QStringList({u"on:d"_s}));

    // A link that goes first leaves the document.
    log.links.erase(log.links.begin() + 1);
    EXPECT_EQ(doc.DataLinkCount(), 3);
    log.events.clear();
    doc.NotifyDataLinks();
    EXPECT_EQ(log.events, QStringList({u"change:a"_s, u"change:c"_s, u"change:d"_s}));
}

// One link is added to two documents, and both are destroyed before it, second first. The test has
// no value to compare; it fails by crashing if the link still holds a pointer to a freed document.
TEST(FormulData, LinkOutlivingItsDocumentIsForgotten)
{
    LinkLog log;
    TDataLink* link = log.make(u"a"_s);
    {
        TFormulData doc;
        doc.AddDataLink(link);
        TFormulData second;
        second.AddDataLink(link);
    }
    log.links.clear();   // the link's destructor must not reach the freed documents
    SUCCEED();
}

TEST(FormulData, ChangesInsideAnUpdateReachNoLink)
{
    TFormulData doc;
    loadText(doc, kForm);
    LinkLog log;
    doc.AddDataLink(log.make(u"a"_s));
    log.events.clear();
    TFormulField* f = doc.FindField(u"11"_s);

    doc.BeginUpdate();
    doc.BeginUpdate();
    // Neither the value set nor the modified mark is reported, and after the outer EndUpdate the
    // change flags of field and document are down. Code that needs to know of such a change must
    // mark it on the document, as SetNote does below.
    f->SetValue(u"abc"_s);
    f->SetModified(true);
    doc.EndUpdate();
    EXPECT_TRUE(log.events.isEmpty());
    doc.EndUpdate();
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_FALSE(doc.Changed());
    EXPECT_FALSE(f->ChangedFlag());
    EXPECT_FALSE(f->Modified());
    doc.EndUpdate();   // at 0: nothing
    EXPECT_EQ(doc.UpdateCount(), 0);

    // A change marked inside the update is reported once at its end.
    doc.BeginUpdate();
    doc.SetNote(u"uwaga"_s);
    doc.SetNote(u"uwaga"_s);
    doc.EndUpdate();
    // Two calls inside the update give a single notice, sent when the count reaches 0. The
    // document's changed flag is down again afterwards, so it cannot be used to tell that
    // something happened in the update.
    EXPECT_EQ(log.events, QStringList({u"change:a"_s}));
    EXPECT_FALSE(doc.Changed());

    log.events.clear();
    f->SetValue(u"xyz"_s);
    EXPECT_EQ(log.events, QStringList({u"change:a"_s}));
}

// Between BeginLoading and Loaded the request to activate is only remembered: Active() stays false
// and no link is told. Loaded then carries it out, so links never see a document that is active
// but half loaded.
TEST(FormulData, ActiveSetWhileLoadingTakesEffectInLoaded)
{
    TFormulData doc;
    LinkLog log;
    doc.AddDataLink(log.make(u"a"_s));
    log.events.clear();
    doc.BeginLoading();
    doc.SetActive(true);
    EXPECT_FALSE(doc.Active());
    EXPECT_TRUE(log.events.isEmpty());
    doc.Loaded();
    EXPECT_TRUE(doc.Active());
    EXPECT_EQ(log.events, QStringList({u"on:a"_s}));
}

TEST(FormulData, FindOrCreateFields)
{
    TFormulData doc;
    loadText(doc, kForm);
    EXPECT_TRUE(doc.AcceptUndefinedField());
    // Default parameters are held outside the document under form symbol, field symbol and
    // sub-symbol. They are added before field 20 is made, so that it comes out as fkInteger.
    DefFields().AddFieldParams(u"PROBA_1"_s, u"20"_s, QString(), {{u"DATATYPE"_s, fkInteger}});

    EXPECT_EQ(doc.FindOrCreateField(u"20"_s, QString(), nullptr, false), nullptr);
    const int count = doc.Fields().Count();
    TFormulField* made = doc.FindOrCreateFieldEx(u"20"_s, QString(), nullptr, true, 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(doc.Fields().Count(), count + 1);
    EXPECT_EQ(made->FormulData(), &doc);
    EXPECT_EQ(made->PositionNumber(), 7);
    EXPECT_EQ(made->Kind(), fkInteger) << "default parameters of the form";
    EXPECT_EQ(made->HelpTopic(), u"pomoc20.htm"_s);
    // The same symbol pair gives back the existing field, so asking again is harmless and the
    // field count does not grow.
    EXPECT_EQ(doc.FindOrCreateField(u"20"_s, QString(), nullptr, true), made);
    made->SetValue(5);
    EXPECT_EQ(doc.LastChangedField(), made);

    // The group of switches 30 is the pair with an empty sub-symbol.
    EXPECT_EQ(doc.FindOrCreateField(u"30"_s, QString(), nullptr, true)->Kind(), fkSwitchGroup);

    // A template gives its definition and flags.
    TFormulField* hidden = doc.FindField(u"12"_s);
    // The sub-symbol b makes this a new field next to 12. Hidden comes from UKRYTE=1 of the
    // template, as nothing else in the call asks for it.
    TFormulField* copy = doc.FindOrCreateField(u"12"_s, u"b"_s, hidden, true);
    EXPECT_TRUE(copy->Hidden());
    EXPECT_EQ(copy->SubSymbol(), u"b"_s);

    TFormulField* value = doc.FindOrCreateValueField(u"V1"_s, QString(), true, fkNumber, 0);
    EXPECT_EQ(value->Kind(), fkNumber);
    EXPECT_EQ(value->Decimals(), 10);
    // The pair alone decides the match: V1 is returned although it is a number and text is asked
    // for.
    EXPECT_EQ(doc.FindOrCreateValueField(u"V1"_s, QString(), true, fkText, 0), value);

    // A plain field reports nothing.
    doc.SetFieldValue(u"P1"_s, QString(), u"tekst"_s);
    TFormulField* plain = doc.FindField(u"P1"_s);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Kind(), fkText);
    EXPECT_EQ(doc.GetFieldValue(u"P1"_s, QString()).toString(), u"tekst"_s);
    // The last change reported is still that of field 20, though P1 has received a value since.
    // SetFieldValue created P1 as a plain text field that is not wired to the document.
    EXPECT_EQ(doc.LastChangedField(), made);
}

TEST(FormulData, LinkedCopyIsAnEditableCopyOfItsMaster)
{
    TFormulData doc;
    loadText(doc, kForm);
    TFormulField* master = doc.FindField(u"10"_s);
    // Set before copying, so that an editable copy shows the flag is not carried over, while the
    // kind and the position number are.
    master->SetReadOnly(true);
    master->SetPositionNumber(10);
    // The character U+02D9 stands for a line break in link names: the copy's name reads back with
    // a newline in its place.
    const QString name = u"Kwota"_s + QChar(0x02D9) + u"z poz. 10"_s;
    TFormulField* copy = doc.CreateLinkedCopy(u"10K"_s, QString(), master, u"10a"_s, name);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LinkedTo(), master);
    EXPECT_EQ(master->IndexOfLinkedField(copy), 0);
    EXPECT_FALSE(copy->ReadOnly());
    EXPECT_FALSE(copy->NoTabStop());
    EXPECT_EQ(copy->Kind(), fkAmount);
    EXPECT_EQ(copy->NumberText(), u"10a"_s);
    EXPECT_EQ(copy->PositionNumber(), 10);
    EXPECT_EQ(copy->LinkName(), u"Kwota\nz poz. 10"_s);
    EXPECT_EQ(doc.Fields().FindByNumberText(u"10a"_s), copy);

    EXPECT_EQ(doc.CreateLinkedCopy(u"10L"_s, QString(), nullptr, u"x"_s, QString()), nullptr);
    // The pair 10 with no sub-symbol already exists, so the existing field is returned, which here
    // is the master itself. It must not become linked to itself.
    EXPECT_EQ(doc.CreateLinkedCopy(u"10"_s, QString(), master, u"x"_s, QString()), master);
    EXPECT_EQ(master->LinkedTo(), nullptr);
}

TEST(FormulData, FieldNamesSortNumbersByValue)
{
    TFormulData doc;
    loadText(doc, uR"([POLE]
NRP=10a
[POLE]
NRP=10
[POLE]
NRP=2
[POLE]
NRP=3
TYPPOLA=1
[POLE]
NRP=4
UKRYTE=1
[PRZELACZNIK]
NRP=30
NRPRZEL=1
)"_s);
    // Field 3 is left out of the names for being read-only, 4 for being hidden and 2K for being a
    // linked copy. The group field 30 does not appear either, only its switch.
    doc.FindField(u"3"_s)->SetReadOnly(true);
    doc.CreateLinkedCopy(u"2K"_s, QString(), doc.FindField(u"2"_s), u"2k"_s, QString());
    TStringList names;
    names.Add(u"stale"_s);
    doc.GetFieldNames(names);
    // Ordered by numeric value, so 2 comes before 10, which plain text order would reverse; 10a
    // follows 10. The old entry is gone because the list is emptied before it is filled.
    EXPECT_EQ(names.ToStringList(), QStringList({u"2"_s, u"10"_s, u"10a"_s, u"30\\1"_s}));
    EXPECT_EQ(names.Objects(0), doc.FindField(u"2"_s));
}

TEST(FormulData, ResetCheckStateClearsMessagesAndMarks)
{
    TFormulData doc;
    loadText(doc, kForm);
    TFormulField* f = doc.FindField(u"10"_s);
    f->Errors().Add(u"źle"_s, 7, u"calc"_s);
    f->SetErrorKind(ekMismatch);
    f->SetCalcDone(true);
    f->SetCalcAssigned(true);
    doc.Errors().Add(u"z obliczeń"_s, 7, u"calc"_s);
    doc.Errors().Add(u"z odczytu"_s, 11);

    // A narrow reset: the messages filed under calc go from both field and document, and CalcDone
    // is cleared. The error kind, CalcAssigned and the document's message of type 11, filed
    // without a source, all stay.
    doc.ResetCheckState(false, true, u"calc"_s, true);
    EXPECT_EQ(f->Errors().Count(), 0);
    EXPECT_EQ(f->ErrorKind(), ekMismatch);
    EXPECT_FALSE(f->CalcDone());
    EXPECT_TRUE(f->CalcAssigned());
    ASSERT_EQ(doc.Errors().Count(), 1);
    EXPECT_EQ(doc.Errors().GetErrType(0), 11);

    // The wide reset takes what the first one spared: the error kind, the CalcAssigned mark and
    // the remaining message.
    doc.ResetCheckState(false, false, QString(), false);
    EXPECT_EQ(f->ErrorKind(), ekNone);
    EXPECT_FALSE(f->CalcAssigned());
    EXPECT_EQ(doc.Errors().Count(), 0);
}

TEST(FormulData, SettingsAndVariables)
{
    TFormulData doc;
    loadText(doc, kForm);
    EXPECT_FALSE(doc.ID().isEmpty());
    EXPECT_NE(doc.ID(), TFormulData().ID());
    EXPECT_TRUE(doc.FontDef());
    EXPECT_EQ(doc.GetCharset(), 238);
    // Until an alias is set, the form symbol stands in for it, so code looking documents up by
    // alias also finds unnamed ones.
    EXPECT_EQ(doc.GetAlias(), u"PROBA_1"_s);
    doc.SetAlias(u"PROBA_M"_s);
    EXPECT_EQ(doc.GetAlias(), u"PROBA_M"_s);

    doc.SetStrikeOut(4);
    doc.SetStrikeOutType(3);
    for (const TFormulField* f : doc.Fields()) {
        EXPECT_EQ(f->StrikeOut(), 4);
        EXPECT_EQ(f->StrikeOutType(), 3);
    }

    EXPECT_EQ(doc.GetDescription(true), u"Formularz próbny"_s);
    // The user's caption is used only when asked for with true; before it was set, true fell back
    // to the title of the form.
    doc.SetUserCaption(u"Jan"_s);
    EXPECT_EQ(doc.GetDescription(true), u"Jan"_s);
    EXPECT_EQ(doc.GetDescription(false), u"Formularz próbny"_s);

    doc.SetVariable(u"DataFileName"_s, u"a.zefo"_s);
    // Variable names ignore letter case, so this overwrites the first value instead of adding a
    // second variable.
    doc.SetVariable(u"datafilename"_s, u"b.zefo"_s);
    EXPECT_EQ(doc.GetVariable(u"DATAFILENAME"_s).toString(), u"b.zefo"_s);
    EXPECT_FALSE(doc.GetVariable(u"brak"_s).isValid());
    doc.ClearVariables();
    EXPECT_EQ(doc.Variables().Count(), 0);

    {
        // The document does not own its window and must notice its destruction: the pointer reads
        // null once the object is gone, instead of dangling.
        auto window = std::make_unique<QObject>();
        doc.SetWindow(window.get());
        EXPECT_EQ(doc.Window(), window.get());
    }
    EXPECT_EQ(doc.Window(), nullptr);
}
