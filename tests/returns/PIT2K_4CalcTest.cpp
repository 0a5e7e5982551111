// The PIT-2K statement on its own and beside its PIT-37 and PIT/D.
#include "PIT37_12Fixture.h"
#include "formengine/UCalcQueue.h"
#include "returns/PIT2K_4.h"
#include "returns/PITD_19.h"
#include "UAttachmentHost.h"

using namespace pit37test;

namespace {

// Looks up the module definition of PIT2K_4 and passes it to AttachmentDescriptor with the given
// calculation. Code is narrowed to eight bits, so a value above 255 would silently ask for another
// answer.
TDescriptorAnswer desc(TPITFormulCalc* Calc, int Code)
{
    return AttachmentDescriptor(*FindAttachmentModuleDef(u"PIT2K_4"_s), std::uint8_t(Code), Calc, 0);
}

// The loan must have been granted in 2002-2006.
TEST(Pit2K, LoanDate)
{
    const QString warning = u"Odliczenie stosuje się, jeżeli kredyt (pożyczka) został udzielony w latach 2002-2006."_s;
    // The dates sit on both sides of each limit: 02-01-2002 and 31-12-2006 must pass without the
    // warning, while 02-01-2007, two days after the latter, must raise it.
    const struct {
        QString date;
        bool warned;
    } cases[] = {{u"15-03-2001"_s, true}, {u"15-03-2004"_s, false}, {u"02-01-2002"_s, false},
                 {u"31-12-2006"_s, false}, {u"02-01-2007"_s, true}};
    for (const auto& c : cases) {
        // A new host for each date keeps a message raised by one case from being found in the
        // next.
        TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
        host.Set(29, c.date);
        host.Recalc();
        EXPECT_EQ(host.Messages(29).contains(warning), c.warned)
            << qPrintable(c.date) << ": " << host.Messages(29).join(u'|').toStdString();
    }
}

// The completion year is asked for a building or a flat (options 1 and 4) only.
TEST(Pit2K, CompletionYearByKindOfInvestment)
{
    const QString early = u"Odliczenie stosuje się, jeżeli inwestycja dotyczy budynku mieszkalnego lub "
                          u"lokalumieszkalnego, którego budowa została zakończona nie wcześniej niż w 2002 r."_s;
    const QString missing = u"W poz.32 należy wpisać rok zakończenia budowy."_s;
    // An empty year under option 1 is expected to raise both messages, so it counts as too early
    // as well as missing. With option 4, 2001 is only too early and 2003 is accepted. Options 2
    // and 3 stay silent whatever the year, even for 1999.
    const struct {
        int option;
        QString year;
        bool early, missing;
    } cases[] = {{2, QString(), false, false}, {1, QString(), true, true}, {4, u"2001"_s, true, false},
                 {4, u"2003"_s, false, false}, {3, u"1999"_s, false, false}};
    for (const auto& c : cases) {
        TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
        // Checking an option here is also what keeps the "no switch selected" message off field
        // 33, which the last expectation of the loop relies on.
        host.Check(33, c.option);
        host.Set(32, c.year);
        host.FinalCheck();
        EXPECT_EQ(host.Messages(32).contains(early), c.early) << c.option << ": " << host.Messages(32).join(u'|').toStdString();
        EXPECT_EQ(host.Messages(32).contains(missing), c.missing) << c.option;
        EXPECT_FALSE(host.Messages(33).contains(u"Nie zaznaczono żadnego przełącznika w poz.33."_s));
    }
}

// The final check: every required entry, the dates and the amounts.
TEST(Pit2K, FinalCheckMessages)
{
    TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
    // The values are chosen to break two comparisons: the completion year 2004 lies before the
    // start date in 2005, and 1000,01 exceeds 1000 by the smallest possible amount.
    host.Set(31, u"15-06-2005"_s);
    host.Set(32, u"2004"_s);
    host.Set(34, u"1000"_s);
    host.Set(35, u"1000,01"_s);
    host.FinalCheck();
    for (int n : {3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 29, 30})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wypełniono poz."_s + QString::number(n) + u"."_s))
            << n << ": " << host.Messages(n).join(u'|').toStdString();
    // Fields 10 and 12 may stay empty without a message. Fields 16, 17 and 20 belong to the spouse
    // and are silent only while no spouse data is entered; the last part of the test shows the
    // change.
    for (int n : {10, 12, 15, 16, 17, 20})
        EXPECT_TRUE(host.Messages(n).isEmpty()) << n << ": " << host.Messages(n).join(u'|').toStdString();
    EXPECT_TRUE(host.Messages(33).contains(u"Nie zaznaczono żadnego przełącznika w poz.33."_s));
    EXPECT_TRUE(host.Messages(32).contains(u"Data w poz.32 jest wcześniejsza od daty z poz.31."_s));
    EXPECT_TRUE(host.Messages(35).contains(u"Kwota w poz.35 jest większa od kwoty z poz.34."_s));

    // A completion in the year the investment began is not earlier than it.
    host.Set(32, u"2005"_s);
    host.FinalCheck();
    // HasMessage is given just the opening words, whereas contains on the message list needs the
    // whole text.
    EXPECT_FALSE(host.HasMessage(32, u"Data w poz.32"_s)) << host.Messages(32).join(u'|').toStdString();

    // Spouse data given without a return: the spouse's entries are asked for.
    host.Set(16, u"NOWAK"_s);
    // The surname in field 16 alone is enough to make the other spouse entries required. Field 23
    // stays optional.
    host.FinalCheck();
    for (int n : {17, 19, 20, 21, 22, 24, 26, 27})
        EXPECT_TRUE(host.Messages(n).contains(u"Nie wypełniono poz."_s + QString::number(n) + u"."_s)) << n;
    EXPECT_TRUE(host.Messages(23).isEmpty());
}

// Identification checks, each message as the user reads it.
TEST(Pit2K, IdentificationMessages)
{
    TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
    // This number has a correct check digit: the weighted sum of its first nine digits is 118, and
    // 118 mod 11 is 8. Field 1 is later changed to end in 9, which breaks the checksum.
    host.Set(1, u"1234563218"_s);
    host.Set(2, u"1234563218"_s);
    // The two name pairs differ in letter case only, so the expected message also proves that the
    // comparison ignores case.
    host.Set(3, u"Nowak"_s);
    host.Set(4, u"Jan"_s);
    host.Set(16, u"NOWAK"_s);
    host.Set(17, u"JAN"_s);
    host.Recalc();
    EXPECT_TRUE(host.Messages(2).contains(u"Numer NIP małżonka jest identyczny jak numer podatnika. Proszę poprawić."_s));
    EXPECT_TRUE(host.Messages(17).contains(u"Imiona i nazwiska podatnika i małżonka są takie same. Proszę poprawić."_s));
    host.Set(1, u"1234563219"_s);
    host.Recalc();
    EXPECT_TRUE(host.Messages(1).contains(u"Numer NIP w poz.1 jest błędny! Proszę poprawić."_s));
}

// Typing into a signature field shows a single blank there, and the signature is asked for by hand.
TEST(Pit2K, SignatureFieldsHoldABlank)
{
    TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
    TPITFormulCalc* c = host.Calc();
    ASSERT_NE(c, nullptr);
    for (int n : {36, 37}) {
        host.Set(n, u"Jan Nowak"_s);
        // Calculate is called directly, with the field as its sender, to imitate a change coming
        // from that field. The call is bracketed by BeginRecalc and EndRecalc on the manager.
        host.Manager().BeginRecalc();
        c->Calculate(TCalcSender(TAttachmentHost::Field(host.Data(), n)), false, false, false, true);
        host.Manager().EndRecalc();
        const TFormulField* f = TAttachmentHost::Field(host.Data(), n);
        EXPECT_TRUE(f->HasShownText() && f->GetShownText() == u" "_s) << n << ": " << qPrintable(f->GetShownText());
    }
    // The blank now shown in field 36 does not count as a signature, so a full recalculation still
    // asks for one.
    host.Recalc();
    EXPECT_TRUE(host.Messages(36).contains(u"W poz.36 podatnik powinien złożyć własnoręczny podpis."_s))
        << host.Messages(36).join(u'|').toStdString();
}

// The descriptor's own answers.
TEST(Pit2K, Descriptor)
{
    TAttachmentHost host(u"PIT2K_4"_s, u"PIT2K"_s);
    TPITFormulCalc* c = host.Calc();
    ASSERT_NE(c, nullptr);
    host.Set(3, u"NOWAK"_s);
    host.Set(4, u"JAN"_s);
    EXPECT_EQ(desc(c, 11).AsText(), u"PIT-2K - JAN NOWAK"_s);
    // "Nowak" and "NOWAK" count as one surname, printed once in the taxpayer's spelling. A
    // different surname makes the title give both persons in full.
    host.Set(16, u"Nowak"_s);
    host.Set(17, u"ANNA"_s);
    EXPECT_EQ(desc(c, 11).AsText(), u"PIT-2K - JAN i ANNA NOWAK"_s);
    host.Set(16, u"KOWALSKA"_s);
    EXPECT_EQ(desc(c, 11).AsText(), u"PIT-2K - JAN NOWAK i ANNA KOWALSKA"_s);
    EXPECT_EQ(desc(c, 13).AsText(), u"Podatek dochodowy - PIT\\Oświadczenia"_s);
    EXPECT_EQ(desc(c, 14).AsNumber(), -40);
    EXPECT_EQ(desc(c, 4).AsText(), u"PIT-2K(4) Oświadczenie o wysokości wydatków związanych z inwestycją służącą "
                                   u"zaspokojeniu potrzeb mieszkaniowych"_s);
    // A code for which this form has no answer yields a nil value, not an empty text.
    EXPECT_TRUE(desc(c, 10).IsNil());
    EXPECT_TRUE(desc(c, 60).IsNil());
}

struct Pit2KSet : Pit37Set {
    // The cast gives null when the document's calculation is of another class.
    TPolaformulPIT2K_4* pit2KOf(TFormulData* Doc) { return dynamic_cast<TPolaformulPIT2K_4*>(manager->CalcOfData(Doc)); }
    TPolaformulPITD_19* pitDOf(TFormulData* Doc) { return dynamic_cast<TPolaformulPITD_19*>(manager->CalcOfData(Doc)); }
};

// A joint PIT-2K of a set with only the spouse's return belongs to the spouse, and
// its taxpayer fields share the spouse's data.
TEST_F(Pit2KSet, JointStatementOfTheSpouseAlone)
{
    // Only the return under the spouse's alias is opened, and both attachments hang on it; this is
    // what must set Swapped in each of them.
    TFormulData* spouse = open(u"PIT37_12"_s, u"PIT37_12_M"_s);
    TFormulData* d = attach(u"PITD_19"_s, u"PITD"_s, spouse);
    TFormulData* k = attach(u"PIT2K_4"_s, u"PIT2K"_s, spouse);
    recalc(k);
    recalc(d);
    TPolaformulPIT2K_4* c = pit2KOf(k);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Swapped);
    EXPECT_TRUE(c->HasPITD);
    EXPECT_EQ(c->MainReturnAlias, u"PIT37_12_M"_s);
    EXPECT_TRUE(pitDOf(d)->HasPIT2K);
    EXPECT_TRUE(pitDOf(d)->Swapped);

