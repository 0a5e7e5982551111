// PIT/ZG as whole documents of a PIT-36 set: income by source from revenue and
// costs, the 2007 employment-cost limits with their messages, the checks of
// identification and of the parts that belong to another return.
#include "PIT36_12Fixture.h"

#include "returns/PITZG_2.h"

using namespace pit36test;

namespace {

struct PitZG : Pit36Set {
    TFormulData* ret = nullptr;
    TFormulData* zg = nullptr;

    // A PIT-36 for 2007 with the taxpayer's PIT/ZG under it.
    void withReturn(const QString& ZGAlias = u"PITZG_Z1"_s)
    {
        ret = open(u"PIT36_12"_s);
        setDate(ret, 5, 2007, 1, 1);
        zg = attach(u"PITZG_2"_s, ZGAlias, ret);
        settle();
    }
    // A PIT/ZG alone, with the year given.
    void alone(int Year, const QString& Alias = u"PITZG_Z1"_s)
    {
        zg = open(u"PITZG_2"_s, Alias);
        setDate(zg, 2, Year, 1, 1);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            if (ret)
                recalc(ret);
            recalc(zg);
        }
    }
    TPolaFormulPITZG_2* calc() { return dynamic_cast<TPolaFormulPITZG_2*>(manager->CalcOfData(zg)); }
};

const QString kCapped = u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego "_s;

// Each kind of employment costs, alone or together, against a revenue of
// 10 000,00 in 9a: the limit of the kind filled caps a-e, of several employments
// when more kinds are filled; f is added uncapped. By hand: 10 000 - 1 302,00 = 8 698,00; 10 000 - 1 627,56 = 8 372,44;
// 10 000 - 1 953,23 = 8 046,77; 10 000 - 2 441,54 = 7 558,46; 10 000 - (900 + 250) = 8 850.
TEST_F(PitZG, EmploymentCostsTakeThe2007LimitOfTheirKind)
{
    struct Case {
        std::vector<std::pair<int, const char16_t*>> Items;
        const char16_t* Income;
        const char16_t* Message;   // empty: no cap
    };
    const Case cases[] = {
        {{{430, u"1500"}}, u"8698.00", u"limitu kosztów z jednego stosunku pracy w wysokości 1 302,00 zł."},
        {{{430, u"1000"}}, u"9000.00", u""},
        {{{431, u"2000"}}, u"8046.77", u"limitu kosztów z wielu stosunków pracy w wysokości 1 953,23 zł."},
        {{{430, u"1500"}, {432, u"1500"}}, u"7558.46",
         u"limitu kosztów z wielu stosunków pracy z dojazdem w wysokości 2 441,54 zł."},
        {{{433, u"3000"}}, u"7558.46", u"limitu kosztów z wielu stosunków pracy z dojazdem w wysokości 2 441,54 zł."},
        {{{434, u"900"}, {435, u"250"}}, u"8850.00", u""},
        {{{430, u"1302"}, {435, u"500"}}, u"8198.00", u""},
    };
    withReturn();
    set(zg, 109, u"10000"_s);
    for (const Case& c : cases) {
        for (int n = 430; n <= 435; ++n)
            set(zg, n, QString());
        for (const auto& [n, v] : c.Items)
            set(zg, n, QString::fromUtf16(v));
        settle();
        const QString msg = QString::fromUtf16(c.Message);
        SCOPED_TRACE(msg.toStdString());
        EXPECT_EQ(amount(zg, 9), Currency::parse(QString::fromUtf16(c.Income)).value());
        const QStringList shown = messages(zg, 9);
        if (msg.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'|'));
        else
            EXPECT_TRUE(shown.contains(u"W poz."_s + label(zg, 9) + kCapped + msg)) << qPrintable(shown.join(u'|'));
    }
}

// Column 2 uses its own items (440-445) and revenue (110).
TEST_F(PitZG, SecondColumnHasItsOwnItems)
{
    withReturn();
    set(zg, 110, u"5000"_s);
    set(zg, 443, u"3000"_s);
    set(zg, 445, u"100"_s);
    settle();
    EXPECT_EQ(amount(zg, 10), zl(5000 - 2441.54 - 100));
    EXPECT_TRUE(text(zg, 9).isEmpty()) << "nothing in column 1";
    EXPECT_TRUE(hasMessage(zg, 10, u"z wielu stosunków pracy z dojazdem w wysokości 2 441,54 zł."_s));
}

