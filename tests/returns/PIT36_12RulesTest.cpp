// The PIT-36 rules on whole documents of the built definition: the entry rule,
// identification, the filing variant and the spouse's columns, the cost limits
// per row and the counts of the attachments in the set.
#include "PIT36_12Fixture.h"

using namespace pit36test;

namespace {

using Pit36Rules = Pit36Set;

// Compared as a whole element of the message list, so it must match the rule's text character for
// character, including the spaces before the exclamation marks.
const QString kWholeZloty =
    u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
    u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy zostały naliczone niezgodnie z ustawą !). Należy "
    u"jednak sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s;

// Prefers the text a field displays over the text of its value. The two can differ: 541 displays a
// single space while its amount stays 5000, so reading the value alone would miss the blanking.
QString shown(TFormulField* f)
{
    return f->HasShownText() ? f->GetShownText() : f->GetValueText();
}

// Puts the messages of a field on one line for the failure output, so a mismatch shows which
// messages were really given.
QString joined(const QStringList& L)
{
    return L.join(u'|');
}

// Advances are whole zloty: ",00" is dropped (kept in the PIT/M advances), grosze
// stay with a warning in a check (none on the column totals).
TEST_F(Pit36Rules, EntryRuleOnAdvancesAndBlankFields)
{
    // Field 45 covers the forms of the rule: ",00" is cut off, two digits of grosze stay and warn,
    // a single decimal digit stays without a warning, and ",00" with nothing before it leaves the
    // field empty. Field 129 keeps its ",00", fields 83 and 126 accept grosze silently, and 184
    // warns just as 45 does.
    const struct {
        int field;
        QString typed, shown;
        bool warns;
    } cases[] = {
        {45, u"1 234,00"_s, u"1 234"_s, false}, {45, u"1 234,50"_s, u"1 234,50"_s, true},
        {45, u"234,5"_s, u"234,5"_s, false},    {45, u",00"_s, QString(), false},
        {129, u"100,00"_s, u"100,00"_s, false}, {83, u"100,50"_s, u"100,50"_s, false},
        {126, u"100,50"_s, u"100,50"_s, false}, {184, u"2 000,50"_s, u"2 000,50"_s, true},
    };
    for (const auto& c : cases) {
        // A new return for each row keeps the values and messages of one case from showing up in
        // the next.
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 2);
        TFormulField* f = field(doc, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        // Calculation is blocked before the value is set, so the recalculation below applies the
        // entry rule to the typed text instead of computing the field anew.
        f->SetCalcBlocked(true);
        f->SetValue(c.typed);
        recalc(doc, c.field);
        EXPECT_EQ(shown(f), c.shown) << c.field << " " << qPrintable(c.typed);
        // Comparing with the flag tests both directions: the warning must be there when warns is
        // true and must be missing when it is false.
        EXPECT_EQ(messages(doc, c.field).contains(kWholeZloty), c.warns)
            << c.field << " " << qPrintable(c.typed) << " " << joined(messages(doc, c.field)).toStdString();
    }
    // The entry strips and the signatures show blank; the OPP name shows what was typed.
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    set(doc, 541, u"5000"_s);
    set(doc, 315, u"KOWALSKI"_s);
    set(doc, 312, u"FUNDACJA"_s);
    recalc(doc);
    // A space, not an empty string, is what hides the entry. The amount checked next shows that
    // only the display changes, so sums can still use the 5000.
    EXPECT_EQ(shown(field(doc, 541)), u" "_s);
    EXPECT_EQ(field(doc, 541)->GetAmount(), zl(5000)) << "the typed amount is kept";
    EXPECT_EQ(shown(field(doc, 315)), u" "_s);
    EXPECT_EQ(shown(field(doc, 312)), u"FUNDACJA"_s);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 315).contains(u"W poz."_s + label(doc, 315) + u" podatnik powinien złożyć swój podpis!"_s));
}

