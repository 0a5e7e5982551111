#include "PIT37_12Fixture.h"

using namespace pit37test;

namespace {

using Pit37Rules = Pit37Set;

const QString kWholeZloty = u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych."_s;

// Advance payments are whole zloty: ",00" is dropped, grosze stay with a warning
// (not on the sums 61 and 88); the amount itself keeps its grosze.
TEST_F(Pit37Rules, WholeZlotyAdvancePayments)
{
    const struct {
        int field;
        QString typed, shown;
        bool warns;
        double kept;
    } cases[] = {
        {39, u"1 234,00"_s, u"1 234"_s, false, 1234},
        {39, u"1 234,50"_s, u"1 234,50"_s, true, 1234.50},
        {61, u"1 234,50"_s, u"1 234,50"_s, false, 1234.50},
        {88, u"100,50"_s, u"100,50"_s, false, 100.50},
        {47, u"4 150"_s, u"4 150"_s, false, 4150},
        {52, u"234,5"_s, u"234,5"_s, false, 234.50},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT37_12"_s);
        check(doc, 6, c.field == 88 ? 2 : 1);
        TFormulField* f = field(doc, c.field);
        ASSERT_NE(f, nullptr);
        // The sums are calculated; the rule still sees what stands in them.
        f->SetCalcBlocked(true);
        f->SetValue(c.typed);
        recalc(doc, c.field);
        EXPECT_EQ(f->HasShownText() ? f->GetShownText() : f->GetValueText(), c.shown) << qPrintable(c.typed);
        EXPECT_EQ(hasMessage(doc, c.field, kWholeZloty), c.warns) << c.field << " " << qPrintable(c.typed);
        EXPECT_EQ(f->GetAmount(), zl(c.kept)) << qPrintable(c.typed);
    }
}

// Identification: NIP and PESEL checks, the spouse's data against the variant, the year.
TEST_F(Pit37Rules, IdentificationChecks)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 1, u"1234563219"_s);
    set(doc, 2, u"1234563218"_s);
    set(doc, 12, u"44051401358"_s);
    set(doc, 22, u"KOWALSKA"_s);
    setDate(doc, 5, 2006, 12, 31);
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 1, u"Numer NIP w poz."_s + label(doc, 1) + u" jest nieprawidłowy."_s))
        << messages(doc, 1).join(u'|').toStdString();
    EXPECT_FALSE(hasMessage(doc, 2, u"jest nieprawidłowy."_s)) << "a valid NIP";
    EXPECT_TRUE(hasMessage(doc, 2, u"Wpisano numer NIP małżonka w poz."_s));
    EXPECT_TRUE(hasMessage(doc, 12, u"Numer PESEL podatnika w poz."_s));
    EXPECT_TRUE(hasMessage(doc, 22, u"Wpisano dane małżonka w poz."_s));
    EXPECT_TRUE(hasMessage(doc, 5, u"wpisano nieprawiłowy rok. Formularz służy do rozliczenia 2007 roku."_s));

    TFormulData* joint = open(u"PIT37_12"_s);
    check(joint, 6, 3);
    set(joint, 1, u"1234563218"_s);
    set(joint, 2, u"1234563218"_s);
    set(joint, 12, u"44051401359"_s);
    recalc(joint);
    finalCheck(joint);
    EXPECT_TRUE(hasMessage(joint, 2, u"NIP małżonka jest taki sam jak NIP podatnika."_s));
    EXPECT_TRUE(messages(joint, 12).isEmpty()) << messages(joint, 12).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(joint, 22, u"Nie wypełniono poz.22."_s)) << "the spouse's name is needed";
    EXPECT_FALSE(hasMessage(joint, 26, u"Nie wypełniono poz."_s)) << "box 3: the spouse's address may stay empty";
    EXPECT_TRUE(messages(joint, 5).isEmpty()) << "an empty year becomes 2007";
    EXPECT_EQ(field(joint, 5)->GetDate(), DateTimeSerial::fromDate(QDate(2007, 1, 1)));

    TFormulData* noNip = open(u"PIT37_12"_s);
    check(noNip, 6, 1);
    finalCheck(noNip);
    EXPECT_TRUE(hasMessage(noNip, 1, u"Nie wpisano numeru NIP podatnika w poz.1."_s));
}