// Personal tickets beside flat costs give the message, and the flat limit still applies.
TEST_F(PitZG, TicketsBesideFlatCosts)
{
    withReturn();
    set(zg, 109, u"10000"_s);
    set(zg, 430, u"1000"_s);
    set(zg, 434, u"500"_s);
    settle();
    EXPECT_EQ(messages(zg, 9),
              (QStringList{u"Nie można jednocześnie zastosować kosztów biletów imiennych i kosztów zryczałtowanych!"_s,
                           u"W poz."_s + label(zg, 9) + kCapped
                               + u"limitu kosztów z jednego stosunku pracy w wysokości 1 302,00 zł."_s}));
    EXPECT_EQ(amount(zg, 9), zl(8698));
}

// A year without limits: the message names it and the costs stay whole.
TEST_F(PitZG, YearWithoutLimitsIsNamedAndNotCapped)
{
    alone(2010);
    set(zg, 109, u"10000"_s);
    set(zg, 430, u"1500"_s);
    settle();
    EXPECT_EQ(messages(zg, 9), QStringList{u"Brak definicji limitów kosztów ze stosunku pracy na rok 2010!"_s});
    EXPECT_EQ(amount(zg, 9), zl(8500));
}

// The PIT-11 cost items of personal activity are held to the 2007 limits:
// 1 302,00 from one payer, 1 953,23 from several (not 1 227,00 and 1 840,77).
// By hand: 16 = 10 000 - 1 302,00 - 1 900,00 - 1 953,23 - 300 = 4 544,77.
TEST_F(PitZG, PersonalActivityItemsTakeThe2007Limits)
{
    withReturn();
    set(zg, 116, u"10000"_s);
    set(zg, 459, u"1500"_s);
    set(zg, 462, u"1900"_s);
    set(zg, 464, u"2000"_s);
    set(zg, 465, u"300"_s);
    settle();
    EXPECT_EQ(amount(zg, 16), zl(4544.77));
    EXPECT_EQ(messages(zg, 16),
              (QStringList{u"W poz."_s + label(zg, 459) + kCapped + u"limitu kosztów w wysokości 1302 zł."_s,
                           u"W poz."_s + label(zg, 464) + kCapped + u"limitu kosztów w wysokości 1953,23 zł."_s}));
}

// Both items of a pair, and PIT-11 items beside the PIT-40 amount.
TEST_F(PitZG, PersonalActivityPairsAndPit40)
{
    withReturn();
    set(zg, 116, u"5000"_s);
    set(zg, 461, u"100"_s);
    set(zg, 462, u"100"_s);
    set(zg, 466, u"50"_s);
    settle();
    EXPECT_EQ(messages(zg, 16),
              (QStringList{u"Wypełniono poz."_s + label(zg, 461) + u" i "_s + label(zg, 462)
                               + u". Można wypełnić tylko jedną z tych pozycji dotyczących kosztów uzyskania "_s
                               + u"przychodów - art.13 pkt 7 ustawy."_s,
                           u"Wpisano kwotę kosztów uzyskania przychodu na podst. PIT-11 w poz. od "_s + label(zg, 459)
                               + u" do "_s + label(zg, 464) + u" oraz na podst. PIT-40 i/lub PIT-53 w poz."_s
                               + label(zg, 466) + u" - w takim przypadku"_s
                               + u" program nie jest w stanie poprawnie wyliczyć limitu kosztów uzyskania przychodu."_s}));
    EXPECT_EQ(amount(zg, 16), zl(4750));
}

