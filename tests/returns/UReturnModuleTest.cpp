/*
 * Checks what the registered return modules answer about their forms and how they link forms
 * together. A test writes a small definition as text, loads it into a TFormulData, opens that
 * through the calc manager, which attaches the module's calc, and then asks the descriptor or
 * types into fields. For spouse forms the order matters: the alias is set as the form is opened,
 * the form is attached to the main return, and a typed value then has to arrive in the other
 * document or stay out of it.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "formengine/UCalcQueue.h"
#include "formengine/UDIG.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "returns/UReturnModule.h"
#include "../ScopedHook.h"

using namespace Qt::StringLiterals;

namespace {

// A definition with the given form symbol and one [POLE] per line "number[=link]".
QString definition(const QString& Symbol, const QStringList& Fields, bool FilingVariant = false)
{
    QString text = u"[OPIS]\nSYMBOL="_s + Symbol + u'\n';
    for (const QString& f : Fields) {
        const QStringList parts = f.split(u'=');
        text += u"[POLE]\nNRP="_s + parts[0] + u'\n';
        if (parts.size() > 1)
            text += u"SYMBOL1="_s + parts[1] + u"\nNSEKCJI=1\n"_s;
    }
    if (FilingVariant)
        for (int i = 1; i <= 4; ++i)
            text += u"[PRZELACZNIK]\nNRP=6\nNRPRZEL="_s + QString::number(i) + u'\n';
    return text;
}

TFormulData* load(QObject* Owner, const QString& Text)
{
    auto* doc = new TFormulData(Owner);
    TStringList lines;
    lines.SetText(Text);
    // The fields are built from the document's elements, so parsing has to come first. The change
    // handler can be set only once the fields exist; it reports each edit to the document that
    // holds them.
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc, &doc->Fields());
    for (TFormulField* f : doc->Fields())
        f->SetOnChange([doc](TFormulField* sender) { doc->FieldChanged(sender); });
    return doc;
}

// Sub picks one box of a switch field: field(doc, "6", "2") is box 2 of field 6.
TFormulField* field(TFormulData* Doc, const QString& Symbol, const QString& Sub = {})
{
    return Doc->Fields().FindByFullSymbol(MakeFullSymbol(Symbol, Sub));
}

// The window is declared before the manager because the manager's initialiser takes its address.
struct ReturnModules : ::testing::Test {
    QObject window;
    TFormulCalcManager* manager = new TFormulCalcManager(&window);

    // Registration runs again before every test in the same process, so it has to stand being
    // repeated.
    void SetUp() override { RegisterReturnModules(); }
    TPITFormulCalc* open(TFormulData* Doc, const QString& Alias = {})
    {
        // The alias is in place before the calc is created. Without one the document keeps the
        // alias it was loaded with.
        if (!Alias.isEmpty())
            Doc->SetAlias(Alias);
        return manager->CreateCalc(&window, Doc, true);
    }
    // Stands in for a user's edit: the value is set, then the field's own calc runs between
    // BeginRecalc and EndRecalc. The form has to be open already, since the calc is looked up
    // through the manager.
    void typed(TFormulField* Field, const QString& Text)
    {
        Field->SetValue(Text);
        TCustomFormulCalc* calc = manager->CalcOfField(Field);
        ASSERT_NE(calc, nullptr);
        manager->BeginRecalc();
        calc->Calculate(Field, false, false, true, false);
        manager->EndRecalc();
    }
    // Fields 9 and 22 carry the same link symbol, so the module has to tell the two persons apart
    // by field number. The ticked box of field 6 decides the filing: 2 for the joint return, 1 for
    // the individual one.
    TFormulData* pit37(bool Joint)
    {
        TFormulData* doc = load(&window, definition(u"PIT37_12"_s, {u"9=nazwisko"_s, u"22=nazwisko"_s}, true));
        field(doc, u"6"_s, Joint ? u"2"_s : u"1"_s)->SetChecked(true);
        return doc;
    }
    TFormulData* spouseForm(const QString& Symbol, int NameField)
    {
        return load(&window, definition(Symbol, {QString::number(NameField) + u"=nazwisko"_s}));
    }
};

}   // namespace

TEST_F(ReturnModules, SevenModulesUnderTheirNames)
{
    const struct {
        QString name;
        bool flagA;
    } modules[] = {{u"PIT36_12"_s, true}, {u"PIT36L_4"_s, true}, {u"PIT37_12"_s, true}, {u"PIT38_4"_s, true},
                   {u"PIT28_13"_s, false}, {u"P28A_11"_s, false}, {u"P28B_10"_s, false}};
    for (const auto& m : modules) {
        TRPITUnitManager* unit = PITUnitManager()->FindUnit(m.name);
        ASSERT_NE(unit, nullptr) << qPrintable(m.name);
        EXPECT_EQ(unit->Name, m.name);
        EXPECT_EQ(unit->Name2, m.name);
        EXPECT_EQ(unit->FlagA != 0, m.flagA) << qPrintable(m.name);
        EXPECT_TRUE(FormulInfoProcList().FindProc(m.name)) << qPrintable(m.name);
    }
    // The flag is shared by all registrations, so one left standing could pass to a unit
    // registered later.
    EXPECT_EQ(PendingFlagA, 0);
}

TEST_F(ReturnModules, DescriptorAnswers)
{
    const struct {
        QString unit;
        std::uint8_t code;
        QString text;
    } cases[] = {
        {u"PIT36_12"_s, 2, u"PIT36"_s},
        {u"PIT36L_4"_s, 3, u"PIT-36L(4)(za 2007)"_s},
        {u"P28A_11"_s, 3, u"PIT-28/A(11)(za 2007)"_s},
        {u"PIT37_12"_s, 202, u"PIT-37"_s},
        {u"PIT38_4"_s, 0, u"01"_s},
        {u"PIT28_13"_s, 9, u"01. US - Urząd skarbowy"_s},
        {u"PIT28_13"_s, 13, u"Podatek dochodowy - PIT\\Deklaracje"_s},
        {u"P28B_10"_s, 13, u"Podatek dochodowy - PIT\\Załączniki"_s},
        {u"PIT37_12"_s, 4,
         u"PIT-37(12)(za 2007) Zeznanie o wysokości osiągniętego dochodu (poniesionej straty) w roku podatkowym"_s},
    };
    for (const auto& c : cases) {
        const TRPITUnitManager* unit = PITUnitManager()->FindUnit(c.unit);
        ASSERT_NE(unit, nullptr);
        // These codes are asked without a calc: their texts belong to the module and not to an
        // open form.
        const TDescriptorAnswer a = unit->DescriptorProc(c.code, nullptr, 0);
        EXPECT_TRUE(a.IsText()) << int(c.code);
        EXPECT_EQ(a.AsText(), c.text) << qPrintable(c.unit) << " " << int(c.code);
    }
    const TRPITUnitManager* pit37 = PITUnitManager()->FindUnit(u"PIT37_12"_s);
    // An unknown code gives nil. So does the caption, code 11, when there is no calc to read the
    // names from.
    EXPECT_TRUE(pit37->DescriptorProc(99, nullptr, 0).IsNil());
    EXPECT_TRUE(pit37->DescriptorProc(11, nullptr, 0).IsNil()) << "no object, no caption";
}

TEST_F(ReturnModules, CaptionTaxOfficesAndOPPFieldsOfPIT38)
{
    TFormulData* doc = load(&window, definition(u"PIT38_4"_s, {u"4"_s, u"5"_s, u"7"_s, u"8"_s, u"60"_s, u"61"_s}));
    TPITFormulCalc* calc = open(doc);
    field(doc, u"4"_s)->SetValue(u"2007"_s);
    field(doc, u"7"_s)->SetValue(u"NOWAK"_s);
    field(doc, u"8"_s)->SetValue(u"JAN"_s);
    const TRPITUnitManager* unit = calc->Module();
    ASSERT_NE(unit, nullptr);
    // The caption joins the form's name with fields 7 and 8 and the year from field 4.
    EXPECT_EQ(unit->DescriptorProc(11, calc, 0).AsText(), u"PIT-38 - NOWAK JAN za rok 2007"_s);
    // Code 22 for field 5 fills the calc's choice table as a side effect, besides giving an
    // answer. Field 7, the surname, has nothing to choose from.
    EXPECT_FALSE(unit->DescriptorProc(22, calc, 5).IsNil());
    EXPECT_FALSE(calc->ChoiceTable().empty());
    EXPECT_TRUE(unit->DescriptorProc(22, calc, 7).IsNil());

    // The procedure was registered as PIT38_4 and is found in lower case too. Code 22 tells
    // whether a field has a chooser, and code 122 below runs it.
    const TFormulInfoProc info = FormulInfoProcList().FindProc(u"pit38_4"_s);
    EXPECT_FALSE(info(22, nullptr, calc, field(doc, u"60"_s), nullptr).IsNil());
    EXPECT_TRUE(info(22, nullptr, calc, field(doc, u"7"_s), nullptr).IsNil());
    EXPECT_TRUE(info(1, nullptr, calc, field(doc, u"60"_s), nullptr).IsNil());

    // A picked organisation lands in both OPP fields.
    {
        // Takes the place of the chooser dialog: it writes the pick into the two reference
        // parameters and returns true for a choice made. The call starts from field 61, yet field
        // 60 must be filled as well.
        const ScopedHook choose(ChooseOPPHook(), [](QWidget*, QString& Name, QString& KRS) {
            Name = u"FUNDACJA"_s;
            KRS = u"0000012345"_s;
            return true;
        });
        EXPECT_FALSE(info(122, nullptr, calc, field(doc, u"61"_s), nullptr).IsNil());
    }
    EXPECT_EQ(field(doc, u"60"_s)->GetValueText(), u"FUNDACJA"_s);
    EXPECT_EQ(field(doc, u"61"_s)->GetValueText(), u"0000012345"_s);
}

TEST_F(ReturnModules, CaptionOfAFormNotFilledInHasNoZeroYearNorDanglingComma)
{
    const struct {
        QString surname, name;
        QString caption;
    } cases[] = {
        {{}, {}, u"PIT-37"_s},
        {u"KOWALSKI"_s, u"JAN"_s, u"PIT-37 - KOWALSKI JAN"_s},
        {u"KOWALSKI"_s, {}, u"PIT-37 - KOWALSKI"_s},
    };
    for (const auto& c : cases) {
        // The year, field 5, stays empty in all three cases, so the caption must leave out "za
        // rok" altogether instead of showing a 0.
        TFormulData* doc = load(&window, definition(u"PIT37_12"_s, {u"5"_s, u"9"_s, u"10"_s, u"22"_s, u"23"_s}));
        TPITFormulCalc* calc = open(doc);
        field(doc, u"9"_s)->SetValue(c.surname);
        field(doc, u"10"_s)->SetValue(c.name);
        EXPECT_EQ(calc->Module()->DescriptorProc(11, calc, 0).AsText(), c.caption);
    }
}

TEST_F(ReturnModules, FeaturedOPPOnlyNamesNoProcedureForTheOPPFields)
{
    TFormulData* doc = load(&window, definition(u"PIT37_12"_s, {u"124"_s, u"125"_s}));
    TPITFormulCalc* calc = open(doc);
    const TRPITUnitManager* unit = calc->Module();
    EXPECT_EQ(unit->DescriptorProc(27, calc, 124).AsText(), u"PytanieOPP"_s);
    // The flag is read when the question is asked, not when the form is opened: the same calc
    // answered PytanieOPP a line earlier.
    FeaturedOPPOnly = true;
    EXPECT_TRUE(unit->DescriptorProc(27, calc, 124).IsNil());
    EXPECT_FALSE(FormulInfoProcList().FindProc(u"PIT37_12"_s)(22, nullptr, calc, field(doc, u"124"_s), nullptr).IsNil())
        << "the chooser is still offered";
    FeaturedOPPOnly = false;

    // Works on a copy, so the registered definition stays as it is for later tests. For field 13
    // the added function gives "Proc13", which must come back unchanged.
    TReturnModuleDef def = *FindReturnModuleDef(u"PIT37_12"_s);
    def.FieldProcName = [](TPITFormulCalc*, int FieldNo) { return u"Proc"_s + QString::number(FieldNo); };
    EXPECT_EQ(ReturnDescriptor(def, 27, calc, 13).AsText(), u"Proc13"_s) << "the module's own answer wins";
}

TEST_F(ReturnModules, DecimalAndRoundParametersOfTheListedFields)
{
    QString text = definition(u"PIT37_12"_s, {u"39"_s, u"40"_s});
    // Gives both fields the same type and zero decimals, so a difference between them can come
    // only from the module. The newline in the search text makes sure the whole number is matched.
    text.replace(u"NRP=39\n"_s, u"NRP=39\nTYPPOLA=1\nDOKL=0\n"_s).replace(u"NRP=40\n"_s, u"NRP=40\nTYPPOLA=1\nDOKL=0\n"_s);
    TFormulData* doc = load(&window, text);
    TFormulField* advance = field(doc, u"39"_s);
    TFormulField* other = field(doc, u"40"_s);
    // No calc has been opened at this point: the module's 2 decimals and unit of 0.01 take effect
    // while the fields are built, which is why the modules have to be registered before loading.
    EXPECT_EQ(advance->Decimals(), 2);
    EXPECT_EQ(advance->RoundUnit(), 0.01);
    EXPECT_EQ(other->Decimals(), 0);
    EXPECT_NE(other->RoundUnit(), 100.0);
}

TEST_F(ReturnModules, JointReturnLinksTheSpouseDataWithTheSpouseForm)
{
    TFormulData* main = pit37(true);
    TFormulData* spouse = spouseForm(u"PIT28_13"_s, 7);
    open(main);
    open(spouse, u"PIT28_13_M"_s);
    manager->AttachForm(spouse, u"PIT28_13_M"_s, false, main);
    // The value travels by the shared symbol nazwisko and not by number, from field 22 of the
    // return to field 7 of the spouse's form.
    typed(field(main, u"22"_s), u"NOWAK"_s);
    EXPECT_EQ(field(spouse, u"7"_s)->GetValueText(), u"NOWAK"_s);
    // While the spouse's form is attached, boxes 2 and 3 stay open and 1 and 4 are locked, so the
    // filing cannot be switched to one that would break the link.
    EXPECT_TRUE(field(main, u"6"_s, u"1"_s)->ReadOnly());
    EXPECT_FALSE(field(main, u"6"_s, u"2"_s)->ReadOnly());
    EXPECT_FALSE(field(main, u"6"_s, u"3"_s)->ReadOnly());
    EXPECT_TRUE(field(main, u"6"_s, u"4"_s)->ReadOnly());
}

TEST_F(ReturnModules, IndividualReturnKeepsTheSpouseFormApart)
{
    TFormulData* main = pit37(false);
    TFormulData* spouse = spouseForm(u"PIT28_13"_s, 7);
    open(main);
    open(spouse, u"PIT28_13_M"_s);
    manager->AttachForm(spouse, u"PIT28_13_M"_s, false, main);
    typed(field(main, u"22"_s), u"NOWAK"_s);
    // Both documents hold the same link symbol as in the joint case; the ticked box 1 alone keeps
    // the surname from crossing. All four boxes are then locked.
    EXPECT_EQ(field(spouse, u"7"_s)->GetValueText(), QString());
    for (const QString& box : {u"1"_s, u"2"_s, u"3"_s, u"4"_s})
        EXPECT_TRUE(field(main, u"6"_s, box)->ReadOnly()) << qPrintable(box);
}

TEST_F(ReturnModules, SpouseFilingOwnReturnLinksFromThatReturn)
{
    TFormulData* main = pit37(true);
    TFormulData* own = load(&window, definition(u"PIT37_12"_s, {u"9=nazwisko"_s}, true));
    TFormulData* spouse = spouseForm(u"PIT28_13"_s, 7);
    // The spouse's own return and the other form are both opened and attached before the main
    // return is opened, so its calc finds them there from the start.
    open(own, u"PIT37_12_M"_s);
    open(spouse, u"PIT28_13_M"_s);
    manager->AttachForm(own, u"PIT37_12_M"_s, false, main);
    manager->AttachForm(spouse, u"PIT28_13_M"_s, false, main);
    open(main);
    typed(field(main, u"22"_s), u"NOWAK"_s);
    EXPECT_EQ(field(spouse, u"7"_s)->GetValueText(), QString()) << "the taxpayer's form registers no group 2";
    // The main return has the joint box ticked, yet with the spouse's own PIT-37 attached that
    // return is the source: field 9 there feeds field 7.
    typed(field(own, u"9"_s), u"KOWALSKA"_s);
    EXPECT_EQ(field(spouse, u"7"_s)->GetValueText(), u"KOWALSKA"_s);
}

TEST_F(ReturnModules, Pit28BGroupsOfTheSecondTaxpayerCopy)
{
    TFormulData* doc = load(&window, definition(u"P28B_10"_s, {u"8=udzial"_s, u"51=nip"_s, u"64=kwota"_s}));
    TPITFormulCalc* calc = open(doc, u"PIT28B_Z2"_s);
    // Nothing is typed in this test, so the links have to be set up by hand before they can be
    // read. The part after the @ is the symbol from the definition, and the part before it depends
    // on the alias PIT28B_Z2.
    calc->SetupFieldLinks();
    EXPECT_EQ(calc->FieldLinks()->GetLinksOfField(u"8"_s), u"1_SPDG03@udzial"_s);
    EXPECT_EQ(calc->FieldLinks()->GetLinksOfField(u"51"_s), u"1_WSP16@nip"_s);
    EXPECT_EQ(calc->FieldLinks()->GetLinksOfField(u"64"_s), u"1_SPDG04@kwota"_s);

    int k = -1;
    QString g;
    // The number is read with all its digits, giving 10, and the group is 2 because the second
    // template is the one that fits.
    AttachmentNumberAndGroup(u"PIT28A_MAL_Z10"_s, u"PIT28A_Z%n"_s, u"PIT28A_MAL_Z%n"_s, k, g);
    EXPECT_EQ(k, 10);
    EXPECT_EQ(g, u"2"_s);
    // The name fits neither template, so the number is 0. The group reads 2 as it did after the
    // first call, so this check does not tell a kept value from one written anew.
    AttachmentNumberAndGroup(u"PIT28A"_s, u"PIT28A_Z%n"_s, u"PIT28A_MAL_Z%n"_s, k, g);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(g, u"2"_s);
}

TEST_F(ReturnModules, WholeZlotyRuleOfPIT36)
{
    TFormulData* doc = load(&window, definition(u"PIT36_12"_s, {u"45"_s, u"129"_s, u"83"_s, u"46"_s}));
    TPITFormulCalc* calc = open(doc);
    const struct {
        QString symbol, typed, kept;
    } cases[] = {
        {u"45"_s, u"1 234,00"_s, u"1 234"_s}, {u"45"_s, u"1 234,56"_s, u"1 234,56"_s},
        {u"45"_s, u",00"_s, QString()},       {u"129"_s, u"100,00"_s, u"100,00"_s},
        {u"83"_s, u"100,50"_s, u"100,50"_s},
    };
    for (const auto& c : cases) {
        field(doc, c.symbol)->SetValue(c.typed);
        // True means that the rule covers the field, not that the text was changed: field 129
        // gives true and keeps "100,00". In field 45 a zero fraction is cut, "1 234,56" stays
        // whole, and ",00" leaves an empty text.
        EXPECT_TRUE(ApplyWholeZlotyRule(calc, c.symbol.toInt(), Pit36WholeZlotyRule()));
        QString t;
        calc->GetText(c.symbol.toInt(), t);
        EXPECT_EQ(t, c.kept) << qPrintable(c.typed);
    }
    // Field 46 exists in the form but is not covered by the rule, hence false.
    EXPECT_FALSE(ApplyWholeZlotyRule(calc, 46, Pit36WholeZlotyRule()));
    EXPECT_TRUE(Pit36WholeZlotyRule().Fields.contains(79));
    EXPECT_FALSE(Pit36WholeZlotyRule().Fields.contains(57));
}
