// One person's employment costs filed under two kinds at once (two PIT-11 of different
// kinds): named as a fault, and held to the limit of more than one employment.
#include "BatchRun.h"
#include "PIT36_12Fixture.h"

using namespace pit36test;
using namespace batchrun;

namespace {

using EmploymentCostKinds = Pit36Set;

// Each pair of the four kinds, 2 000,00 in each, for the taxpayer and the spouse of both
// returns and for both rows of a PIT/ZG: one limit of several employments, 1 953,23
// without commuting and 2 441,54 when either kind has it, and a message naming both
// positions.
TEST_F(EmploymentCostKinds, TwoKindsTakeTheLimitOfSeveralEmployments)
{
    const struct {
        QString form;
        int row, first;
    } rows[] = {
        {u"PIT37_12"_s, 36, 436}, {u"PIT37_12"_s, 63, 463}, {u"PIT36_12"_s, 42, 442},
        {u"PIT36_12"_s, 85, 485}, {u"PITZG_2"_s, 9, 430},   {u"PITZG_2"_s, 10, 440},
    };
    for (const auto& r : rows)
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                SCOPED_TRACE(qPrintable(r.form + u' ' + QString::number(r.first + a) + u'+'
                                        + QString::number(r.first + b)));
                const bool zg = r.form == u"PITZG_2"_s;
                TFormulData* ret = open(zg ? u"PIT36_12"_s : r.form);
                check(ret, 6, 2);
                setDate(ret, 5, 2007, 12, 31);
                TFormulData* doc = zg ? attach(r.form, u"PITZG_Z1"_s, ret) : ret;
                if (zg)
                    set(doc, r.row + 100, u"10000"_s);
                set(doc, r.first + a, u"2000"_s);
                set(doc, r.first + b, u"2000"_s);
                for (int i = 0; i < 2; ++i) {
                    recalc(ret);
                    if (zg)
                        recalc(doc);
                }
                const Currency limit = zl(b >= 2 ? 2441.54 : 1953.23);
                EXPECT_EQ(zg ? zl(10000) - amount(doc, r.row) : amount(doc, r.row), limit);
                const QString named = u"Wypełniono poz."_s + label(doc, r.first + a) + u" i "_s
                                      + label(doc, r.first + b) + u"."_s;
                const QString amountText = b >= 2 ? u" 2 441,54 zł."_s : u" 1 953,23 zł."_s;
                const QStringList shown = messages(doc, r.row);
                EXPECT_EQ(shown.filter(named).filter(amountText).size(), 1) << qPrintable(shown.join(u'|'));
            }
}

// The return's own costs of one kind and its PIT/ZG's of another are two employments as
// well: one limit of several employments on 42 (85 for the spouse) and the message naming
// both. The costs of the PIT/ZG's column 1 (9) are taken off that limit; one kind in both
// is one employment.
TEST_F(EmploymentCostKinds, KindsOfTheReturnAndOfItsPitZGAreOneLimit)
{
    const struct {
        bool spouse;
        int own, zg;
        const char16_t* zgCost;
        const char16_t* zgLabel;   // empty: no message
        double expected;
    } cases[] = {
        {false, 444, 440, u"2000", u"10-koszty a", 2441.54},
        {true, 485, 441, u"2000", u"10-koszty b", 1953.23},
        {false, 442, 432, u"500", u"9-koszty c", 2441.54 - 500},
        {false, 442, 440, u"2000", u"", 1302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own * 1000 + c.zg);
        TFormulData* ret = open(u"PIT36_12"_s);
        check(ret, 6, 2);
        setDate(ret, 5, 2007, 12, 31);
        TFormulData* zg = attach(u"PITZG_2"_s, c.spouse ? u"PITZG_M_Z1"_s : u"PITZG_Z1"_s, ret);
        set(zg, c.zg < 440 ? 109 : 110, u"10000"_s);
        set(zg, c.zg, QString::fromUtf16(c.zgCost));
        set(ret, c.own, u"2000"_s);
        for (int i = 0; i < 2; ++i) {
            recalc(zg);
            recalc(ret);
        }
        const int row = c.spouse ? 85 : 42;
        EXPECT_EQ(amount(ret, row), zl(c.expected));
        const QStringList shown = messages(ret, row).filter(u"Koszty uzyskania przychodu z więcej niż"_s);
        if (*c.zgLabel)
            EXPECT_EQ(shown, QStringList{u"Wypełniono poz."_s + label(ret, c.own) + u" i "_s
                                         + QString::fromUtf16(c.zgLabel) + u" załącznika PIT/ZG. "_s
                                         + u"Koszty uzyskania przychodu z więcej niż jednego stosunku pracy należy "_s
                                         + u"wpisać w jednym podpolu - zastosowano limit kosztów "_s
                                         + (c.expected == 1953.23 ? u"z wielu stosunków pracy w wysokości 1 953,23 zł."_s
                                                                  : u"z wielu stosunków pracy z dojazdem z innej "_s
                                                                    u"miejscowości w wysokości 2 441,54 zł."_s)});
        else
            EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'|'));
    }
}

