/*
 * Checks how a NIP-1 form behaves both beside the annual return it is attached to and on its own.
 * The Nip1Set tests open a return under a given alias, attach the NIP-1 to it, recalculate, and
 * then read the calculator or the fields; an answer to a question box is queued beforehand. The
 * plain Nip1 tests hold the form alone in a TAttachmentHost, fill fields by number, and look at
 * boxes, shown text, messages and descriptor answers. Fields are filled before a recalculation or
 * final check, because the expectations are on what that pass leaves behind.
 */
#include "PIT37_12Fixture.h"

#include "formengine/UIdentifiers.h"
#include "formengine/UPITUnitManager.h"
#include "returns/NIP1_4.h"
#include "UAttachmentHost.h"

using namespace pit37test;

namespace {

// The returns a NIP-1 belongs to are not built yet: a small definition with the
// positions the NIP-1 reads stands in for each of them, under the return's alias.
using Nip1Set = Pit37Set;
using Questions::Button;

// The cast gives null when the calculator is not a TPolaFormulNIP1_4; the ASSERT_NE in the first
// test turns that into a plain failure instead of a null dereference.
TPolaFormulNIP1_4* nip1(TFormulCalcManager* M, TFormulData* D)
{
    return dynamic_cast<TPolaFormulNIP1_4*>(M->CalcOfData(D));
}

// Which return the application reads from, and where the office, the country and the
// person's address are there.
TEST_F(Nip1Set, FindsItsReturnAndItsFields)
{
    // Nip1 is the alias the form is attached under and Return the alias of the return. The three
    // numbers are the positions expected from NIP1ReturnField for codes 6, 7 and 8.
    struct Case {
        const char16_t* Nip1;
        const char16_t* Return;
        int Office, Country, Address;
    };
    // A country of 999 stands for a return that has no country position. The pair of aliases
    // decides whose address is read: NIP1_MAL starts at 26 on PIT36_12 but at 13 on PIT36_12_M,
    // the same start as NIP1 has on PIT36_12.
    const Case cases[] = {
        {u"NIP1", u"PIT36_12", 7, 999, 13},
        {u"NIP1_MAL", u"PIT36_12", 7, 999, 26},    // the spouse on the joint return
        {u"NIP1_MAL", u"PIT36_12_M", 7, 999, 13},  // the spouse's own return
        {u"NIP1", u"PIT36_10", 7, 999, 12},
        {u"NIP1", u"PIT36L_4", 5, 999, 11},
        {u"NIP1", u"PIT36L_3", 5, 999, 10},
        {u"NIP1_28", u"PIT28_13", 5, 11, 12},
        {u"NIP1_28", u"P28_12B", 5, 9, 10},
        {u"NIP1_28_MAL", u"PIT28_13_M", 5, 11, 12},
    };
    for (const Case& c : cases) {
        const QString ret = QString::fromUtf16(c.Return);
        // The same definition is opened for each case and only the alias changes, so the differing
        // positions must follow from the aliases.
        TFormulData* main = open(u"RETURN_FIXTURE"_s, ret);
        TFormulData* app = attach(u"NIP1_4"_s, QString::fromUtf16(c.Nip1), main);
        recalc(app);
        TPolaFormulNIP1_4* C = nip1(manager, app);
        ASSERT_NE(C, nullptr);
        EXPECT_TRUE(C->ReturnFound) << qPrintable(ret);
        EXPECT_EQ(C->ReturnAlias, ret);
        EXPECT_EQ(NIP1ReturnField(C, 6), c.Office) << qPrintable(ret);
        EXPECT_EQ(NIP1ReturnField(C, 7), c.Country) << qPrintable(ret);
        EXPECT_EQ(NIP1ReturnField(C, 8), c.Address) << qPrintable(ret);
        // Descriptor code 27 names the procedure offered at a field. Field 27 is the country, the
        // first field the copy fills, and the next test runs the procedure from there.
        EXPECT_EQ(C->Module()->DescriptorProc(27, C, 27).AsText(), u"CzyAdresN1"_s);
    }
    // With no return at all the position is 0, which keeps this case apart from the 999 of a
    // return that merely lacks a country.
    TAttachmentHost alone(u"NIP1_4"_s, u"NIP1"_s);
    alone.Recalc();
    auto* C = dynamic_cast<TPolaFormulNIP1_4*>(alone.Calc());
    ASSERT_NE(C, nullptr);
    EXPECT_FALSE(C->ReturnFound);
    EXPECT_EQ(NIP1ReturnField(C, 6), 0);
    EXPECT_TRUE(C->Module()->DescriptorProc(27, C, 27).IsNil()) << "no return: no copy offered";
}

// Yes copies the country and the address from a PIT-28; the messages are exact.
TEST_F(Nip1Set, AddressAndCountryCopiedFromAPit28)
{
    TFormulData* ret = open(u"RETURN_FIXTURE"_s, u"PIT28_13"_s);
    TFormulData* app = attach(u"NIP1_4"_s, u"NIP1_28"_s, ret);
    set(ret, 11, u"POLSKA"_s);
    // Each source position gets its own value, so a copy shifted by a field or with two fields
    // swapped fails the comparison.
    for (int n = 12; n <= 20; ++n)
        set(ret, n, u"R"_s + QString::number(n));
    recalc(app);
    TPolaFormulNIP1_4* C = nip1(manager, app);
    // The answer has to be queued before RunFieldProc, because the procedure asks its question
    // while it runs.
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(C->RunFieldProc(u"27"_s, QString()));
    EXPECT_EQ(text(app, 27), u"POLSKA"_s);
    // The address moves up by 16 positions: R12 from 12 lands in 28 and R20 from 20 lands in 36.
    // The country makes the same step, from 11 to 27.
    for (int n = 28; n <= 36; ++n)
        EXPECT_EQ(text(app, n), u"R"_s + QString::number(n - 16));
    // Yes leads to two boxes, the question and then the information. The size is asserted first
    // because it is unsigned: with fewer than two entries, size() - 2 would wrap round to a huge
    // index.
    ASSERT_GE(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[answers->asked().size() - 2].question.text,
              u"Czy adres podatnika jest taki jak w zeznaniu rocznym?"_s);
    EXPECT_EQ(answers->asked().back().question.text, u"Przepisano adres podatnika z zeznania rocznego."_s);
    EXPECT_EQ(answers->asked().back().question.kind, Questions::Kind::Information);
}

// The attached NIP-B is counted; one being detached counts 0; without one nothing is written.
TEST_F(Nip1Set, NipBCountFollowsItsPresence)
{
    TFormulData* ret = open(u"RETURN_FIXTURE"_s, u"PIT36_12"_s);
    TFormulData* app = attach(u"NIP1_4"_s, u"NIP1"_s, ret);
    set(app, 122, u"7"_s);
    recalc(app);
    EXPECT_EQ(text(app, 122), u"7"_s) << "no NIP-B: typed count stays";
    // The NIP-B is attached to the return, not to the NIP-1, so the two forms are related only
    // through the return they share.
    TFormulData* b = attach(u"NIPB_4"_s, u"NIPB"_s, ret);
    recalc(app);
    EXPECT_EQ(field(app, 122)->GetInteger(), 1);
    // The NIP-B is only marked here, not removed by the test, so a count that ignored the mark
    // would still give 1.
    manager->CalcOfData(b)->SetDetaching(true);
    recalc(app);
    EXPECT_EQ(field(app, 122)->GetInteger(), 0);
}

// The sex letter: "K" and "M" set the box, anything else leaves it; the letter is emptied.
TEST(Nip1, SexLetterAndTitleStrikeOuts)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIP1_4"_s, u"NIP1"_s);
    TFormulData* d = host.Data();
    host.Set(316, u"M"_s);
    host.Recalc();
    EXPECT_TRUE(TAttachmentHost::Field(d, 16, 2)->GetChecked());
    // Box 2 is already set by the M, so a rule that cleared or switched the box on an unknown
    // letter would show up here.
    host.Set(316, u"x"_s);
    host.Recalc();
    EXPECT_TRUE(TAttachmentHost::Field(d, 16, 2)->GetChecked());
    EXPECT_EQ(host.Text(316), QString());
    // Box 2 of poz. 4 strikes out 201 and leaves 202 clear; Recalc is given 4, the field just
    // changed.
    host.Check(4, 2);
    host.Recalc(4);
    EXPECT_TRUE(TAttachmentHost::Field(d, 201, 1)->GetChecked());
    EXPECT_FALSE(TAttachmentHost::Field(d, 202, 1)->GetChecked());
}