// NIP, PESEL, spouse's data against the variant, the office and the year.
TEST_F(Pit36Rules, IdentificationChecks)
{
    // The two NIPs differ only in the check digit. For 123456321 the weighted sum is 118, and 118
    // mod 11 is 8, so the number ending in 8 is valid and the one ending in 9 is not. The PESEL
    // fails in the same way: its weighted sum is 101, which calls for a final 9 where 8 is typed.
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    set(doc, 1, u"1234563219"_s);
    set(doc, 2, u"1234563218"_s);
    set(doc, 12, u"44051401358"_s);
    set(doc, 22, u"KOWALSKA"_s);
    set(doc, 316, u"X"_s);
    // The last day before 2007, so the date misses the accepted year by the smallest possible
    // step.
    setDate(doc, 5, 2006, 12, 31);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 1).contains(u"Numer NIP w poz."_s + label(doc, 1) + u" jest nieprawidłowy."_s))
        << joined(messages(doc, 1)).toStdString();
    EXPECT_FALSE(hasMessage(doc, 2, u"jest nieprawidłowy."_s));
    EXPECT_TRUE(messages(doc, 2).contains(u"W poz."_s + label(doc, 2) + u" wpisano numer NIP małżonka."_s
                                          + u" Należy usunąć NIP małżonka lub zaznaczyć kwadrat 2 lub 3 w poz."_s
                                          + label(doc, 6) + u"!"_s))
        << joined(messages(doc, 2)).toStdString();
    EXPECT_TRUE(hasMessage(doc, 12, u"PESEL"_s)) << joined(messages(doc, 12)).toStdString();
    EXPECT_TRUE(messages(doc, 22).contains(u"Wpisano dane małżonka w poz."_s + label(doc, 22)
                                           + u". Należy usunąć dane małżonka lub zaznaczyć kwadrat 2 lub 3 w poz."_s
                                           + label(doc, 6) + u"!"_s));
    EXPECT_TRUE(messages(doc, 5).contains(u"W poz."_s + label(doc, 5)
                                          + u" wpisano nieprawidłowy rok. Formularz służy do rozliczenia 2007 roku."_s));
    EXPECT_TRUE(messages(doc, 7).contains(u"W poz."_s + label(doc, 7) + u" nie wpisano nazwy urzędu."_s));
    // The office has its own wording for a missing entry. A size of one proves that the general
    // "Nie wypełniono" message is not added beside it.
    EXPECT_EQ(messages(doc, 7).size(), 1) << "no generic message on the office";
    // Field 12 is filled, though wrongly, while 16 and 18 are empty and still must not be asked
    // for. Field 13, checked next, is also empty and does get the message.
    for (int n : {12, 16, 18})
        EXPECT_FALSE(hasMessage(doc, n, u"Nie wypełniono poz."_s)) << n;
    EXPECT_TRUE(messages(doc, 13).contains(u"Nie wypełniono poz.13."_s));
    EXPECT_TRUE(messages(doc, 316).contains(u"Nie należy wypełniać poz."_s + label(doc, 316) + u"."_s));

    // Both people get the same valid NIP, so only the comparison between them can complain. The
    // names differ in letter case alone, KOWALSKI against kowalski and JAN against Jan, which
    // shows that case is ignored.
    TFormulData* joint = open(u"PIT36_12"_s);
    check(joint, 6, 2);
    set(joint, 1, u"1234563218"_s);
    set(joint, 2, u"1234563218"_s);
    set(joint, 9, u"KOWALSKI"_s);
    set(joint, 10, u"JAN"_s);
    set(joint, 22, u"kowalski"_s);
    set(joint, 23, u"Jan"_s);
    recalc(joint);
    finalCheck(joint);
    EXPECT_TRUE(messages(joint, 2).contains(
        u"NIP małżonka jest taki sam jak NIP podatnika. Należy poprawić NIP podatnika lub małżonka."_s));
    EXPECT_TRUE(messages(joint, 23).contains(u"Nazwisko i imię małżonka są takie same jak podatnika. Należy poprawić "
                                             u"dane podatnika lub małżonka."_s));
    EXPECT_TRUE(messages(joint, 24).contains(u"Nie wypełniono poz.24."_s));
    EXPECT_TRUE(messages(joint, 26).contains(u"Nie wypełniono poz.26."_s)) << "box 2 asks for the address";
    EXPECT_FALSE(hasMessage(joint, 29, u"Nie wypełniono"_s)) << "the street may stay empty";
    EXPECT_EQ(field(joint, 5)->GetQDate(), QDate(2007, 1, 1)) << "an empty year becomes 2007";

    set(joint, 22, u"jan"_s);
    set(joint, 23, u"kowalski"_s);
    // Box 2 is cleared before box 3 is ticked, so that the address rule is tested for box 3 alone.
    // The same empty field 26 that was reported above must now pass.
    check(joint, 6, 2, false);
    check(joint, 6, 3);
    finalCheck(joint);
    EXPECT_FALSE(hasMessage(joint, 23, u"Nazwisko i imię małżonka"_s)) << "surname against surname, name against name";
    EXPECT_FALSE(hasMessage(joint, 26, u"Nie wypełniono"_s)) << "box 3: the spouse's address may stay empty";
    // The spouse's NIP is still filled in from the first half, so the message about a missing one
    // must not appear after the change of box.
    EXPECT_TRUE(messages(joint, 2).contains(u"W poz."_s + label(joint, 2) + u" nie wpisano numeru NIP małżonka."_s)
                == false);
}