// 36a 1 302,00 (one employer) and 36c 1 627,56 (one employer, reached from another town),
// individually. By hand (2007 scale: 7 674,41 + 30% of the excess over 43 405):
//   36 = 1 302,00 + 1 627,56 = 2 929,56, cut to the limit of several employments with
//   commuting 2 441,54; 37 = 56 400,00 - 2 441,54 = 53 958,46
//   91 = 53 958,46 - 7 175,81 = 46 782,65; 100 = 46 783
//   101 = 7 674,41 + 0,30 x 3 378 = 8 687,81; 108 = 8 687,81 - 3 478,01 = 5 209,80
//   112 = 5 210; 114 = 5 210 - 4 150 = 1 060; 126 = 1% of 5 210 = 52,10
// (With the limit of 36c alone it was 36 = 1 627,56 and 112 = 5 454.)
TEST(EmploymentCostKindsBatch, TwoKindsOfOneTaxpayerAreNamedAndComputedWithOneLimit)
{
    const TRun run = runProgram(QStringLiteral(ZEFO_FIXTURES "/batch/pit37_two_cost_kinds.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"dokumentu PIT37_12 (blok 1, ID kowalski): Wypełniono poz.36a i 36c."_s))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"zastosowano limit kosztów z wielu stosunków pracy z dojazdem w wysokości "
                                    u"2 441,54 zł."_s))
        << run.errors.toStdString();
    const TValues written = transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    expectWritten(written, {{u"kowalski"_s,
                             {{u"36"_s, u"2441.54"_s},
                              {u"37"_s, u"53958.46"_s},
                              {u"91"_s, u"46782.65"_s},
                              {u"100"_s, u"46783"_s},
                              {u"101"_s, u"8687.81"_s},
                              {u"108"_s, u"5209.80"_s},
                              {u"112"_s, u"5210"_s},
                              {u"114"_s, u"1060.00"_s},
                              {u"126"_s, u"52.10"_s}}}});
}

// A PIT-36 with 444 1 627,56 (one employer, reached from another town) and a PIT/ZG with
// 10-koszty a 1 302,00 (one employer abroad). By hand (2007 scale above 85 528 zł:
// 20 311,31 + 40% of the excess):
//   PIT/ZG: 10 = 10 000,00 - 1 302,00 = 8 698,00 = 28; 29 = 11 = 500,00
//   41 = 100 000,00 + 10 000,00 = 110 000,00
//   42 = 1 627,56 + 1 302,00 = 2 929,56, cut to the limit of several employments with
//   commuting 2 441,54; 43 = 82 = 137 = 107 558,46; 161 = 107 558
//   165 = 20 311,31 + 0,40 x (107 558 - 85 528) = 20 311,31 + 8 812,00 = 29 123,31
//   the tax falling on the foreign income, 29 123,31 x 8 698,00 / 107 558,46 = 2 355,13,
//   is more than the 500,00 paid: 167 = 500,00; 169 = 28 623,31
//   170 = 5 000,00 (370); 177 = 23 623,31, rounded to whole zloty 23 623
// (With the limit of 444 alone it was 42 = 1 627,56 and 177 = 23 949.)
TEST(EmploymentCostKindsBatch, KindsOfAPit36AndItsPitZGAreNamedAndComputedWithOneLimit)
{
    const TRun run = runProgram(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_zg_two_cost_kinds.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(u"dokumentu PIT36_12 (blok 1, ID kowal): Wypełniono poz.42c i 10-koszty a "_s
                                    u"załącznika PIT/ZG."_s))
        << run.errors.toStdString();
    const TValues written = transferValues(QString::fromLatin1(run.output).remove(u'\r').split(u'\n'));
    expectWritten(written, {{u"kowal"_s,
                             {{u"41"_s, u"110000.00"_s},
                              {u"42"_s, u"2441.54"_s},
                              {u"43"_s, u"107558.46"_s},
                              {u"137"_s, u"107558.46"_s},
                              {u"161"_s, u"107558"_s},
                              {u"165"_s, u"29123.31"_s},
                              {u"167"_s, u"500.00"_s},
                              {u"169"_s, u"28623.31"_s},
                              {u"177"_s, u"23623"_s}}},
                            {u"kowal_zg1"_s, {{u"10"_s, u"8698.00"_s}, {u"28"_s, u"8698.00"_s}}}});
}

}   // namespace
