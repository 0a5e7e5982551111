#include <gtest/gtest.h>

#include "formengine/UAliases.h"
#include "formengine/UDIG.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"

using namespace Qt::StringLiterals;

namespace {

void load(TFormulData& doc, const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    ParseDefinitionText(&lines, &doc.OwnElements(), 1);
    BuildFormulFields(&doc, &doc.Fields());
}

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
    EXPECT_EQ(form.AddParams(u"45"_s, QString(), {{u"DECIMAL"_s, 0}}), 0);
    EXPECT_EQ(form.AddParams(u"30"_s, u"1"_s, {{u"ROUND"_s, 1.0}}), 0);
    EXPECT_EQ(form.AddParams(u"45"_s, QString(), {{u"ROUND"_s, 10}, {u"DATATYPE"_s, 3}}), 1) << "replaced";
    ASSERT_EQ(form.Count(), 2);
    EXPECT_EQ(form.GetKey(0), u"30/1"_s);
    const TParamsRec* rec = form.FindParams(u"45"_s, QString());
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->Count(), 2);
    TParamRec p;
    EXPECT_TRUE(rec->GetParam(1, p));
    EXPECT_EQ(p.Name, u"DATATYPE"_s);
    EXPECT_FALSE(rec->GetParam(2, p));
    EXPECT_EQ(form.FindParams(u"46"_s, QString()), nullptr);

    DefFields().AddFieldParams(u"TABELE_1"_s, u"45"_s, QString(), {{u"DECIMAL"_s, 0}});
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
    EXPECT_EQ(doc.HelpIndex().Count(), 3);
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
    EXPECT_EQ(doc.LastChangedField(), f45);

    TFormulFieldList both;
    EXPECT_TRUE(fields.CollectFields(u"46"_s, QString(), &both));
    EXPECT_EQ(both.Count(), 2);
    EXPECT_EQ(fields.FindField(u"46"_s, QString(), true)->NumberText(), u"46a"_s);

    TFormulField* group = fields.FindByFullSymbol(u"30"_s);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Kind(), fkSwitchGroup);
    EXPECT_TRUE(group->Hidden());
    EXPECT_TRUE(group->ReadOnly());
    EXPECT_TRUE(group->NoTabStop());
    EXPECT_EQ(group->NumberText(), u"30a"_s);
    EXPECT_FALSE(group->OnChange());
    ASSERT_EQ(group->SwitchCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TFormulField* s = group->GetSwitch(i);
        EXPECT_EQ(s->SubSymbol(), QString::number(i + 1));
        EXPECT_EQ(s->Kind(), fkSwitch);
        EXPECT_TRUE(s->InGroup());
        EXPECT_EQ(s->GroupField(), group);
    }
    EXPECT_TRUE(group->GetSwitch(1)->Exclusive());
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
    EXPECT_EQ(fields.FindByFullSymbol(u"30/1"_s)->HelpTopic(), u"grupa.htm"_s);
    EXPECT_EQ(fields.FindByFullSymbol(u"30/2"_s)->HelpTopic(), u"inny.htm"_s) << "its own topic stays";

    for (const char* symbol : {"10", "11", "12"})
        EXPECT_EQ(fields.FindByFullSymbol(QString::fromLatin1(symbol))->GetHint(), u"Kwoty z części C"_s) << symbol;
    EXPECT_EQ(fields.FindByFullSymbol(u"30/3"_s)->GetHint(), u"Zaznacz jedno"_s);
    EXPECT_EQ(fields.FindByFullSymbol(u"45"_s)->GetHint(), QString());
}

TEST(FieldBuilder, DefaultParametersOfTheForm)
{
    // A form symbol of this test alone: the table lives as long as the program.
    DefFields().AddFieldParams(u"BUD_2"_s, u"45"_s, QString(), {{u"DECIMAL"_s, 0}, {u"ROUND"_s, 1}, {u"OTHER"_s, 5}});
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
    EXPECT_EQ(f45->GetValueText(), u"11"_s);
    TFormulField* f10 = doc.Fields().FindField(u"10"_s);
    EXPECT_EQ(f10->Kind(), fkInteger);
    EXPECT_EQ(doc.ElementDataType(*f10->SourceElement()), fkInteger);
    EXPECT_EQ(f10->SourceElement()->DataType, fkText);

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
    doc.ClearDefinition();
    EXPECT_EQ(doc.Fields().Count(), 0);
    EXPECT_EQ(doc.Elements().Count(), 0);
}
