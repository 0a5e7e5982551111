// The PIT-36 tax on whole documents of the built definition: the base and the tax
// by the scale, the foreign income and its credit, the deductions from tax, the
// amounts due and the settlement lines. The amounts of the earlier steps are set
// directly and kept from recalculation.
#include "PIT36_12Fixture.h"

using namespace pit36test;

namespace {

using Pit36Tax = Pit36Set;

QString joined(const QStringList& L)
{
    return L.join(u'|');
}

// Scale tax of 2007 by hand: 50 000 in the second bracket is 7 674,41 + 30 % of
// 6 595; 100 000 in the third is 20 311,31 + 40 % of 14 472 = 26 100,11, 26,10 %.
TEST_F(Pit36Tax, BaseAndTaxByTheScale)
{
    // Position 161 holds the taxpayer's income, 162 and 163 the foreign income, and box is the
    // square ticked in position 6. Joint: 100 000 / 2 = 50 000, taxed 9 652,91 and doubled to 19
    // 305,82. With foreign income the rate is found on the whole and applied to the base alone: 50
    // 000 * 26,10 % = 13 050,00. For the couple (100 000 + 50 000 + 50 000) / 2 = 100 000 gives
    // the same rate, and 13 050,00 doubles to 26 100,00.
    const struct {
        const char* what;
        int box;
        std::initializer_list<Given> given;
        double base, tax;
    } cases[] = {
        {"joint, half the base, the tax doubled", 2, {{161, u"100000"_s}}, 50000, 19305.82},
        {"single parent halves like a couple", 4, {{161, u"100000"_s}}, 50000, 19305.82},
        {"individual", 1, {{161, u"50000"_s}}, 50000, 9652.91},
        {"foreign income, the rate of the whole income", 1,
         {{161, u"50000"_s}, {162, u"50000"_s}}, 50000, 13050.00},
        {"joint with the spouse's foreign income", 2,
         {{161, u"100000"_s}, {162, u"50000"_s}, {163, u"50000"_s}}, 50000, 26100.00},
        {"a pension from abroad alone keeps a fifth of the first bracket", 1,
         {{161, u"9000"_s}, {376, u"9000"_s}, {80, u"9000"_s}}, 9000, 319.00},
        {"pension with other revenue: the plain scale", 1,
         {{161, u"9000"_s}, {376, u"9000"_s}, {80, u"12000"_s}}, 9000, 1137.46},
        {"a pension that leaves enough after the tax", 1,
         {{161, u"30000"_s}, {376, u"30000"_s}, {80, u"30000"_s}}, 30000, 5127.46},
    };
    // The pension rows turn on a fifth of the first bracket, 43 405 / 5 = 8 681. The plain tax on
    // 9 000 is 1 137,46 and would leave 7 862,54, less than that, so the tax is cut to 9 000 - 8
    // 681 = 319,00. On 30 000 the plain 5 127,46 leaves more than 8 681 and stands. When 80
    // exceeds the pension in 376, the cap does not apply.
    for (const auto& c : cases) {
        TFormulData* doc = returnWith(*this, c.box, c.given);
        recalc(doc);
        EXPECT_EQ(amount(doc, 164), zl(c.base)) << c.what;
        EXPECT_EQ(amount(doc, 165), zl(c.tax)) << c.what;
        // With no foreign tax paid there is no credit, so 169 repeats the tax of 165.
        EXPECT_EQ(amount(doc, 169), zl(c.tax)) << c.what;
        // A ticked square and a known year must leave both positions without messages; the next
        // test covers the cases that do raise them.
        EXPECT_TRUE(messages(doc, 164).isEmpty()) << c.what << joined(messages(doc, 164)).toStdString();
        EXPECT_TRUE(messages(doc, 165).isEmpty()) << c.what << joined(messages(doc, 165)).toStdString();
    }
}

// Missing choices do not stop the calculation where a figure can still be had: with no square
// ticked the return is reckoned as an individual's and only warned about. A missing year or a year
// with no usable scale is reported instead.
TEST_F(Pit36Tax, VariantYearAndScaleMessages)
{
    TFormulData* doc = returnWith(*this, 0, {{161, u"20000"_s}});
    recalc(doc);
    EXPECT_EQ(amount(doc, 164), zl(20000));
    // 20 000 * 19 % less 572,54 is 3 227,46, the individual's tax, although no square says so.
    EXPECT_EQ(amount(doc, 165), zl(3227.46));
    // Equality of the whole list, not contains, so a second or repeated message on the position
    // also fails here.
    EXPECT_EQ(messages(doc, 164),
              QStringList{u"Ponieważ w poz."_s + label(doc, 6) + u" nie zaznaczono żadnego kwadratu "_s
                          + u"nie ma pewności, że podstawa opodatkowania w poz."_s + label(doc, 164)
                          + u" jest poprawnie obliczona!"_s});
    EXPECT_EQ(messages(doc, 165),
              QStringList{u"Ponieważ w poz."_s + label(doc, 6) + u" nie zaznaczono żadnego kwadratu "_s
                          + u"nie ma pewności, że podatek w poz."_s + label(doc, 165) + u" jest poprawnie obliczony!"_s});

    // Foreign income takes the path through the rate of the whole income, which has its own
    // wording of the warning ("Ponieważ z poz." where the plain path has "Ponieważ w poz."), so it
    // is matched separately.
    TFormulData* foreign = returnWith(*this, 0, {{161, u"50000"_s}, {162, u"50000"_s}});
    recalc(foreign);
    EXPECT_TRUE(messages(foreign, 165).contains(u"Ponieważ z poz."_s + label(foreign, 6)
                                                + u" nie zaznaczono żadnego kwadratu nie ma pewności, że podatek w poz."_s
                                                + label(foreign, 165) + u" jest poprawnie obliczony!"_s))
        << joined(messages(foreign, 165)).toStdString();

    // The form proposes the year; emptied and kept empty.
    TFormulData* noYear = returnWith(*this, 1, {{161, u"20000"_s}, {5, QString()}}, 0);
    recalc(noYear);
    EXPECT_TRUE(messages(noYear, 5).contains(u"Brak roku w poz."_s + label(noYear, 5) + u" - nie mogę obliczyć podatku!"_s))
        << joined(messages(noYear, 5)).toStdString();
    // The missing year is told once, at position 5; the tax position must not add a complaint
    // about the scale that merely follows from it.
    EXPECT_FALSE(hasMessage(noYear, 165, u"skala"_s));

    TFormulData* old = returnWith(*this, 1, {{161, u"20000"_s}}, 2002);
    recalc(old);
    EXPECT_TRUE(messages(old, 165).contains(u"Pusta lub niewłaściwa skala podatkowa!"_s))
        << joined(messages(old, 165)).toStdString();
}

// The credit is the tax paid abroad up to the tax's share of the foreign income; a negative
// amount paid gives none.
TEST_F(Pit36Tax, ForeignTaxCredit)
{
    // The limit is tax * foreign income / total income: 6 000 * 10 000 / 40 000 = 1 500. Paid 3
    // 000 is cut to 1 500, paid 1 000 is credited whole, and paid 1 500 sits exactly on the limit.
    // A total of zero must give no credit rather than a division by zero.
    const struct {
        QString income, paid, total;
        double credit, after;
    } cases[] = {
        {u"10000"_s, u"3000"_s, u"40000"_s, 1500, 4500},
        {u"10000"_s, u"1000"_s, u"40000"_s, 1000, 5000},
        {u"10000"_s, u"1500"_s, u"40000"_s, 1500, 4500},
        {u"10000"_s, u"100"_s, u"0"_s, 0, 6000},
        {u"10000"_s, u"-500"_s, u"40000"_s, 0, 6000},
    };
    for (const auto& c : cases) {
        TFormulData* doc =
            returnWith(*this, 1, {{165, u"6000"_s}, {82, c.total}, {80, c.total}, {867, c.income}, {877, c.paid}});
        recalc(doc);
        EXPECT_EQ(amount(doc, 167), zl(c.credit)) << qPrintable(c.paid);
        // No credit means an empty position, not a written 0,00, so the text is checked beside the
        // amount, which reads as zero either way.
        EXPECT_EQ(text(doc, 167).isEmpty(), c.credit == 0) << qPrintable(text(doc, 167));
        EXPECT_EQ(amount(doc, 169), zl(c.after)) << qPrintable(c.paid);
    }
    // Tax paid abroad is entered with no foreign income in 867; the message belongs to the income
    // position, where the entry is lacking.
    TFormulData* doc = returnWith(*this, 1, {{165, u"6000"_s}, {82, u"40000"_s}, {80, u"40000"_s}, {877, u"100"_s}});
    recalc(doc);
    EXPECT_TRUE(messages(doc, 867).contains(u"W poz."_s + label(doc, 867)
                                            + u" nie wpisano kwoty dochodu uzyskanego za granicą."_s))
        << joined(messages(doc, 867)).toStdString();
}

// Foreign income in 867 is part of the income already shown in part D, not an addition to it.
// Three breaches are tried: part D empty, part D smaller than 867, and the foreign tax entered in
// both places.
TEST_F(Pit36Tax, ForeignIncomeTypedAgainstPartD)
{
    TFormulData* none = returnWith(*this, 1, {{867, u"5000"_s}});
    recalc(none);
    EXPECT_TRUE(messages(none, 867).contains(u"W poz."_s + label(none, 867)
                                             + u" wykazano kwotę dochodów uzyskanych za granicą. "_s
                                             + u"Kwotę dochodów (przychodów i kosztów) należy także wpisać w części D.1."_s))
        << joined(messages(none, 867)).toStdString();

    // The comparison is with the income in 82, not the revenue in 80: 5 000 is below the revenue
    // of 6 000 but above the income of 4 000, so the message is due.
    TFormulData* more = returnWith(*this, 1, {{80, u"6000"_s}, {82, u"4000"_s}, {867, u"5000"_s}});
    recalc(more);
    EXPECT_TRUE(messages(more, 867).contains(
        u"Dochód uzyskany za granicą wpisany w poz."_s + label(more, 867)
        + u" jest większy od sumy dochodów wykazanych w części D.1.. Także w części D.1. powinien być wpisany "_s
        + u"dochód (kwota przychodów i kosztów) uzyskany za granicą. Proszę sprawdzić."_s))
        << joined(messages(more, 867)).toStdString();

    // All the income is foreign and its tax also stands among the advances of part D.
    TFormulData* twice = returnWith(*this, 1,
                                    {{80, u"5000"_s}, {82, u"5000"_s}, {83, u"900"_s}, {867, u"5000"_s}, {877, u"900"_s}});
    // Both signs are needed for this case: 82 equals 867 at 5 000, and the advance in 83 equals
    // the foreign tax in 877 at 900.
    recalc(twice);
    EXPECT_TRUE(messages(twice, 877).contains(
        u"Podatku zapłaconego za granicą od dochodu wykazanego w części D.1. i w poz."_s + label(twice, 867)
        + u" nie należy wpisywać w części D.1.. Należy usunąć tę kwotę z części D.1. z kolumny \"f\" a wpisać tylko w poz."_s
        + label(twice, 877) + u"."_s))
        << joined(messages(twice, 877)).toStdString();
}

// PIT/O entries of both spouses above the tax left are shared in proportion.
TEST_F(Pit36Tax, DeductionsFromPitOSharedBetweenSpouses)
{
    TFormulData* doc = returnWith(*this, 2, {{169, u"600"_s}, {80, u"10000"_s}, {123, u"10000"_s}});
    TFormulData* pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, doc);
    for (const Given& g : {Given{40, u"1000"_s}, Given{41, u"500"_s}}) {
        // Blocked before the value is set, so that the recalculation of the set leaves the
        // attachment's totals as given.
        field(pitO, g.field)->SetCalcBlocked(true);
        set(pitO, g.field, g.value);
    }
    recalc(doc);
    // The entries make 1 500 against a tax of 600, so each is scaled by 600 / 1 500: 1 000 becomes
    // 400 and 500 becomes 200, and nothing is left in 177.
    EXPECT_EQ(amount(doc, 172), zl(400));
    EXPECT_EQ(amount(doc, 173), zl(200));
    EXPECT_EQ(amount(doc, 177), zl(0));
    const QString tail = u" zał. PIT/O tak aby suma odliczeń z poz."_s + label(doc, 172) + u" i "_s + label(doc, 173)
                         + u" nie przekraczała kwoty podatku po odjęciu kwoty składek na ubezp. zdrowotne."_s;
    EXPECT_TRUE(messages(doc, 172).contains(u"Przeniesiono odliczenia podatnika z poz.40"_s + tail))
        << joined(messages(doc, 172)).toStdString();
    EXPECT_TRUE(messages(doc, 173).contains(u"Przeniesiono odliczenia małżonka z poz.41"_s + tail))
        << joined(messages(doc, 173)).toStdString();