// A NIP typed with dashes keeps only its digits while it is typed.
TEST(Nip1, TypedNipKeepsItsDigits)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIP1_4"_s, u"NIP1"_s);
    host.Set(80, u"123-456-32-18"_s);
    // Calculate is called directly, with field 80 as the sender, to act as typing in that field,
    // and BeginRecalc and EndRecalc bracket the pass. The three dashes drop out and ten digits
    // remain.
    host.Manager().BeginRecalc();
    host.Calc()->Calculate(TCalcSender(TAttachmentHost::Field(host.Data(), 80)), false, false, false, true);
    host.Manager().EndRecalc();
    EXPECT_EQ(TAttachmentHost::Field(host.Data(), 80)->GetShownText(), u"1234563218"_s);
}

// The checks, each with its exact text and field.
TEST(Nip1, CheckMessages)
{
    RegisterAttachmentModules();
    // Field is the number whose messages are searched, which need not be the one Fill sets:
    // filling 25 alone puts the message at 24.
    struct Case {
        std::function<void(TAttachmentHost&)> Fill;
        int Field;
        QString Message;
    };
    // The check digits matter. For 123456789 the REGON weights 8 9 2 3 4 5 6 7 give 192, which
    // leaves 5 modulo 11, while the last digit is 9. The NIP 1234563218 is well formed (its sum
    // 118 leaves 8, the last digit), so poz. 1 is reported for being filled and not for a wrong
    // number. Texts must match to the character, including the two spaces before 66.
    const Case cases[] = {
        {[](TAttachmentHost& H) { H.Check(4, 2); }, 1, u"Nie wypełniono poz. 1."_s},
        {[](TAttachmentHost& H) { H.Check(4, 1); H.Set(1, u"1234563218"_s); }, 1,
         u"Wypełniono poz. 1 pomimo zaznaczenia w poz. 4 kwadratu \"zgłoszenie identyfikacyjne\"."_s},
        {[](TAttachmentHost&) {}, 4, u"W poz. 4 nie zaznaczono kwadratu."_s},
        {[](TAttachmentHost&) {}, 129, u"Nie wypełniono poz. 129."_s},
        {[](TAttachmentHost& H) { H.Check(4, 1); H.Check(21, 12); }, 21,
         u"Wypełniono cześć B.2. pomimo zaznaczenia w poz. 4 \"zgłoszenie identyfikacyjne\"."_s},
        {[](TAttachmentHost& H) { H.Set(25, u"X"_s); }, 24, u"Nie wypełniono poz. 24 pomimo wypełnienia poz. 25."_s},
        {[](TAttachmentHost& H) { H.Set(31, u"POLNA"_s); }, 34,
         u"Nie wypełniono poz. 34 pomimo wypełnienia części B.4."_s},
        {[](TAttachmentHost& H) { H.Check(37, 1); H.Set(44, u"POLNA"_s); }, 44,
         u"Wypełniono poz. 44 pomimo zaznaczenia kwadratu w poz. 37."_s},
        {[](TAttachmentHost& H) { H.Set(66, u"123"_s); }, 66, u"Numer rachunku w poz.  66 wydaje się niepoprawny."_s},
        {[](TAttachmentHost& H) { H.Set(59, u"123456789"_s); }, 59, u"W poz. 59 wpisano błędny numer REGON."_s},
        {[](TAttachmentHost& H) { H.Check(78, 4); H.Check(79, 1); }, 79,
         u"Zaznaczono jeden z kwadratów w poz. 79 pomimo zaznaczenia w poz. 78 kwadratu 4."_s},
        {[](TAttachmentHost& H) { H.Check(78, 4); H.Set(86, u"POLNA"_s); }, 86,
         u"Wypełniono poz. 86 pomimo zaznaczenia kwadratu 4 w poz. 78."_s},
        {[](TAttachmentHost& H) { H.Check(79, 1); H.Set(82, u"Polska"_s); H.Set(90, u"1234"_s); }, 90,
         u"Niepoprawny kod pocztowy w poz. 90."_s},
        {[](TAttachmentHost& H) { H.Set(104, u"POLNA"_s); }, 108,
         u"Nie wypełniono poz. 108 pomimo wypełnienia części C.5.1."_s},
        {[](TAttachmentHost& H) { H.Set(115, u"POLNA"_s); }, 110,
         u"Nie zaznaczono żadnego z kwadratów w poz. 110 pomimo wypełnienia części C.5.2."_s},
        {[](TAttachmentHost& H) { H.Check(206, 1); H.Set(125, u"NOWAK"_s); }, 125,
         u"Wypełniono poz. 125 pomimo przekreślenia \"osoby reprezentującej składającego\"."_s},
        {[](TAttachmentHost&) {}, 206, u"Nie skreślono poz. 205 lub 206."_s},
        {[](TAttachmentHost& H) { H.Check(205, 1); H.Check(206, 1); }, 206, u"Skreślono jednocześnie poz. 205 i 206."_s},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps the fields and messages of one case out of the next.
        TAttachmentHost host(u"NIP1_4"_s, u"NIP1"_s);
        ASSERT_NE(host.Data(), nullptr);
        c.Fill(host);
        host.Recalc();   // as typing it would: the pass start notes the parts filled
        host.FinalCheck();
        // Other messages at the same field are allowed; on a failure the whole list is printed to
        // show what came instead.
        EXPECT_TRUE(host.Messages(c.Field).contains(c.Message))
            << c.Field << ": " << host.Messages(c.Field).join(u'|').toStdString();
    }
}