    set(spouse, 9, u"NOWAK"_s);
    set(spouse, 10, u"ANNA"_s);
    // The names are entered in the return alone. Fields 9 and 10 must turn up as 3 and 4 of the
    // PIT-2K, and the surname as 4 of the PIT/D.
    recalc(spouse);
    recalc(k);
    recalc(d);
    EXPECT_EQ(text(k, 3), u"NOWAK"_s) << "field 3 is in the spouse's group";
    EXPECT_EQ(text(k, 4), u"ANNA"_s);
    EXPECT_EQ(text(d, 4), u"NOWAK"_s);
}

// The statement's own NIP is checked beside a PIT-28 as beside any return.
TEST_F(Pit2KSet, ItsOwnNipIsCheckedBesideAPit28)
{
    TFormulData* ret = open(u"PIT28_13"_s);
    TFormulData* k = attach(u"PIT2K_4"_s, u"PIT2K"_s, ret);
    recalc(ret);
    // The last digit should be 8, so this number fails the checksum.
    typed(k, 1, u"1234563219"_s);
    ASSERT_TRUE(pit2KOf(k)->HasPIT28);
    EXPECT_TRUE(hasMessage(k, 1, u"Numer NIP w poz.1 jest błędny! Proszę poprawić."_s))
        << messages(k, 1).join(u'|').toStdString();
}

