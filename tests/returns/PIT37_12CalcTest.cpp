#include "PIT37_12Fixture.h"

using namespace pit37test;

namespace {

using Pit37Calc = Pit37Set;

// One employee, individually. By hand (2007 scale: 19% to 43 405 minus 572,54;
// 7 674,41 + 30% of the excess up to 85 528):
//   35 income 50 000,00; 36a typed 2 000,00 -> cut to the limit 1 302,00
//   37 = 50 000,00 - 1 302,00 = 48 698,00; 60 = 48 698,00
//   89 = 5 000,00 (89a) -> 91 = 43 698,00; 99 = 43 698,00; 100 = 43 698
//   101 = 7 674,41 + 0,30 x (43 698 - 43 405) = 7 674,41 + 87,90 = 7 762,31
//   104 = 3 000,00 (104a) -> 108 = 4 762,31; 112 = 4 762 (whole zloty)
//   39 = 61 = 113 = 4 000 -> 114 = 762, 115 empty
TEST_F(Pit37Calc, OneEmployeeIndividually)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"50000"_s);
    set(doc, 436, u"2000"_s);
    set(doc, 39, u"4000"_s);
    set(doc, 299, u"5000"_s);
    set(doc, 314, u"3000"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 36), zl(1302));
    EXPECT_EQ(amount(doc, 37), zl(48698));
    EXPECT_EQ(amount(doc, 60), zl(48698));
    EXPECT_EQ(amount(doc, 89), zl(5000));
    EXPECT_EQ(amount(doc, 91), zl(43698));
    EXPECT_EQ(amount(doc, 99), zl(43698));
    EXPECT_EQ(amount(doc, 100), zl(43698));
    EXPECT_EQ(amount(doc, 101), zl(7762.31));
    EXPECT_EQ(amount(doc, 104), zl(3000));
    EXPECT_EQ(amount(doc, 108), zl(4762.31));
    EXPECT_EQ(amount(doc, 112), zl(4762));
    EXPECT_EQ(amount(doc, 113), zl(4000));
    EXPECT_EQ(amount(doc, 114), zl(762));
    EXPECT_EQ(amount(doc, 115), Currency());
    EXPECT_TRUE(hasMessage(doc, 436, u"limitu kosztów z jednego stosunku pracy w wysokości 1 302,00 zł."_s))
        << messages(doc, 436).join(u'|').toStdString();
}

}   // namespace