// Field 6: computed as box 1 in the spouse's role or beside a PIT-37; asked for when
// income is typed; the spouse's columns and boxes against an individual return.
TEST_F(Pit36Rules, FilingVariantAndSpouseColumns)
{
    // No box is ticked here. The amounts typed in 541 and 41 are what make the final check ask for
    // one.
    TFormulData* none = open(u"PIT36_12"_s);
    set(none, 541, u"1000"_s);
    set(none, 41, u"1000"_s);
    recalc(none);
    finalCheck(none);
    EXPECT_TRUE(messages(none, 6).contains(u"Nie zaznaczono kwadratu w poz."_s + label(none, 6)
                                           + u"! Należy zaznaczyć kwadrat w zależności od sposobu rozliczania "
                                             u"podatku."_s))
        << joined(messages(none, 6)).toStdString();

    TFormulData* taxpayer = open(u"PIT36_12"_s);
    check(taxpayer, 6, 1);
    // The alias PIT36_12_M is what puts this return in the spouse's role. Box 2 is ticked on it on
    // purpose, so the test can see the calculation clear it and set box 1.
    TFormulData* spouse = attach(u"PIT36_12"_s, u"PIT36_12_M"_s, taxpayer);
    check(spouse, 6, 2);
    recalc(taxpayer);
    recalc(spouse);
    EXPECT_TRUE(calcOf(spouse)->SpouseRole);
    EXPECT_TRUE(field(spouse, 6, 1)->GetChecked()) << "the spouse's own return is an individual one";
    EXPECT_FALSE(field(spouse, 6, 2)->GetChecked());

    TFormulData* single = open(u"PIT36_12"_s);
    check(single, 6, 1);
    // A spouse's PIT/B does not belong in an individual return. The complaint concerns the set,
    // not one entry, so it is looked up under field 0.
    attach(u"PITB_10"_s, u"PITB_M_Z1"_s, single);
    check(single, 35, 2);
    set(single, 84, u"500"_s);
    set(single, 93, u"100"_s);
    set(single, 96, u"10"_s);
    set(single, 128, u"300"_s);
    finalCheck(single);
    EXPECT_TRUE(messages(single, 0).contains(
        u"Niepotrzebnie załączono PIT/B małżonka. PIT/B małżonka należy odłączyć od zestawu."_s))
        << joined(messages(single, 0)).toStdString();
    // The messages about the spouse's entries share this ending, which names field 6 as the other
    // possible mistake: either the amount or the ticked box is wrong.
    const QString tail = u"w poz."_s + label(single, 6) + u" zaznaczono nieodpowiedni kwadrat!"_s;
    EXPECT_TRUE(messages(single, 35).contains(u"Niepotrzebnie zaznaczono kwadrat "_s + label(single, 35) + u"a lub "_s
                                              + tail));
    // The amount was typed in 84 but the message is attached to 584. The same holds for 93 with
    // 593 and for 96 with 396, where the text still names the label of 96. Field 128 carries its
    // own message.
    EXPECT_TRUE(messages(single, 584).contains(u"W poz."_s + label(single, 584)
                                               + u" niepotrzebnie wpisano przychód małżonka lub "_s + tail))
        << joined(messages(single, 584)).toStdString();
    EXPECT_TRUE(messages(single, 593).contains(u"W poz."_s + label(single, 593)
                                               + u" niepotrzebnie wpisano kwotę kosztów małżonka lub "_s + tail));
    EXPECT_TRUE(messages(single, 396).contains(u"W poz."_s + label(single, 96)
                                               + u" niepotrzebnie wpisano kwotę należnej zaliczki małżonka lub "_s
                                               + tail));
    EXPECT_TRUE(messages(single, 128).contains(u"W poz."_s + label(single, 128)
                                               + u" niepotrzebnie wpisano kwotę małżonka lub "_s + tail));

    // Joint: the spouse's columns are the return's own.
    TFormulData* joint = open(u"PIT36_12"_s);
    // The same amount in 128 that was refused with box 1 is accepted with box 2, so the refusal
    // depends on the filing variant and not on the amount.
    check(joint, 6, 2);
    set(joint, 128, u"300"_s);
    finalCheck(joint);
    EXPECT_FALSE(hasMessage(joint, 128, u"niepotrzebnie"_s));
}