// PIT/O deductions from tax shared in proportion within the tax left after the
// health contributions. By hand: joint, 99 = 100 000 -> 101 = 19 305,82;
// 104 = 17 305,82 -> room 2 000; the PIT/O's other reliefs 38 = 3 000 and
// 39 = 1 000 make its totals 40 = 3 000, 41 = 1 000:
// 106 = 3 000 / 4 000 x 2 000 = 1 500, 107 = 2 000 - 1 500 = 500, 108 = 0.
TEST_F(Pit37Rules, PitODeductionsFromTaxCappedAndShared)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    TFormulData* pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, doc);
    set(pitO, 37, u"ulga"_s);
    set(pitO, 38, u"3000"_s);
    set(pitO, 39, u"1000"_s);
    check(doc, 6, 2);
    set(doc, 35, u"100000"_s);
    set(doc, 314, u"17305,82"_s);
    recalc(doc);
    recalc(pitO);
    recalc(doc);
    ASSERT_EQ(amount(doc, 101), zl(19305.82));
    EXPECT_EQ(amount(pitO, 40), zl(3000));
    EXPECT_EQ(amount(pitO, 41), zl(1000)) << "the spouse's column of a joint return";
    EXPECT_EQ(amount(doc, 106), zl(1500));
    EXPECT_EQ(amount(doc, 107), zl(500));
    EXPECT_EQ(amount(doc, 108), Currency());
    EXPECT_EQ(field(doc, 116)->GetInteger(), 1);
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 106, u"Przeniesiono odliczenia podatnika z poz.40 zał. PIT/O tak, aby suma odliczeń z poz."_s));
    EXPECT_TRUE(hasMessage(doc, 107, u"Przeniesiono odliczenia małżonka z poz.41"_s));
}

// PIT/O deductions from income are carried up to the income after contributions.
TEST_F(Pit37Rules, PitODeductionsFromIncomeCapped)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    TFormulData* pitO = attach(u"PITO_15"_s, u"PITO_Z1"_s, doc);
    set(pitO, 25, u"ulga"_s);
    set(pitO, 26, u"12000"_s);
    check(doc, 6, 1);
    set(doc, 35, u"10000"_s);
    set(doc, 94, u"500"_s);
    recalc(doc);
    recalc(pitO);
    recalc(doc);
    EXPECT_EQ(amount(pitO, 28), zl(12000));
    EXPECT_EQ(amount(doc, 93), zl(10000));
    EXPECT_EQ(text(doc, 94), QString()) << "an individual return takes nothing for the spouse";
    EXPECT_EQ(amount(doc, 99), Currency());
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 93, u"Przeniesiono odliczenia podatnika z poz.28 zał. PIT/O w wysokości dochodu z poz."_s));
}

// Without a PIT/O a typed deduction is only checked; a count without amounts is an error.
TEST_F(Pit37Rules, TypedPitOAmountsWithoutAttachment)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 35, u"10000"_s);
    set(doc, 93, u"15000"_s);
    finalCheck(doc);
    EXPECT_EQ(amount(doc, 93), zl(15000));
    EXPECT_TRUE(hasMessage(doc, 93, u"jest większa od kwoty dochodu z poz."_s));
    EXPECT_TRUE(hasMessage(doc, 116, u"liczby składanych załączników PIT/O pomimo podania kwot odliczenia"_s));
}

// The scan: numbered PIT/O forms count while they follow each other; the first
// PIT/O carries the year of the return, a later one none.
TEST_F(Pit37Rules, ScanCountsPitOAndTheFirstCarriesTheYear)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    QList<TFormulData*> pitO;
    for (const QString& alias : {u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z4"_s})
        pitO << attach(u"PITO_15"_s, alias, doc);
    check(doc, 6, 1);
    setDate(doc, 5, 2006, 12, 31);
    recalc(doc);
    for (TFormulData* o : pitO)
        recalc(o);
    recalc(doc);
    TPolaFormulPIT37_12* c = calcOf(doc);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->PitOCount, 2);
    EXPECT_EQ(c->PitOAlias, u"PITO_Z1"_s);
    EXPECT_EQ(field(doc, 116)->GetInteger(), 2);
    EXPECT_EQ(field(doc, 5)->GetQDate().year(), 2006);
    EXPECT_EQ(field(pitO[0], 3)->GetQDate().year(), 2006);
    EXPECT_EQ(text(pitO[1], 3), QString());
    EXPECT_EQ(field(pitO[1], 4)->GetInteger(), 2);
    EXPECT_EQ(field(pitO[2], 4)->GetInteger(), 4);
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 5, u"wpisano nieprawiłowy rok."_s));
}