    // Individually the spouse's entry is not carried, and the taxpayer's fits.
    check(doc, 6, 1);
    // The joint square has to be cleared as well as the individual one ticked, or the return would
    // carry two choices.
    check(doc, 6, 2, false);
    // The tax rises to 2 000 so that the taxpayer's 1 000 fits whole; the spouse's 500 would fit
    // too, so its absence from 173 comes from the individual filing and not from a lack of tax.
    field(doc, 169)->SetValue(u"2000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 172), zl(1000));
    EXPECT_EQ(text(doc, 173), QString());
    EXPECT_EQ(amount(doc, 177), zl(1000));
}

// The taxpayer's contribution is taken first and the spouse's gets what tax remains: 3 000 - 2 500
// leaves 500 of the spouse's 1 000.
TEST_F(Pit36Tax, HealthContributionsUpToTheTax)
{
    TFormulData* doc = returnWith(*this, 2, {{169, u"3000"_s}, {370, u"2500"_s}, {371, u"1000"_s}});
    recalc(doc);
    EXPECT_EQ(amount(doc, 170), zl(2500));
    EXPECT_EQ(amount(doc, 171), zl(500));
    EXPECT_TRUE(messages(doc, 171).contains(u"W poz."_s + label(doc, 171)
                                            + u" skorygowano kwotę składki na ubezpieczenie zdrowotne małżonka do "_s
                                            + u"wysokości podatku z poz."_s + label(doc, 169)
                                            + u" pomniejszonego o składkę podatnika."_s))
        << joined(messages(doc, 171)).toStdString();
    EXPECT_EQ(amount(doc, 177), zl(0));
    field(doc, 370)->SetValue(u"4000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 170), zl(3000));
    // The taxpayer's 4 000 now uses up the whole tax of 3 000. Nothing remains for the spouse, and
    // either an empty position or a zero is accepted.
    EXPECT_TRUE(text(doc, 171).isEmpty() || amount(doc, 171).isZero());
    field(doc, 370)->SetValue(QString());
    field(doc, 371)->SetValue(QString());
    recalc(doc);
    // With both sources emptied the earlier 3 000 must be cleared from 170, not left standing, and
    // the whole tax returns to 177.
    EXPECT_EQ(text(doc, 170), QString());
    EXPECT_EQ(amount(doc, 177), zl(3000));
}

// Tax due against the advances, and the settlement lines of the last part.
TEST_F(Pit36Tax, AmountsDueAndSettlement)
{
    // Advances above the tax: 3 000 - 2 500 = 500 is overpaid in 183 and passes on to 200 as the
    // amount to refund, while 199 stays at zero.
    TFormulData* refund = returnWith(*this, 1, {{169, u"2500"_s}, {83, u"3000"_s}});
    recalc(refund);
    EXPECT_EQ(amount(refund, 180), zl(2500));
    EXPECT_EQ(amount(refund, 181), zl(3000));
    EXPECT_EQ(text(refund, 182), u"0,00"_s) << "a written zero";
    EXPECT_EQ(amount(refund, 183), zl(500));
    EXPECT_EQ(amount(refund, 184), zl(3000)) << "no self-computed advances: what is due was paid";
    EXPECT_EQ(amount(refund, 200), zl(500));
    EXPECT_EQ(amount(refund, 199), zl(0));

    TFormulData* owe = returnWith(*this, 1,
                                  {{169, u"5000"_s}, {83, u"3000"_s}, {178, u"100"_s}, {189, u"700"_s}, {191, u"200"_s},
                                   {192, u"300"_s}});
    recalc(owe);
    // 178 is added to the tax before the advances are taken off: 5 000 + 100 = 5 100, then 5 100 -
    // 3 000 = 2 100 in 182.
    EXPECT_EQ(amount(owe, 180), zl(5100));
    EXPECT_EQ(amount(owe, 182), zl(2100));
    EXPECT_EQ(text(owe, 183), u"0,00"_s);
    // 189 less 191 is 700 - 200 = 500 still owed; the 300 of 192 appears as an excess in 198 and
    // lowers the final sum.
    EXPECT_EQ(amount(owe, 195), zl(500));
    EXPECT_EQ(text(owe, 197), u"0,00"_s);
    EXPECT_EQ(text(owe, 196), u"0,00"_s);
    EXPECT_EQ(amount(owe, 198), zl(300));
    // 5 100 + 500 owed against 3 000 paid and 300 back.
    EXPECT_EQ(amount(owe, 199), zl(2300));
    EXPECT_EQ(amount(owe, 200), zl(0));

    // Self-computed advances: the amount paid is the person's own entry.
    TFormulData* own = returnWith(*this, 1, {{169, u"2000"_s}, {55, u"1000"_s}, {83, u"1000"_s}});
    recalc(own);
    // An amount in 55 stops 184 from being filled from the advances as in the refund case, so it
    // stays empty until the person enters it.
    EXPECT_TRUE(text(own, 184).isEmpty());
    finalCheck(own);
    EXPECT_TRUE(messages(own, 184).contains(u"Nie wpisano kwoty w poz."_s + label(own, 184) + u"."_s))
        << joined(messages(own, 184)).toStdString();
}

// The relief in 174 is used up to the tax left, and the rest is shown apart: of 1 500 against 1
// 000, 175 takes 1 000 and 176 keeps 500. Without a relief both stay empty rather than zero.
TEST_F(Pit36Tax, ReliefFromPitDUpToTheTaxLeft)
{
    TFormulData* doc = returnWith(*this, 1, {{169, u"1000"_s}, {174, u"1500"_s}});
    recalc(doc);
    EXPECT_EQ(amount(doc, 175), zl(1000));
    EXPECT_EQ(amount(doc, 176), zl(500));
    EXPECT_EQ(amount(doc, 177), zl(0));
    TFormulData* none = returnWith(*this, 1, {{169, u"1000"_s}});
    recalc(none);
    EXPECT_EQ(text(none, 175), QString());
    EXPECT_EQ(text(none, 176), QString());
    EXPECT_EQ(amount(none, 177), zl(1000));
}

}   // namespace

namespace {

// The 1% of the tax due (180) for an organisation: 47,62 cut to ten grosze; a
// smaller amount asked for in 314a wins.
TEST_F(Pit36Tax, OnePercentOfTheTaxDue)
{
    TFormulData* doc = returnWith(*this, 1, {{169, u"4762"_s}});
    set(doc, 312, u"FUNDACJA POMOCY"_s);
    set(doc, 313, u"0000012345"_s);
    recalc(doc);
    // Asserted first because the 1% is reckoned from 180; a wrong base would make the checks below
    // meaningless.
    ASSERT_EQ(amount(doc, 180), zl(4762));
    EXPECT_EQ(amount(doc, 314), zl(47.60));
    typed(doc, 814, u"20"_s);
    // No recalc is called in between: typing into 814 must by itself bring 314 down from 47,60 to
    // the 20 asked for.
    EXPECT_EQ(amount(doc, 314), zl(20));
}

}   // namespace