// Personally performed activity: each detail amount within its statutory limit,
// pairs of one and several payers exclusive.
TEST_F(Pit36Rules, PersonalActivityCostLimits)
{
    // The limit itself is still allowed: 1302 passes unchanged, while 1302,01 is cut back to
    // 1302,00 and reported. Field 462 has the higher limit, so 2500 becomes 1953,23. Field 467 is
    // not cut at all, since 4000 goes through whole.
    const struct {
        int detail;
        QString typed;
        double row;
        bool cut;
    } cases[] = {
        {461, u"1500"_s, 1302.00, true},     {461, u"1302"_s, 1302.00, false},  {461, u"1302,01"_s, 1302.00, true},
        {462, u"2500"_s, 1953.23, true},     {465, u"1000"_s, 1000.00, false},  {467, u"4000"_s, 4000.00, false},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        check(doc, 6, 1);
        set(doc, c.detail, c.typed);
        recalc(doc);
        finalCheck(doc);
        EXPECT_EQ(amount(doc, 61), zl(c.row)) << c.detail << " " << qPrintable(c.typed);
        // Odd detail fields are matched with the 1302 text and even ones with 1953,23. For the
        // uncut rows the text only serves to show that no such message was given.
        const QString limit = c.detail % 2 == 1 ? u"1302 zł."_s : u"1953,23 zł."_s;
        EXPECT_EQ(messages(doc, c.detail)
                      .contains(u"W poz."_s + label(doc, c.detail)
                                + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego limitu kosztów "
                                  u"w wysokości "_s
                                + limit),
                  c.cut)
            << c.detail << " " << joined(messages(doc, c.detail)).toStdString();
    }
    TFormulData* empty = open(u"PIT36_12"_s);
    check(empty, 6, 1);
    recalc(empty);
    // The row must stay empty and not turn into a zero, which would look like an entered amount.
    EXPECT_EQ(text(empty, 61), QString()) << "nothing typed leaves the row empty";

    TFormulData* pair = open(u"PIT36_12"_s);
    check(pair, 6, 2);
    set(pair, 504, u"100"_s);
    set(pair, 505, u"200"_s);
    set(pair, 511, u"50"_s);
    recalc(pair);
    finalCheck(pair);
    // The exclusive pair is reported but not corrected: both amounts still count, 100 + 200 + 50 =
    // 350. The user has to decide which one to remove.
    EXPECT_EQ(amount(pair, 104), zl(350));
    EXPECT_TRUE(messages(pair, 504).contains(u"Wypełniono poz."_s + label(pair, 504) + u" i "_s + label(pair, 505)
                                             + u". Można wypełnić tylko jedną z tych pozycji dotyczących kosztów "
                                               u"uzyskania przychodów - art.13 pkt 5 ustawy."_s))
        << joined(messages(pair, 504)).toStdString();
    EXPECT_TRUE(hasMessage(pair, 511, u"oraz na podst. PIT-40 w poz."_s + label(pair, 511)));
}