// A single parent's statement leaves the spouse out of the entry order; the
// spouse's signature is not for a separate filing.
TEST_F(Pit2KSet, FilingVariantOfTheReturn)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    // Option 4 of field 6 is the single parent's filing.
    check(ret, 6, 4);
    TFormulData* k = attach(u"PIT2K_4"_s, u"PIT2K"_s, ret);
    recalc(k);
    TPolaformulPIT2K_4* c = pit2KOf(k);
    ASSERT_NE(c, nullptr);
    const TSwitchSet excluded = FindAttachmentModuleDef(u"PIT2K_4"_s)->ExcludedFromTabOrder(c);
    for (int n : {2, 16, 20, 28, 37})
        EXPECT_TRUE(excluded.test(std::size_t(n))) << n;
    // The taxpayer's own signature stays in the entry order.
    EXPECT_FALSE(excluded.test(36));
    set(k, 37, u" "_s);
    // Even a single blank in field 37 counts as filling it in, which this filing forbids.
    recalc(k);
    EXPECT_TRUE(hasMessage(k, 37, u"Nie należy wypełniać poz.37."_s)) << messages(k, 37).join(u'|').toStdString();
    // Option 4 is cleared before option 2 is set, so the two are not left checked together. The
    // test does not clear the blank in field 37, yet the spouse's signature must now be asked for.
    check(ret, 6, 4, false);
    check(ret, 6, 2);
    recalc(k);
    EXPECT_TRUE(hasMessage(k, 37, u"W poz.37 małżonek powinien złożyć własnoręczny podpis."_s));
}

}   // namespace
