/*
 * Checks how the text of a form definition becomes a document's fields, and that documents sharing
 * one parsed definition stay independent. load parses a text into elements owned by one document
 * and builds its fields, while ParseFormDefinition gives a definition that several documents take
 * through LoadDefinition. setUp then adds linked copies, orders and links, and describe turns the
 * outcome into text lines, so a document built alone can serve as the expected value for the
 * sharing ones. DefFields() is one table for the whole program, which is why tests that fill it
 * use form symbols of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "formengine/UAliases.h"
#include "formengine/UDIG.h"
#include "formengine/UCalcQueue.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulModule.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"

using namespace Qt::StringLiterals;

namespace {

// Parsing has to come first: BuildFormulFields gets no text, just the document, and makes the
// fields from the elements that parsing put there.
void load(TFormulData& doc, const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    ParseDefinitionText(&lines, &doc.OwnElements(), 1);
    BuildFormulFields(&doc, &doc.Fields());
}

// Field 30 is described through its three switches alone, so its group field has to be made by the
// builder. Field 46 occurs twice on purpose, and 10 to 12 carry nothing but a number, which shows
// the defaults.
const QString kForm = uR"([OPIS]
SYMBOL=BUD_1
OPIS=Formularz próbny
OPISK=Próbny
PUSTEPOLAPRZEKR=1
[ZESTAW]
A_ZAL=PITO
opis_ZAL=Załącznik
[HELPINDEX]
NPL=pomoc.chm
30_2=inny.htm
30=grupa.htm
45=kwota.htm
[POLE]
NRP=45
TYPPOLA=1
DOKL=2
[POLE]
NRP=46
NRTX=-46
[POLE]
NRP=46
NRTX=46a
[PRZELACZNIK]
NRP=30
NRPRZEL=1
NRTX=30a
[PRZELACZNIK]
NRP=30
NRPRZEL=2
TYP=2
[PRZELACZNIK]
NRP=30
NRPRZEL=3
[POLE]
NRP=10
[POLE]
NRP=11
[POLE]
NRP=12
[NAPIS]
NAPIS=Kwoty z części C
POLA=10..12
NRAKAPIT=1
[NAPIS]
NAPIS=Zaznacz jedno
POLA=30
)"_s;

}   // namespace

TEST(FieldBuilder, FullSymbols)
{
    EXPECT_EQ(MakeFullSymbol(u"30"_s, QString()), u"30"_s);
    EXPECT_EQ(MakeFullSymbol(u"30"_s, u"2"_s), u"30/2"_s);
    // The text is cut at the first slash, so 30/2/1 gives 30 and 2/1. An empty symbol makes the
    // call fail, but the parts are still filled in: /2 returns false and leaves 2 as the
    // sub-symbol.
    const struct {
        QString text, symbol, subSymbol;
        bool ok;
    } cases[] = {
        {u"30/2"_s, u"30"_s, u"2"_s, true},
        {u"30"_s, u"30"_s, QString(), true},
        {u"30/2/1"_s, u"30"_s, u"2/1"_s, true},
        {u"/2"_s, QString(), u"2"_s, false},
        {QString(), QString(), QString(), false},
    };
    for (const auto& c : cases) {
        QString symbol, subSymbol;
        EXPECT_EQ(SplitFullSymbol(c.text, symbol, subSymbol), c.ok) << c.text.toStdString();
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(subSymbol, c.subSymbol);
    }
}

TEST(FieldBuilder, ParameterTables)
{
    TParamsFields form;
    // The result is the position in a table ordered by key: 45 starts at 0, then 30/1 goes in
    // before it and also gets 0, so the second call for 45 reports 1.
    EXPECT_EQ(form.AddParams(u"45"_s, QString(), {{u"DECIMAL"_s, 0}}), 0);
    EXPECT_EQ(form.AddParams(u"30"_s, u"1"_s, {{u"ROUND"_s, 1.0}}), 0);
    EXPECT_EQ(form.AddParams(u"45"_s, QString(), {{u"ROUND"_s, 10}, {u"DATATYPE"_s, 3}}), 1) << "replaced";
    ASSERT_EQ(form.Count(), 2);
    EXPECT_EQ(form.GetKey(0), u"30/1"_s);
    const TParamsRec* rec = form.FindParams(u"45"_s, QString());
    ASSERT_NE(rec, nullptr);
    // Two parameters, not three: the second AddParams for 45 replaced the whole record, so the
    // earlier DECIMAL is gone and was not merged with ROUND and DATATYPE.
    ASSERT_EQ(rec->Count(), 2);
    TParamRec p;
    EXPECT_TRUE(rec->GetParam(1, p));
    EXPECT_EQ(p.Name, u"DATATYPE"_s);
    EXPECT_FALSE(rec->GetParam(2, p));
    EXPECT_EQ(form.FindParams(u"46"_s, QString()), nullptr);

    DefFields().AddFieldParams(u"TABELE_1"_s, u"45"_s, QString(), {{u"DECIMAL"_s, 0}});
    // The form was added as TABELE_1 and is found in small letters, so form symbols are matched
    // without regard to case.
    ASSERT_NE(DefFields().FindForm(u"tabele_1"_s), nullptr);
    EXPECT_EQ(DefFields().FindForm(u"TABELE_2"_s), nullptr);
}

TEST(FieldBuilder, DocumentSettingsFromTheDefinition)
{
    TFormulData doc;
    load(doc, kForm);
    EXPECT_EQ(doc.FormSymbol(), u"BUD_1"_s);
    EXPECT_EQ(doc.Title(), u"Formularz próbny"_s);
    EXPECT_EQ(doc.ShortTitle(), u"Próbny"_s);
    EXPECT_EQ(doc.GetAliases().GetAliasTarget(u"ZAL"_s), u"PITO"_s);
    EXPECT_EQ(doc.HelpFileName(), u"pomoc.chm"_s);
    // The help section has four lines but three topics: NPL names the help file and is not counted
    // in the index.
    EXPECT_EQ(doc.HelpIndex().Count(), 3);
    // PUSTEPOLAPRZEKR=1 in the definition arrives as strike-out value 4, and field 45 below takes
    // the same value from its document. The decimal separator and the date format are not in the
    // text, so those two checks pin down the defaults.
    EXPECT_EQ(doc.StrikeOut(), 4);
    EXPECT_EQ(doc.DecimalSeparator(), u',');
    EXPECT_EQ(doc.DateFormat(), u"dd-MM-yyyy"_s);
}

TEST(FieldBuilder, FieldsSwitchGroupsAndTheirDefinitions)
{
    TFormulData doc;
    load(doc, kForm);
    const TFormulFieldList& fields = doc.Fields();
    // 45, two of 46, switch 30/1 with its new group, 30/2, 30/3, 10, 11, 12.
    EXPECT_EQ(fields.Count(), 10);

    TFormulField* f45 = fields.FindField(u"45"_s);
    ASSERT_NE(f45, nullptr);
    EXPECT_EQ(f45->Kind(), fkAmount);
    EXPECT_EQ(f45->GetPage(), 1);
    EXPECT_EQ(f45->CheckChar(), u'X');
    EXPECT_EQ(f45->StrikeOut(), 4);
    EXPECT_EQ(f45->StrikeOutType(), 1);
    ASSERT_NE(f45->SourceElement(), nullptr);
    f45->SetValue(u"1234,5"_s);
    // Setting a value on a field is reported to its document. The switch group further down is
    // built without that report, hence its false TellsDocument.
    EXPECT_EQ(doc.LastChangedField(), f45);

    TFormulFieldList both;
    EXPECT_TRUE(fields.CollectFields(u"46"_s, QString(), &both));
    EXPECT_EQ(both.Count(), 2);
    // With the third argument true the search gives the second of the two fields numbered 46, the
    // one whose number text is 46a.
    EXPECT_EQ(fields.FindField(u"46"_s, QString(), true)->NumberText(), u"46a"_s);

    TFormulField* group = fields.FindByFullSymbol(u"30"_s);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Kind(), fkSwitchGroup);
    EXPECT_TRUE(group->Hidden());
    EXPECT_TRUE(group->ReadOnly());
    EXPECT_TRUE(group->NoTabStop());
    // The group has no section of its own; it takes the number text 30a from the definition of
    // switch 30/1.
    EXPECT_EQ(group->NumberText(), u"30a"_s);
    EXPECT_FALSE(group->OnChange());
    EXPECT_FALSE(group->TellsDocument());
    ASSERT_EQ(group->SwitchCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TFormulField* s = group->GetSwitch(i);
        EXPECT_EQ(s->SubSymbol(), QString::number(i + 1));
        EXPECT_EQ(s->Kind(), fkSwitch);
        EXPECT_TRUE(s->InGroup());
        EXPECT_EQ(s->GroupField(), group);
    }
    EXPECT_TRUE(group->GetSwitch(1)->Exclusive());
    // The group's text has one character more than there are switches, and the mark stands at the
    // switch's own number counted from 0: checking 30/3 puts the 1 at position 3, which gives
    // 0001.
    group->GetSwitch(2)->SetChecked(true);
    EXPECT_EQ(group->GetValueText(), u"0001"_s);
}

TEST(FieldBuilder, HelpTopicsAndHints)
{
    TFormulData doc;
    load(doc, kForm);
    const TFormulFieldList& fields = doc.Fields();
    EXPECT_EQ(fields.FindByFullSymbol(u"45"_s)->HelpTopic(), u"kwota.htm"_s);
    EXPECT_EQ(fields.FindByFullSymbol(u"30"_s)->HelpTopic(), u"grupa.htm"_s);
    // Switch 30/1 has no entry in the help index and falls back to the topic of 30, whereas the
    // key 30_2 is matched to switch 30/2.
    EXPECT_EQ(fields.FindByFullSymbol(u"30/1"_s)->HelpTopic(), u"grupa.htm"_s);
    EXPECT_EQ(fields.FindByFullSymbol(u"30/2"_s)->HelpTopic(), u"inny.htm"_s) << "its own topic stays";

    for (const char* symbol : {"10", "11", "12"})
        EXPECT_EQ(fields.FindByFullSymbol(QString::fromLatin1(symbol))->GetHint(), u"Kwoty z części C"_s) << symbol;
    // A caption for 30 reaches the switches of that number as well, and the range 10..12 above
    // covers both of its ends. Field 45 is named by no caption, so its hint stays empty.
    EXPECT_EQ(fields.FindByFullSymbol(u"30/3"_s)->GetHint(), u"Zaznacz jedno"_s);
    EXPECT_EQ(fields.FindByFullSymbol(u"45"_s)->GetHint(), QString());
}

TEST(FieldBuilder, DefaultParametersOfTheForm)
{
    // A form symbol of this test alone: the table lives as long as the program.
    DefFields().AddFieldParams(u"BUD_2"_s, u"45"_s, QString(), {{u"DECIMAL"_s, 0}, {u"ROUND"_s, 1}, {u"OTHER"_s, 5}});
    // The form has no field 99, so this entry must be passed over when the definition is loaded,
    // as must the parameter named OTHER above.
    DefFields().AddFieldParams(u"BUD_2"_s, u"99"_s, QString(), {{u"DECIMAL"_s, 3}});
    DefFields().AddFieldParams(u"BUD_2"_s, u"10"_s, QString(), {{u"DATATYPE"_s, 3}});
    TFormulData doc;
    load(doc, QString(kForm).replace(u"BUD_1"_s, u"BUD_2"_s));
    TFormulField* f45 = doc.Fields().FindField(u"45"_s);
    EXPECT_EQ(f45->Decimals(), 0);
    EXPECT_EQ(f45->RoundUnit(), 1.0);
    // The document's view of the element changes; the element, which other documents
    // of the definition share, stays as the definition has it.
    EXPECT_EQ(doc.ElementDecimals(*f45->SourceElement()), 0);
    EXPECT_EQ(doc.ElementRoundUnit(*f45->SourceElement()), 1.0);
    EXPECT_EQ(f45->SourceElement()->Decimals, 2);
    EXPECT_EQ(f45->SourceElement()->RoundUnit, 0.0);
    f45->SetValue(u"10,5"_s);
    f45->Reformat();
    // With no decimals and a rounding unit of 1, the half in 10,5 goes up, so Reformat leaves 11.
    EXPECT_EQ(f45->GetValueText(), u"11"_s);
    TFormulField* f10 = doc.Fields().FindField(u"10"_s);
    EXPECT_EQ(f10->Kind(), fkInteger);
    EXPECT_EQ(doc.ElementDataType(*f10->SourceElement()), fkInteger);
    // The DATATYPE parameter turns the field and the document's view of it into an integer, while
    // the shared element keeps the text type it has without TYPPOLA.
    EXPECT_EQ(f10->SourceElement()->DataType, fkText);

    // Both calls must simply return: a field without parameters and parameters without a field are
    // accepted, and nothing is checked beyond getting past them.
    ApplyFieldParams(f10, nullptr);
    ApplyFieldParams(nullptr, DefFields().FindForm(u"BUD_2"_s)->GetParams(0));
}

TEST(FieldBuilder, NothingWithoutDocumentOrList)
{
    TFormulData doc;
    BuildFormulFields(nullptr, &doc.Fields());
    BuildFormulFields(&doc, nullptr);
    EXPECT_EQ(doc.Fields().Count(), 0);

    // A definition read again replaces the fields.
    load(doc, kForm);
    // Clearing the definition has to empty the fields together with the elements, because a field
    // points to its element through SourceElement().
    doc.ClearDefinition();
    EXPECT_EQ(doc.Fields().Count(), 0);
    EXPECT_EQ(doc.Elements().Count(), 0);
}

namespace {

// Fields that get linked copies (one a copy of a copy, one its own, one taken over,
// one of a field the form does not have), a switch group and hints.
const QString kCopiesForm = uR"([OPIS]
SYMBOL=KOPIE_1
[ZESTAW]
A_ZAL=PITO
opis_ZAL=Załącznik
[HELPINDEX]
41=kopia.htm
[POLE]
NRP=10
TYPPOLA=1
DOKL=2
SYMBOL1=NAZWISKO
[POLE]
NRP=11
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
NAPIS=Kwoty
POLA=10..12
)"_s;

// The rows read master number, number of the copy, number text and caption. Their order matters:
// 42 is copied from 40, which exists only after the first row has been applied. The row for 99 has
// no master in the form and adds nothing, and the one from 12 to 11 meets a field that is already
// there.
const TRTabPodpol kSubFields[] = {
    {10, 40, u"10a"_s, u"Pierwsza"_s},   {10, 41, u"10b"_s, u"Druga\u02D9linia"_s},
    {40, 42, u"10c"_s, QString()},       {11, 11, QString(), u"Razem"_s},
    {12, 11, u"11x"_s, u"Przeniesiona"_s}, {99, 50, u"50"_s, u"Brak"_s},
};
// Number 99 is not in the form, here and in the links of setUp, so the entry order and the links
// are also tried with a field that cannot be found.
const std::uint16_t kTabOrder[] = {30, 10, 11, 12, 99};
// Covers a range of several numbers, a range of one, and a range whose ends stand in falling
// order.
const TFieldRange kCalcOrder[] = {{10, 12}, {30, 30}, {42, 40}};

// The document's setup as the window and the calculation use it: its sub-fields,
// calculation order, entry order and links, in the order they are asked for.
void setUp(TFormulData& Doc, TPITFormulCalc& Calc)
{
    ApplySubFieldTable(&Doc, kSubFields);
    Calc.SetFormulData(&Doc);
    Calc.FirstRangeCall = true;
    Calc.SetFieldOrderRanges(kCalcOrder);
    ApplyTabOrder(&Doc, kTabOrder, true);
    Calc.AddFieldLinks({10, 30, 11, 99}, u"1"_s);
}

// Everything of the fields, their indexes and orders, with fields named by list position.
QStringList describe(TFormulData& Doc, TPITFormulCalc& Calc)
{
    const TFormulFieldList& list = Doc.Fields();
    // Pointers differ from document to document, but positions can be compared. A null pointer
    // gives -1, and a field that is not in this list gives -2, so a reference leading into another
    // document shows up as a difference.
    auto at = [&](const TObject* F) {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] == F)
                return i;
        return F ? -2 : -1;
    };
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i) {
        TFormulField* f = list[i];
        QStringList linked, switches;
        for (int k = 0; k < f->LinkedFieldCount(); ++k)
            linked << QString::number(at(f->GetLinkedField(k)));
        for (int k = 0; k < f->SwitchCount(); ++k)
            switches << QString::number(at(f->GetSwitch(k)));
        // Besides the plain properties, the line holds what the list's own searches answer for
        // this field by symbol, by number text and by neighbour. An index that still points at
        // another document's fields would therefore change the text. The values are left out;
        // describeShared adds them.
        lines << QStringList{f->GetFullSymbol(), f->NumberText(), f->GetNumberText(), QString::number(f->Kind()),
                             QString::number(f->Decimals()), QString::number(f->RoundUnit()),
                             QString::number(f->ReadOnly()), QString::number(f->NoTabStop()),
                             QString::number(f->Hidden()), QString::number(f->PositionNumber()),
                             QString::number(f->SwitchNumber()), QString::number(at(f->GroupField())),
                             switches.join(u','), QString::number(at(f->LinkedTo())), linked.join(u','),
                             f->HelpTopic(), f->LinkName(), f->GetHint(), f->DateLayout(), f->SymbolList(),
                             QString::number(f->GetPage()), QString::number(f->FormulData() == &Doc),
                             QString::number(at(list.FindField(f->Symbol(), f->SubSymbol(), false, false, true))),
                             QString::number(at(list.FindField(f->Symbol()))),
                             QString::number(at(list.FindByNumberText(f->GetNumberText()))),
                             QString::number(at(list.NextField(f))), QString::number(at(list.PriorField(f)))}
                     .join(u'|');
    }
    // 50 and 99 have no field here, so the answer to a failed search is compared as well.
    for (const int n : {10, 11, 12, 30, 40, 41, 42, 50, 99})
        lines << u"numbered %1: %2"_s.arg(n).arg(at(list.FindNumbered(n)));
    lines << u"first %1"_s.arg(at(list.NextField(nullptr)));
    for (const TTabsQueueItem& item : Doc.TabsQueue())
        lines << u"tab "_s + item.Symbol + u'/' + item.SubSymbol;
    for (int i = 0; i < Calc.CalcQueue().Count(); ++i)
        lines << u"calc %1 %2"_s.arg(Calc.CalcQueue()[i]).arg(at(Calc.CalcQueue().Field(i)));
    // Holding the shared pointer keeps the list alive while the reference below is in use, even if
    // the calculation were to take another list meanwhile.
    const std::shared_ptr<const TFieldLinkList> held = Calc.FieldLinks();
    const TFieldLinkList& links = *held;
    for (int i = 0; i < links.Count(); ++i)
        lines << u"link "_s + links[i] + u' ' + links.GetLinksOfField(links.GetFieldAt(i)) + u' '
                     + links.FindFieldByLinks(links.GetLinksAt(i));
    return lines;
}

}   // namespace

// Later documents of a definition copy the setup the first one made (fields, linked
// copies, indexes, orders): each is the document built field by field from its own
// definition, and holds nothing another document changes.
TEST(FieldBuilder, LaterDocumentsTakeTheFirstOnesSetupAsTheirOwn)
{
    TFormulData own;
    load(own, kCopiesForm);
    TPITFormulCalc ownCalc(nullptr);
    setUp(own, ownCalc);
    const QStringList expected = describe(own, ownCalc);
    // The definition yields six fields: 10, 11, 12, switches 30/1 and 30/2 and their group. The
    // sub-field table adds 40, 41 and 42, which makes nine; 50 is not made and 11 is reused.
    ASSERT_EQ(own.Fields().Count(), 9);

    TStringList lines;
    lines.SetText(kCopiesForm);
    const TFormDefinitionPtr definition = ParseFormDefinition(&lines, 1);
    std::unique_ptr<TFormulData> docs[4];
    std::unique_ptr<TPITFormulCalc> calcs[4];
    for (int i = 0; i < 4; ++i) {
        docs[i] = std::make_unique<TFormulData>();
        calcs[i] = std::make_unique<TPITFormulCalc>(nullptr);
        docs[i]->LoadDefinition(definition);
        setUp(*docs[i], *calcs[i]);
        EXPECT_EQ(describe(*docs[i], *calcs[i]), expected) << i;
    }

    // A copy takes its master's texts as its own document has them.
    TFormulData changedOwn, changed;
    load(changedOwn, kCopiesForm);
    changed.LoadDefinition(definition);
    // The texts are changed before setUp, so the linked copies are still to be made. The sharing
    // document may then not take the copies prepared for the others, whose master has the old
    // texts.
    for (TFormulData* d : {&changedOwn, &changed}) {
        d->FindField(u"10"_s)->SetDateLayout(u"yyyy"_s);
        d->FindField(u"10"_s)->SetHelpTopic(u"inna.htm"_s);
        d->FindField(u"10"_s)->SetSymbolList(u"IMIE"_s);
    }
    TPITFormulCalc changedOwnCalc(nullptr), changedCalc(nullptr);
    setUp(changedOwn, changedOwnCalc);
    setUp(changed, changedCalc);
    EXPECT_EQ(changed.FindField(u"40"_s)->HelpTopic(), u"inna.htm"_s);
    // The link text is the given 1, an @ and the field's symbol list, so it must show IMIE and not
    // the NAZWISKO of the definition.
    EXPECT_EQ(changedCalc.FieldLinks()->GetLinksOfField(u"10"_s), u"1@IMIE"_s);
    EXPECT_EQ(describe(changed, changedCalc), describe(changedOwn, changedOwnCalc));

    // What one document changes stays its own.
    TFormulData& first = *docs[1];
    first.FindField(u"40"_s)->SetValue(u"12"_s);
    first.FindField(u"10"_s)->SetReadOnly(true);
    first.FindField(u"41"_s)->SetLinkName(u"Inna"_s);
    first.FindField(u"42"_s)->SetNumberText(u"10d"_s);
    first.SetTabsQueue({{u"10"_s, QString()}});
    calcs[1]->CalcQueue().Clear();
    calcs[1]->ClearFieldLinks();
    for (const int i : {0, 2, 3}) {
        // Checked on its own because describe does not contain values.
        EXPECT_EQ(docs[i]->FindField(u"40"_s)->GetValueText(), QString()) << i;
        EXPECT_EQ(describe(*docs[i], *calcs[i]), expected) << i;
    }
    // The changed document finds its fields by what they are now.
    EXPECT_EQ(first.Fields().FindByNumberText(u"10d"_s), first.FindField(u"42"_s));
    // The search by number text has to forget the old text when SetNumberText gives the field a
    // new one, not merely learn the new one.
    EXPECT_EQ(first.Fields().FindByNumberText(u"10c"_s), nullptr);

    // A field joining one document is found there alone, and the others find what
    // they found.
    TFormulData& grown = *docs[2];
    TFormulField* added = grown.FindOrCreateFieldEx(u"77"_s, QString(), nullptr, true, 77);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(grown.Fields().FindField(u"77"_s), added);
    EXPECT_EQ(grown.Fields().FindNumbered(77), added);
    EXPECT_TRUE(grown.Fields().Contains(added));
    EXPECT_EQ(grown.Fields().FindField(u"10"_s), grown.FindField(u"10"_s));
    // From here on docs[1] and docs[2] have been changed on purpose, so just 0 and 3 can still be
    // held against the untouched state.
    for (const int i : {0, 3}) {
        EXPECT_EQ(docs[i]->Fields().FindField(u"77"_s), nullptr) << i;
        EXPECT_FALSE(docs[i]->Fields().Contains(added)) << i;
    }
    EXPECT_EQ(describe(*docs[3], *calcs[3]), expected);

    // Links that read alike are one list until a calculation changes its own.
    const auto linkText = [](TPITFormulCalc& Calc) {
        TStringList values;
        Calc.GetLinkedValues(values, true);
        return values.Text();
    };
    const QString linked = linkText(*calcs[0]);
    // Without this check, two empty texts would compare equal and the loop below would prove
    // nothing.
    ASSERT_FALSE(linked.isEmpty());
    for (const int i : {2, 3})
        EXPECT_EQ(linkText(*calcs[i]), linked) << i;
    calcs[2]->ClearFieldLinks();
    calcs[2]->AddFieldLink(u"10"_s, u"9@X"_s);
    calcs[3]->AddFieldLink(u"11"_s, u"9@Y"_s);
    EXPECT_EQ(linkText(*calcs[0]), linked);
    EXPECT_EQ(calcs[2]->FieldLinks()->Count(), 1);
    EXPECT_EQ(calcs[3]->FieldLinks()->GetLinksOfField(u"11"_s), u"9@Y"_s);
    // One more entry than in the first calculation: field 11 had no link of its own from setUp, so
    // 9@Y is an addition and the links taken from the shared list are still there.
    EXPECT_EQ(calcs[3]->FieldLinks()->Count(), calcs[0]->FieldLinks()->Count() + 1);
    EXPECT_EQ(describe(*docs[0], *calcs[0]), expected);

    // A calculation order taken from the first document's is each one's own too.
    TCalcQueue& queue = calcs[3]->CalcQueue();
    const int entries = queue.Count();
    // The entry at index 2 is read next and index 1 is deleted later, so the queue needs at least
    // three entries.
    ASSERT_GT(entries, 2);
    TFormulField* second = queue.Field(2);
    ASSERT_NE(second, nullptr);
    // The entry must lead to a field of this document, not to the matching field of the document
    // whose order was taken over.
    EXPECT_EQ(second->FormulData(), docs[3].get());
    TFormulField* joining = docs[3]->FindField(u"11"_s);
    queue.AddObject(u"zz"_s, joining);
    queue.Delete(1);
    // One entry was added and one deleted, so the count is as before, and what stood at index 2
    // has moved to index 1.
    EXPECT_EQ(queue.Count(), entries);
    EXPECT_EQ(queue.Field(1), second);
    EXPECT_EQ(queue.Field(queue.IndexOf(u"zz"_s)), joining);
    EXPECT_EQ(calcs[0]->CalcQueue().Count(), entries);
    EXPECT_EQ(describe(*docs[0], *calcs[0]), expected);

    // So are the element states of every document.
    const TSourceElement* element = docs[2]->FindField(u"10"_s)->SourceElement();
    ASSERT_NE(element, nullptr);
    const std::uint8_t decimals = docs[3]->ElementDecimals(*element);
    docs[2]->SetElementDecimals(*element, std::uint8_t(decimals + 1));
    EXPECT_EQ(docs[2]->ElementDecimals(*element), decimals + 1);
    EXPECT_EQ(docs[3]->ElementDecimals(*element), decimals);
}

namespace {

// Everything a document shares with the others of its definition, as describe gives it,
// with its values, element states and aliases.
QStringList describeShared(TFormulData& Doc, TPITFormulCalc& Calc)
{
    QStringList lines = describe(Doc, Calc);
    for (const TFormulField* f : Doc.Fields()) {
        lines << u"value "_s + f->GetFullSymbol() + u' ' + f->GetValueText();
        if (const TSourceElement* e = f->SourceElement())
            lines << u"element %1 %2 %3 %4"_s.arg(f->GetFullSymbol())
                         .arg(Doc.ElementDataType(*e))
                         .arg(Doc.ElementDecimals(*e))
                         .arg(Doc.ElementRoundUnit(*e));
    }
    // A document may have no aliases, in which case the pointer is null and no line is added.
    if (const TAliases* aliases = Doc.Aliases())
        lines << aliases->Lines().ToStringList();
    return lines;
}

// Documents of one definition in two windows, each with its calculation.
struct TTwoWindows {
    TFormDefinitionPtr Definition;
    TFormulCalcManager Windows[2];
    std::vector<std::pair<std::unique_ptr<TFormulData>, std::unique_ptr<TPITFormulCalc>>> Docs;

    explicit TTwoWindows(const QString& Form)
    {
        TStringList lines;
        lines.SetText(Form);
        Definition = ParseFormDefinition(&lines, 1);
    }
    int Make(int Window)
    {
        auto doc = std::make_unique<TFormulData>();
        auto calc = std::make_unique<TPITFormulCalc>(nullptr);
        // The manager is set before setUp, so that the orders and links are already made as part
        // of the chosen window.
        calc->SetCalcManager(&Windows[Window]);
        doc->LoadDefinition(Definition);
        setUp(*doc, *calc);
        Docs.emplace_back(std::move(doc), std::move(calc));
        return int(Docs.size()) - 1;
    }
    QStringList Describe(int I) { return describeShared(*Docs[I].first, *Docs[I].second); }
};

}   // namespace

// Whatever the window changes in one document of a form changes that document as it
// would one built alone, and no other document of the form: neither one in the same
// window or in another, nor one made after.
// Fields a module makes of its own before the sub-fields (a return's panel keeps its data
// in two) leave each later document the one built by itself, and the later ones still
// take the first one's setup: their lists stand as one prototype to the end.
TEST(FieldBuilder, FieldsAModuleMakesOfItsOwnKeepTheSetupTaken)
{
    const auto make = [](TFormulData* Doc) {
        // Called with false, FindOrCreateValueField just looks, and with true it makes the field.
        // Asking first lets the function run on a document that already has 901 and 902 without
        // touching them.
        for (const QString& symbol : {u"901"_s, u"902"_s})
            if (!Doc->FindOrCreateValueField(symbol, QString(), false, fkText, 0)) {
                TFormulField* made = Doc->FindOrCreateValueField(symbol, QString(), true, fkText, 0);
                made->SetMadeAhead(true);
                made->SetHidden(true);
            }
    };
    const auto setUpMade = [&](TFormulData& Doc, TPITFormulCalc& Calc) {
        // The module's fields have to come before setUp, whose first step makes the sub-fields.
        MakeFieldsAsStage(&Doc, make);
        setUp(Doc, Calc);
    };
    TFormulData own;
    load(own, kCopiesForm);
    TPITFormulCalc ownCalc(nullptr);
    setUpMade(own, ownCalc);
    const QStringList expected = describe(own, ownCalc);
    // The nine fields of this form plus 901 and 902.
    ASSERT_EQ(own.Fields().Count(), 11);

    TStringList lines;
    lines.SetText(kCopiesForm);
    const TFormDefinitionPtr definition = ParseFormDefinition(&lines, 1);
    std::unique_ptr<TFormulData> docs[3];
    std::unique_ptr<TPITFormulCalc> calcs[3];
    for (int i = 0; i < 3; ++i) {
        docs[i] = std::make_unique<TFormulData>();
        calcs[i] = std::make_unique<TPITFormulCalc>(nullptr);
        docs[i]->LoadDefinition(definition);
        setUpMade(*docs[i], *calcs[i]);
        EXPECT_EQ(describe(*docs[i], *calcs[i]), expected) << i;
        EXPECT_NE(docs[i]->Fields().Stage(), nullptr) << i;
        // Equal Stage() pointers mean that the later documents really took over the first one's
        // setup; equal descriptions alone would also come from building each list anew.
        EXPECT_EQ(docs[i]->Fields().Stage(), docs[0]->Fields().Stage()) << i;
    }

    // A document that makes other fields of its own stands as a prototype of its own.
    TFormulData other;
    other.LoadDefinition(definition);
    TPITFormulCalc otherCalc(nullptr);
    MakeFieldsAsStage(&other, [](TFormulData* Doc) { Doc->FindOrCreateValueField(u"903"_s, QString(), true, fkText, 0); });
    // Same definition but another field made ahead, so the stage of the first documents does not
    // fit, and neither side may see the other's field.
    setUp(other, otherCalc);
    EXPECT_NE(other.Fields().Stage(), docs[0]->Fields().Stage());
    EXPECT_NE(other.FindField(u"903"_s), nullptr);
    EXPECT_EQ(other.FindField(u"901"_s), nullptr);
    EXPECT_EQ(docs[1]->FindField(u"903"_s), nullptr);
}

// Each change is made to a document built alone and to the second of four sharing ones. Those two
// must agree afterwards, while the other three, and documents made later in either window, must
// still read as before the change. A fresh set is built for each change, so that one cannot hide
// the effect of another.
TEST(FieldBuilder, AChangeToOneDocumentLeavesEveryOtherDocumentOfItsFormAsItWas)
{
    using TChange = std::function<void(TFormulData&, TPITFormulCalc&)>;
    // A form symbol of this test alone, whose parameters give its documents element states.
    const QString form = QString(kCopiesForm).replace(u"KOPIE_1"_s, u"KOPIE_2"_s);
    DefFields().AddFieldParams(u"KOPIE_2"_s, u"10"_s, QString(), {{u"DECIMAL"_s, 1}, {u"ROUND"_s, 0.1}});
    const auto element = [](TFormulData& D) { return D.FindField(u"10"_s)->SourceElement(); };
    const struct {
        const char* Name;
        TChange Apply;
    } changes[] = {
        {"a value typed", [](TFormulData& D, TPITFormulCalc&) { D.FindField(u"40"_s)->SetValue(u"12"_s); }},
        {"a number text", [](TFormulData& D, TPITFormulCalc&) { D.FindField(u"42"_s)->SetNumberText(u"10d"_s); }},
        {"a field made read-only", [](TFormulData& D, TPITFormulCalc&) { D.FindField(u"10"_s)->SetReadOnly(true); }},
        {"a field added",
         [](TFormulData& D, TPITFormulCalc&) { D.FindOrCreateFieldEx(u"77"_s, QString(), nullptr, true, 77); }},
        {"the entry order", [](TFormulData& D, TPITFormulCalc&) { D.SetTabsQueue({{u"10"_s, QString()}}); }},
        {"a field joins the calculation order",
         [](TFormulData& D, TPITFormulCalc& C) { C.CalcQueue().InsertObject(1, u"zz"_s, D.FindField(u"11"_s)); }},
        {"an entry leaves the calculation order", [](TFormulData&, TPITFormulCalc& C) { C.CalcQueue().Delete(1); }},
        {"the links made anew for the spouse",
         [](TFormulData&, TPITFormulCalc& C) {
             C.ClearFieldLinks();
             C.AddFieldLinks({10, 11}, u"2"_s);
         }},
        {"a link added", [](TFormulData&, TPITFormulCalc& C) { C.AddFieldLink(u"11"_s, u"9@Y"_s); }},
        {"links cleared, read while empty and filled again",
         [](TFormulData&, TPITFormulCalc& C) {
             C.ClearFieldLinks();
             // The result is dropped on purpose: the call makes the list be read between clearing
             // and filling, a moment at which an empty list might be taken for one not yet made.
             C.FieldLinks();
             C.AddFieldLink(u"10"_s, u"9@X"_s);
         }},
        {"an element's decimals",
         [&](TFormulData& D, TPITFormulCalc&) {
             D.SetElementDecimals(*element(D), std::uint8_t(D.ElementDecimals(*element(D)) + 1));
         }},
        {"an element's rounding", [&](TFormulData& D, TPITFormulCalc&) { D.SetElementRoundUnit(*element(D), 100); }},
        {"an alias", [](TFormulData& D, TPITFormulCalc&) { D.GetAliases().AddLine(u"A_INNY=PITB"_s); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        TFormulData alone;
        load(alone, form);
        TPITFormulCalc aloneCalc(nullptr);
        setUp(alone, aloneCalc);
        const QStringList expected = describeShared(alone, aloneCalc);

        TTwoWindows set(form);
        // Documents 0 to 2 share the first window and 3 is in the second. Number 1 is the one
        // changed, so it has neighbours made before and after it and one in another window.
        for (const int window : {0, 0, 0, 1})
            set.Make(window);
        // If the four did not start out equal to the lone document, the comparisons after the
        // change would say nothing.
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(set.Describe(i), expected) << i;

        change.Apply(alone, aloneCalc);
        change.Apply(*set.Docs[1].first, *set.Docs[1].second);
        const QStringList changed = describeShared(alone, aloneCalc);
        // Guards the test itself: a change that describeShared cannot see would let the checks
        // below pass without meaning.
        ASSERT_NE(changed, expected);
        EXPECT_EQ(set.Describe(1), changed);
        for (const int i : {0, 2, 3})
            EXPECT_EQ(set.Describe(i), expected) << i;
        for (const int window : {0, 1}) {
            const int made = set.Make(window);
            EXPECT_EQ(set.Describe(made), expected) << "made after, window " << window;
            TPITFormulCalc& calc = *set.Docs[made].second;
            // A new document is cleared as well, after its description has been compared. Its
            // links must then stay at none and not be filled again from the list it shares.
            calc.ClearFieldLinks();
            EXPECT_EQ(calc.FieldLinks()->Count(), 0) << "cleared after, window " << window;
        }
    }
}