// Employment costs: the highest limit of the columns in use; the personal-ticket
// column alone sets none; no limits for a year outside the table.
TEST_F(Pit36Rules, EmploymentCostLimits)
{
    // In the first row 1000 + 1500 = 2500 is cut to 1953,23, the higher limit that comes with 443,
    // and not to the 1302 that 442 gets alone. Amounts in 446 and 447 add up uncut to 3100. In the
    // last row 1000 + 500,50 = 1500,50 stays whole although it is above 1302, so the entry in 447
    // lifts the limit of 442.
    const struct {
        QList<std::pair<int, QString>> typed;
        int row;
        double result;
        QString limitText;
    } cases[] = {
        {{{442, u"1000"_s}, {443, u"1500"_s}}, 42, 1953.23, u"z wielu stosunków pracy w wysokości 1 953,23 zł."_s},
        {{{442, u"2000"_s}}, 42, 1302.00, u"z jednego stosunku pracy w wysokości 1 302,00 zł."_s},
        {{{487, u"1700"_s}}, 85, 1627.56,
         u"z jednego stosunku pracy z dojazdem z innej miejscowości w wysokości 1 627,56 zł."_s},
        {{{446, u"3000"_s}, {447, u"100"_s}}, 42, 3100.00, QString()},
        {{{442, u"1000"_s}, {447, u"500,50"_s}}, 42, 1500.50, QString()},
    };
    for (const auto& c : cases) {
        TFormulData* doc = open(u"PIT36_12"_s);
        // Box 2 is needed because one of the cases uses row 85, which belongs to the spouse's part
        // of a joint return.
        check(doc, 6, 2);
        for (const auto& [n, t] : c.typed)
            set(doc, n, t);
        recalc(doc);
        finalCheck(doc);
        EXPECT_EQ(amount(doc, c.row), zl(c.result)) << c.typed.first().first;
        // The limit message is attached to the first column of the row, whichever column holds the
        // amount. The 1700 typed in 487 is therefore reported at 485.
        const int first = c.row == 42 ? 442 : 485;
        if (c.limitText.isEmpty())
            EXPECT_FALSE(hasMessage(doc, first, u"ograniczono"_s)) << joined(messages(doc, first)).toStdString();
        else
            EXPECT_TRUE(messages(doc, first).contains(
                u"W poz."_s + label(doc, c.row)
                + u" kwotę kosztów uzyskania przychodu ograniczono do przysługującego limitu kosztów "_s + c.limitText))
                << joined(messages(doc, first)).toStdString();
    }
    // Ticket costs in 446 and flat-rate costs in 442 exclude each other. The sum of 1000 is below
    // the limits, so the message comes from the combination and not from the size of the amounts.
    // It is attached to the row total, 42.
    TFormulData* mixed = open(u"PIT36_12"_s);
    check(mixed, 6, 1);
    set(mixed, 442, u"500"_s);
    set(mixed, 446, u"500"_s);
    finalCheck(mixed);
    EXPECT_TRUE(messages(mixed, 42).contains(
        u"Nie można jednocześnie zastosować kosztów biletów imiennych i kosztów zryczałtowanych!"_s))
        << joined(messages(mixed, 42)).toStdString();

    TFormulData* later = open(u"PIT36_12"_s);
    check(later, 6, 1);
    // A year without limits must be reported for the whole return, under field 0, so that costs
    // left unchecked do not pass unnoticed.
    setDate(later, 5, 2010, 1, 1);
    set(later, 442, u"500"_s);
    finalCheck(later);
    EXPECT_TRUE(messages(later, 0).contains(u"Brak definicji limitów kosztów ze stosunku pracy na rok 2010!"_s))
        << joined(messages(later, 0)).toStdString();
}