// The other rows and the totals. By hand: 13 = 20 000 - 5 000 = 15 000;
// 19 = 3 000 - 4 000 < 0 -> 0; 22 = 8 000 - 1 600 = 6 400;
// 25 = 1 000 + 500 + max(700 - 200, 0) = 2 000; 27 = 12 = 2 500;
// 28 = 15 000 + 0 + 6 400 + 2 000 = 23 400; 29 = 11 + 14 = 100 + 1 200 = 1 300.
TEST_F(PitZG, RowsAndTotals)
{
    withReturn();
    const std::pair<int, const char16_t*> typed[] = {{12, u"2500"},  {113, u"20000"}, {213, u"5000"}, {119, u"3000"},
                                                      {219, u"4000"}, {122, u"8000"},  {222, u"1600"}, {245, u"1000"},
                                                      {246, u"500"},  {273, u"700"},   {225, u"200"},  {11, u"100"},
                                                      {14, u"1200"}};
    for (const auto& [n, v] : typed)
        set(zg, n, QString::fromUtf16(v));
    settle();
    const std::pair<int, double> expected[] = {{13, 15000}, {19, 0},     {22, 6400},  {25, 2000},
                                               {27, 2500},  {28, 23400}, {29, 1300}};
    for (const auto& [n, v] : expected)
        EXPECT_EQ(amount(zg, n), zl(v)) << n;
}

// Pension costs only against other sources.
TEST_F(PitZG, NoCostsAgainstForeignPensions)
{
    withReturn();
    set(zg, 245, u"1000"_s);
    set(zg, 225, u"200"_s);
    settle();
    EXPECT_EQ(messages(zg, 225),
              QStringList{u"Koszty uzyskania przychodu nie przysługują od emerytury - renty z zagranicy."_s});
    EXPECT_EQ(amount(zg, 25), zl(1000));
}

// Without a return the final check asks for the identification; under PIT-36
// it asks for the tax paid abroad of a row with income.
TEST_F(PitZG, FinalCheckMessages)
{
    zg = open(u"PITZG_2"_s, u"PITZG_Z1"_s);
    settle();
    finalCheck(zg);
    const std::pair<int, const char16_t*> missing[] = {
        {1, u"W poz.1 nie wpisano numeru NIP."},       {2, u"W poz.2 nie wpisano roku."},
        {3, u"W poz.3 nie wpisano nazwiska."},         {4, u"W poz.4 nie wpisano imienia."},
        {5, u"W poz.5 nie wpisano daty urodzenia."},   {7, u"W poz.7 nie wpisano nazwy państwa uzyskania dochodu."}};
    for (const auto& [n, m] : missing)
        EXPECT_TRUE(messages(zg, n).contains(QString::fromUtf16(m))) << n << qPrintable(messages(zg, n).join(u'|'));
    set(zg, 1, u"1234567891"_s);
    settle();
    finalCheck(zg);
    EXPECT_TRUE(messages(zg, 1).contains(u"Numer NIP w poz."_s + label(zg, 1) + u" jest błędny."_s))
        << qPrintable(messages(zg, 1).join(u'|'));

    Pit36Set::TearDown();
    withReturn();
    set(zg, 113, u"1000"_s);
    settle();
    finalCheck(zg);
    EXPECT_TRUE(messages(zg, 14).contains(u"W poz."_s + label(zg, 14)
                                          + u" nie wpisano kwoty podatku zapłaconego za granicą. "_s
                                          + u"Jeśli podatek nie był zapłacony za granicą należy wpisać 0."_s));
    EXPECT_TRUE(messages(zg, 1).isEmpty()) << "under a return the identification is the return's";
    EXPECT_EQ(text(zg, 2), text(ret, 5)) << "the year of the return";
}

// A PIT/ZG under PIT-36 that fills parts C.2 and C.3: each part's return is named,
// and only one part may be filled.
// Foreign employment costs of PIT/ZG use up the return's limit: by hand 10 000 revenue
// less 9 000 income leaves 1 000 of foreign costs, 1 302,00 - 1 000 = 302,00 for 42.
// The message names the limit once in zloty and then the foreign costs.
TEST_F(PitZG, ForeignCostsReduceTheReturnsEmploymentCostLimit)
{
    withReturn();
    set(zg, 109, u"10000"_s);
    set(zg, 430, u"1000"_s);
    check(ret, 6, 1);
    set(ret, 442, u"1000"_s);
    settle();
    finalCheck(ret);
    EXPECT_EQ(amount(zg, 9), zl(9000));
    EXPECT_EQ(amount(ret, 42), zl(302));
    EXPECT_TRUE(messages(ret, 442).contains(
        u"W poz."_s + label(ret, 42) + kCapped
        + u"limitu kosztów z jednego stosunku pracy w wysokości 1 302,00 zł. UWAGA ! Zostały uwzględnione koszty "
          u"zagraniczne związane z dochodami rozliczanymi metodą \"wyłączenia z progresją\"."_s))
        << qPrintable(messages(ret, 442).join(u'|'));
}

