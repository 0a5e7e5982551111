/*
 * Checks the calculations of two attachments, first as part of a set and then alone. The first
 * case recalculates them beside a NIP-1 and a return, so that values cross between documents. The
 * others fill a single attachment in a host, run its final check and look for messages by field
 * number, both those that must appear and those that must not.
 */
#include "PIT37_12Fixture.h"

#include "UAttachmentHost.h"

using namespace pit37test;

namespace {

using NipBCSet = Pit37Set;

// Both take the name line of the person's NIP-1, trimmed when the date of birth is missing.
TEST_F(NipBCSet, NameLineFromTheNip1)
{
    TFormulData* ret = open(u"RETURN_FIXTURE"_s, u"PIT36_12"_s);
    TFormulData* nip1 = attach(u"NIP1_4"_s, u"NIP1_MAL"_s, ret);
    TFormulData* b = attach(u"NIPB_4"_s, u"NIPB_MAL"_s, ret);
    TFormulData* c = attach(u"NIPC_4"_s, u"NIPC_MAL"_s, ret);
    set(nip1, 9, u"NOWAK"_s);
    set(nip1, 10, u"EWA"_s);
    recalc(b);
    recalc(c);
    EXPECT_EQ(text(b, 2), u"NOWAK EWA"_s);
    EXPECT_EQ(text(c, 2), u"NOWAK EWA"_s);
    // Year, month and day go in as 1975, 5, 12 and come out day first, as 12-05-1975.
    setDate(nip1, 14, 1975, 5, 12);
    recalc(b);
    EXPECT_EQ(text(b, 2), u"NOWAK EWA 12-05-1975"_s);
}

TEST(NipB, RowsAndAccounts)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIPB_4"_s, u"NIPB"_s);
    ASSERT_NE(host.Data(), nullptr);
    host.Check(13, 1);   // only the box of the second row
    host.Set(7, u"123"_s);
    host.FinalCheck();
    for (int n : {10, 11, 12})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wypełniono poz. "_s + QString::number(n)
                                              + u" pomimo wypełnienia pól w części."_s))
            << n << ": " << host.Messages(n).join(u'|').toStdString();
    EXPECT_TRUE(host.Messages(7).contains(u"Numer rachunku w poz. 7 wydaje się niepoprawny."_s));
    EXPECT_TRUE(host.Messages(54).contains(u"Nie wypełniono poz. 54."_s));
    EXPECT_TRUE(host.Messages(15).isEmpty()) << "an empty row asks for nothing";

    // A fresh host, so nothing set above takes part. The calculation runs with field 12 as its
    // sender, between BeginRecalc and EndRecalc, and drops the space and the hyphen: "12
    // 1090-1014" becomes "1210901014".
    TAttachmentHost typing(u"NIPB_4"_s, u"NIPB"_s);
    typing.Set(12, u"12 1090-1014"_s);
    typing.Manager().BeginRecalc();
    typing.Calc()->Calculate(TCalcSender(TAttachmentHost::Field(typing.Data(), 12)), false, false, false, true);
    typing.Manager().EndRecalc();
    EXPECT_EQ(TAttachmentHost::Field(typing.Data(), 12)->GetShownText(), u"1210901014"_s);
}

TEST(NipC, PlacesInPolandAndAbroad)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIPC_4"_s, u"NIPC"_s);
    ASSERT_NE(host.Data(), nullptr);
    host.Set(5, u"polska"_s);        // the first place, in Poland
    host.Set(13, u"1234"_s);
    host.Set(17, u"NIEMCY"_s);       // the second, abroad
    // The same four digits as in 13, so only the country decides whether the code is reported.
    host.Set(25, u"1234"_s);
    host.FinalCheck();
    EXPECT_TRUE(host.Messages(4).contains(u"Nie zaznaczono żadnej możliwości w poz. 4."_s));
    for (int n : {6, 7, 8, 10, 12})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wypełniono poz. "_s + QString::number(n) + u"."_s)) << n;
    EXPECT_TRUE(host.Messages(13).contains(u"Niepoprawny kod pocztowy w poz. 13."_s));
    for (int n : {18, 19, 20})
        EXPECT_TRUE(host.Messages(n).isEmpty()) << n << ": abroad no voivodeship, county or commune";
    EXPECT_TRUE(host.Messages(25).isEmpty()) << "no postal-code check abroad";
    // The second place's fields lie 12 above the first's: 22 matches 10 and stays required abroad,
    // while 18 to 20 match 6 to 8 and do not.
    EXPECT_TRUE(host.Messages(22).contains(u"Nie wypełniono poz. 22."_s));
}

}   // namespace