// Counts of part O from the attachments in the set. The PIT/B of the taxpayer
// number 1 is missing (removed from the middle of the numbering): the first one
// present stands for the taxpayer and each present one counts.
TEST_F(Pit36Rules, AttachmentCountsFromTheSet)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 2);
    TFormulData* b2 = attach(u"PITB_10"_s, u"PITB_Z2"_s, doc);
    TFormulData* b3 = attach(u"PITB_10"_s, u"PITB_Z3"_s, doc);
    TFormulData* bm = attach(u"PITB_10"_s, u"PITB_M_Z1"_s, doc);
    TFormulData* m2 = attach(u"PITM_4"_s, u"PITM_Z2"_s, doc);
    attach(u"PITD_19"_s, u"PITD"_s, doc);
    attach(u"PIT2K_4"_s, u"PIT2K"_s, doc);
    attach(u"PITO_15"_s, u"PITO_Z1"_s, doc);
    // The attachments are computed before the return, which then counts them in their finished
    // state.
    for (TFormulData* d : {b2, b3, bm, m2})
        recalc(d);
    recalc(doc);
    TPolaFormulPIT36_12* c = calcOf(doc);
    ASSERT_NE(c, nullptr);
    // The count is of documents present, not of the highest number: Z2 and Z3 give 2, not 3. With
    // Z1 gone, the alias falls on Z2, the lowest one left. The spouse's PIT/B is counted
    // separately and joins the others only in field 297, as 2 + 1 = 3.
    EXPECT_EQ(c->PitBCount, 2);
    EXPECT_EQ(c->PitBAlias, u"PITB_Z2"_s);
    EXPECT_EQ(c->PartnerPitBCount, 1);
    EXPECT_EQ(c->PitMCount, 1);
    EXPECT_EQ(field(b2, 3)->GetInteger(), 2) << joined(messages(b2, 3)).toStdString();
    EXPECT_EQ(field(doc, 297)->GetInteger(), 3) << "two of the taxpayer and one of the spouse";
    // The only PIT/M has number 2 and still counts as one.
    EXPECT_EQ(field(doc, 300)->GetInteger(), 1);
    EXPECT_EQ(field(doc, 298)->GetInteger(), 1);
    EXPECT_EQ(field(doc, 299)->GetInteger(), 1);
    EXPECT_EQ(field(doc, 301)->GetInteger(), 1);

    // The year of a PIT/M that is not number 1 is the year of the return (kept in
    // the PIT/M as if typed there after the return was computed).
    setDate(m2, 2, 2006, 1, 1);
    field(m2, 2)->SetCalcBlocked(true);
    recalc(doc);
    // The second pass is deliberate. The first takes 2006 over from the PIT/M; the second shows
    // that the year is not put back to the default of 2007 once it has been taken over.
    recalc(doc);

    finalCheck(doc);
    EXPECT_EQ(field(doc, 5)->GetQDate().year(), 2006) << "and it stays on the next pass";
    EXPECT_TRUE(messages(doc, 5).contains(u"W poz."_s + label(doc, 5)
                                          + u" wpisano nieprawidłowy rok. Formularz służy do rozliczenia 2007 roku."_s));
}