TEST_F(PitZG, PartsOfOtherReturns)
{
    withReturn();
    set(zg, 130, u"1000"_s);
    set(zg, 132, u"500"_s);
    set(zg, 33, u"10"_s);
    settle();
    EXPECT_EQ(amount(zg, 30), zl(1000));
    EXPECT_EQ(amount(zg, 32), zl(500));
    EXPECT_EQ(messages(zg, 31), QStringList{u"Jeśli podatnik wypełnia część C.2. na PIT/ZG, załącznik PIT/ZG dołącza "
                                            u"do zeznania PIT-36L."_s});
    EXPECT_EQ(messages(zg, 33),
              (QStringList{u"Można wypełnić tylko jedną z części: C.1, C.2 lub C.3. Do zeznań PIT-36, PIT-36L, PIT-38 "
                           u"załącza się odrębne załączniki PIT/ZG."_s,
                           u"Jeśli podatnik wypełnia część C.3. na PIT/ZG, załącznik PIT/ZG dołącza do zeznania PIT-38."_s}));
}

// Kind and parent from the alias: the spouse's attachment hangs on the spouse's
// own return when there is one, else on the taxpayer's (joint) return.
TEST_F(PitZG, SetScanFindsKindAndParent)
{
    ret = open(u"PIT36_12"_s);
    setDate(ret, 5, 2007, 1, 1);
    zg = attach(u"PITZG_2"_s, u"PITZG_M_Z3"_s, ret);
    settle();
    ASSERT_NE(calc(), nullptr);
    EXPECT_TRUE(calc()->IsZG36Spouse);
    EXPECT_FALSE(calc()->TaxpayerKind);
    EXPECT_TRUE(calc()->ParentIs36);
    EXPECT_FALSE(calc()->ParentIsSpouse36);
    EXPECT_EQ(calc()->ParentAlias, u"PIT36_12"_s);

    TFormulData* spouses = attach(u"PIT36_12"_s, u"PIT36_12_M"_s, ret);
    setDate(spouses, 5, 2007, 1, 1);
    recalc(spouses);
    settle();
    EXPECT_TRUE(calc()->ParentIsSpouse36);
    EXPECT_EQ(calc()->ParentAlias, u"PIT36_12_M"_s);
}

TEST_F(PitZG, AnAliasOfNoKindHasNoParent)
{
    ret = open(u"PIT36_12"_s);
    zg = attach(u"PITZG_2"_s, u"PITZG_Z11"_s, ret);
    settle();
    EXPECT_FALSE(calc()->AnyKind);
    EXPECT_FALSE(calc()->HasParent);
    EXPECT_TRUE(calc()->ParentAlias.isEmpty());
}

// What the window and the engine ask the module.
TEST_F(PitZG, DescriptorAnswers)
{
    withReturn();
    set(zg, 3, u"NOWAK"_s);
    set(zg, 4, u"PIOTR"_s);
    const TAttachmentModuleDef* def = FindAttachmentModuleDef(u"PITZG_2"_s);
    ASSERT_NE(def, nullptr);
    const auto answer = [&](int Code) { return AttachmentDescriptor(*def, std::uint8_t(Code), calc(), 0); };
    const std::pair<int, const char16_t*> texts[] = {
        {0, u"01"},
        {1, u"PITZG_2"},
        {201, u"PITZG_2"},
        {2, u"PITZG"},
        {3, u"PIT/ZG(2)(za 2007)"},
        {4, u"PIT/ZG(2)(za 2007) Informacja o wysokości dochodów z zagranicy i zapłaconym podatku"},
        {9, u"01. US - Urząd skarbowy"},
        {11, u"PIT/ZG - NOWAK PIOTR"},
        {13, u"Podatek dochodowy - PIT\\Załączniki"},
        {202, u"PIT/ZG"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(answer(code).AsText(), QString::fromUtf16(text)) << code;
    const std::pair<int, int> numbers[] = {{10, 2007}, {14, -20}, {28, 3}};
    for (const auto& [code, n] : numbers)
        EXPECT_EQ(answer(code).AsNumber(), n) << code;
}

}   // namespace