// Roles: a lone spouse's PIT-37 computes as the taxpayer's; a joint return with no
// return of the spouse never swaps; a spouse's PIT-37 beside the taxpayer's keeps its role.
TEST_F(Pit37Rules, ScanDecidesTheRole)
{
    TFormulData* lone = open(u"PIT37_12"_s, u"PIT37_12_M"_s);
    recalc(lone);
    EXPECT_TRUE(calcOf(lone)->TaxpayerRole);
    EXPECT_FALSE(calcOf(lone)->SpouseRole);

    TFormulData* joint = open(u"PIT37_12"_s);
    check(joint, 6, 2);
    check(joint, 120, 2);
    recalc(joint);
    EXPECT_TRUE(calcOf(joint)->TaxpayerRole);
    EXPECT_EQ(calcOf(joint)->MainAlias, u"PIT37_12"_s);

    TFormulData* spouse = attach(u"PIT37_12"_s, u"PIT37_12_M"_s, joint);
    check(joint, 6, 2, false);
    check(joint, 6, 1);
    check(joint, 120, 2, false);
    recalc(joint);
    TPolaFormulPIT37_12* s = calcOf(spouse);
    EXPECT_TRUE(s->SpouseRole);
    EXPECT_TRUE(calcOf(joint)->PartnerPit37Present);
    EXPECT_TRUE(calcOf(joint)->PartnerPit38Alias.isEmpty());
    EXPECT_TRUE(calcOf(joint)->PartnerNip3Alias.isEmpty());
    EXPECT_TRUE(s->IsOptionSet(6, {1})) << "the spouse's own PIT-37 is computed as filed individually";
}

// A PIT/D of the taxpayer: interest and relief carried by the filing variant, counted in 117
// (and its PIT-2K in 118).
TEST_F(Pit37Rules, PitDAmountsAndCount)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    TFormulData* pitD = attach(u"PITD_19"_s, u"PITD"_s, doc);
    attach(u"PIT2K_4"_s, u"PIT2K"_s, doc);
    check(doc, 6, 1);
    set(doc, 35, u"30000"_s);
    // Interest 2 000 and 30% of 1 000 paid into the savings bank, all for the PIT-37,
    // the taxpayer's own.
    set(pitD, 330, u"2000"_s);
    set(pitD, 347, u"1000"_s);
    recalc(pitD);
    ASSERT_EQ(amount(pitD, 32), zl(2000));
    ASSERT_EQ(amount(pitD, 51), zl(300));
    typed(pitD, 35, u"2000"_s);
    typed(pitD, 54, u"300"_s);
    recalc(doc);
    EXPECT_EQ(amount(doc, 95), zl(2000)) << "box 1 takes the person's own column";
    EXPECT_EQ(amount(doc, 109), zl(300));
    EXPECT_EQ(field(doc, 117)->GetInteger(), 1);
    EXPECT_EQ(field(doc, 118)->GetInteger(), 1);
    // 99 = 30 000 - 2 000; 101 = 0,19 x 28 000 - 572,54 = 4 747,46; 110 = 300; 112 = 4 447
    EXPECT_EQ(amount(doc, 101), zl(4747.46));
    EXPECT_EQ(amount(doc, 110), zl(300));
    EXPECT_EQ(amount(doc, 112), zl(4447));
}

// Counts typed without the attachments.
TEST_F(Pit37Rules, TypedAttachmentCounts)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 117, u"2"_s);
    set(doc, 95, u"100"_s);
    set(doc, 119, u"2"_s);
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 117, u"wpisano 2. Można załączyć tylko jeden PIT/D."_s))
        << messages(doc, 117).join(u'|').toStdString();
    EXPECT_TRUE(hasMessage(doc, 119, u"Można załączyć tylko jeden NIP-3 w przypadku rozliczenia \"indywidualnego\""_s));
}

// An attached NIP-3: its office wins in field 7 and it is counted; an empty one takes nothing away.
TEST_F(Pit37Rules, Nip3OfficeAndCount)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    TFormulData* nip3 = attach(u"NIP3_4"_s, u"NIP3"_s, doc);
    check(doc, 6, 1);
    set(doc, 7, u"Urząd Skarbowy w Bolesławcu"_s);
    recalc(doc);
    EXPECT_EQ(text(doc, 7), u"Urząd Skarbowy w Bolesławcu"_s) << "an empty NIP-3 office takes nothing";
    EXPECT_EQ(text(nip3, 5), QString());
    EXPECT_EQ(field(doc, 119)->GetInteger(), 1);
    typed(nip3, 5, u"Naczelnik Urzędu Skarbowego w Lubaniu"_s);
    recalc(doc);
    EXPECT_EQ(text(doc, 7), u"Naczelnik Urzędu Skarbowego w Lubaniu"_s) << "the directory links no account";
    recalc(nip3);
    EXPECT_EQ(text(nip3, 5), u"Naczelnik Urzędu Skarbowego w Lubaniu"_s) << "the two agree and stay";
}

}   // namespace