// Counts typed with no attachment in the set.
TEST_F(Pit36Rules, TypedAttachmentCounts)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    set(doc, 298, u"2"_s);
    set(doc, 300, u"1"_s);
    set(doc, 305, u"2"_s);
    set(doc, 301, u"1"_s);
    set(doc, 349, u"1000"_s);
    // PIT/Z boxes of both people with business amounts: the amounts need two PIT/Z.
    check(doc, 37, 1);
    // Both boxes of 37 are ticked although box 1 in field 6 makes this an individual return. That
    // contradiction keeps the typed 2 in field 303 and at the same time gives the final check
    // something to report.
    check(doc, 37, 2);
    set(doc, 49, u"1000"_s);
    set(doc, 392, u"500"_s);
    set(doc, 303, u"2"_s);
    recalc(doc);
    // A typed count is not kept blindly: the 1 in field 300 falls to 0 for want of amounts, while
    // the 2 in field 303 survives because the business amounts support it.
    EXPECT_EQ(field(doc, 300)->GetInteger(), 0) << "no part D.3 amounts, no PIT/M";
    EXPECT_EQ(field(doc, 303)->GetInteger(), 2);
    finalCheck(doc);
    EXPECT_TRUE(messages(doc, 303).contains(u"W poz."_s + label(doc, 303) + u" wpisano 2. "_s
                                            + u"Można załączyć tylko jeden PIT/Z, jeśli podatnik nie rozlicza się "
                                              u"razem z małżonkiem."_s))
        << joined(messages(doc, 303)).toStdString();
    EXPECT_TRUE(messages(doc, 298).contains(u"W poz."_s + label(doc, 298)
                                            + u" wpisano 2. Można załączyć tylko jeden PIT/D."_s));
    EXPECT_TRUE(messages(doc, 305).contains(u"Wpisano liczbę załączników NIP większą od 1 pomimo zaznaczenia w poz."_s
                                            + label(doc, 6) + u" kwadratu 1 lub 4."_s));
    EXPECT_TRUE(messages(doc, 297).contains(u"W poz."_s + label(doc, 297)
                                            + u" wpisano zbyt małą ilość załączników PIT/B. Ponieważ podatnik "_s
                                            + u"oraz małżonek uzyskali przychód z działalności gospodarczej muszą "
                                              u"dołączyć swój załącznik PIT/B."_s))
        << joined(messages(doc, 297)).toStdString();
    // The message lists four deduction fields by their labels, with commas and a final "i".
    // Building the list from label() keeps the test independent of how the positions are numbered
    // on the form.
    const QString pitO = label(doc, 139) + u", "_s + label(doc, 140) + u", "_s + label(doc, 172) + u" i "_s
                         + label(doc, 173);
    EXPECT_TRUE(messages(doc, 301).contains(u"W poz."_s + label(doc, 301) + u" wpisano 1 chociaż w poz."_s + pitO
                                            + u" nie wpisano kwot odliczeń."_s))
        << joined(messages(doc, 301)).toStdString();

    // Without the amounts the typed count gives way to the computed one.
    TFormulData* plain = open(u"PIT36_12"_s);
    check(plain, 6, 1);
    set(plain, 303, u"2"_s);
    recalc(plain);
    // The same typed 2 that was kept above is replaced by 0 here, because no box in 37 and no
    // business amount calls for a PIT/Z.
    EXPECT_EQ(field(plain, 303)->GetInteger(), 0);
}

// An attached NIP-3 gives its office to field 7; one without an office takes nothing away.
TEST_F(Pit36Rules, OfficeFollowsTheNip3)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    TFormulData* nip3 = attach(u"NIP3_4"_s, u"NIP3"_s, doc);
    check(doc, 6, 1);
    set(doc, 7, u"URZĄD SKARBOWY W BOLESŁAWCU"_s);
    recalc(doc);
    EXPECT_EQ(text(doc, 7), u"URZĄD SKARBOWY W BOLESŁAWCU"_s) << "an empty NIP-3 office takes nothing";
    // The NIP-3 is counted as an attachment even while its office is empty, so the count does not
    // depend on its contents.
    EXPECT_EQ(field(doc, 305)->GetInteger(), 1);
    typed(nip3, 5, u"URZĄD SKARBOWY W LUBANIU"_s);
    recalc(doc);
    // Once the NIP-3 names an office, it replaces the one entered earlier on the return. The
    // attachment takes precedence as soon as it has a value.
    EXPECT_EQ(text(doc, 7), u"URZĄD SKARBOWY W LUBANIU"_s);
}

// The PIT/D on the taxpayer's return with box 1 in 308: the spouse's PIT-36 gets box 2.
TEST_F(Pit36Rules, PitDPlacementReachesTheSpousesReturn)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    TFormulData* spouse = attach(u"PIT36_12"_s, u"PIT36_12_M"_s, doc);
    // The spouse's return is in the set before the PIT/D box is ticked, so the taxpayer's
    // calculation has a document to pass the placement on to.
    check(spouse, 6, 1);
    attach(u"PITD_19"_s, u"PITD"_s, doc);
    check(doc, 308, 1);
    recalc(spouse);
    // The taxpayer's return is computed last, and the spouse's is then read as it stands, without
    // another calculation. Box 1 here has to appear there as box 2, with box 1 left clear.
    recalc(doc, 308);
    EXPECT_TRUE(field(spouse, 308, 2)->GetChecked());
    EXPECT_FALSE(field(spouse, 308, 1)->GetChecked());
    EXPECT_EQ(text(doc, 702), u"2"_s);
}

}   // namespace