// The form describes itself through numbered codes. Some answers are fixed, such as the names and
// the title; codes 11, 10 and 12 are built from fields, which is why those are filled before
// asking.
TEST(Nip1, DescriptorAnswers)
{
    RegisterAttachmentModules();
    TAttachmentHost host(u"NIP1_4"_s, u"NIP1"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(calc, nullptr);
    // The code is passed on as one byte, so it must stay within 0 to 255; the highest asked here
    // is 201.
    const auto ask = [&](int Code, int Arg = 0) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, Arg); };
    EXPECT_EQ(ask(1).AsText(), u"NIP1_4"_s);
    EXPECT_EQ(ask(201).AsText(), u"NIP1_4"_s);
    EXPECT_EQ(ask(2).AsText(), u"NIP1"_s);
    EXPECT_EQ(ask(3).AsText(), u"NIP-1(4)"_s);
    EXPECT_EQ(ask(4).AsText(), u"NIP-1(4) Zgłoszenie identyfikacyjne / zgłoszenie aktualizacyjne osoby fizycznej "
                               u"prowadzącej samodzielnie działalność gospodarczą"_s);
    EXPECT_EQ(ask(9).AsText(), u"01. US - Urząd skarbowy"_s);
    EXPECT_EQ(ask(13).AsText(), u"Rejestracyjne NIP"_s);
    EXPECT_EQ(ask(14).AsNumber(), 40);
    EXPECT_EQ(ask(28).AsNumber(), 2);
    EXPECT_EQ(ask(36).AsNumber(), PackDate(2006, 9, 1));
    EXPECT_FALSE(ask(22, 7).IsNil());
    host.Set(9, u"NOWAK"_s);
    host.Set(10, u"ANNA"_s);
    // The date is read as day, month, year: 02-04-2008 gives 4 for code 12, not 2, and 2008 for
    // code 10.
    host.Set(129, u"02-04-2008"_s);
    EXPECT_EQ(ask(11).AsText(), u"NIP-1 - NOWAK ANNA"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2008);
    EXPECT_EQ(ask(12).AsNumber(), 4);
}

}   // namespace
