/*
 * Covers the NIP-3 form in two settings: attached to a PIT-37 opened through the fixture, and
 * alone in a TAttachmentHost. With a return, the aliases settle whose address applies, and a field
 * procedure copies that address after a question whose answer is queued in advance. Alone, the
 * form is filled by field number and taken through a recalculation or a final check, after which
 * marks, texts and messages are compared. A host carries its own form data, so what is set there
 * does not depend on a return opened by the fixture.
 */
#include "PIT37_12Fixture.h"

#include "formengine/UPITUnitManager.h"
#include "formengine/UIdentifiers.h"
#include "returns/NIP3_4.h"
#include "UAttachmentHost.h"

using namespace pit37test;

namespace {

using Nip3Set = Pit37Set;
using Questions::Button;

// Office and head are worded differently for the same town, so a plain comparison of the two texts
// could not link them.
const QString kOffice = u"Urząd Skarbowy w Bolesławcu"_s;
const QString kHead = u"Naczelnik Urzędu Skarbowego w Bolesławcu"_s;

// Gives null when the form's calculator is of another class, since the cast is checked at run
// time.
TPolaFormulNIP3_4* nip3(TFormulCalcManager* M, TFormulData* D)
{
    return dynamic_cast<TPolaFormulNIP3_4*>(M->CalcOfData(D));
}

// Code 27 answers with the name of the procedure a field offers. Where none is offered the text is
// empty, and in Qt that compares equal to QString().
QString procName(TPITFormulCalc* C, int FieldNo)
{
    return C->Module()->DescriptorProc(27, C, FieldNo).AsText();
}

// Which return the application reads from, and where the person's address starts there.
TEST_F(Nip3Set, FindsItsReturnAndTheAddressOfItsPerson)
{
    // MainAlias is the alias the return is opened under, Return the alias the application must
    // report back, and Address the first position of the person's address.
    struct Case {
        const char16_t* Nip3;
        const char16_t* MainAlias;
        const char16_t* Return;
        int Address;
    };
    // On the joint return the spouse's address starts 13 positions after the taxpayer's, at 26
    // instead of 13. On a return of the spouse's own it is back at 13, so the alias of the form
    // alone does not decide the position.
    const Case cases[] = {
        {u"NIP3", u"PIT37_12", u"PIT37_12", 13},
        {u"NIP3_MAL", u"PIT37_12", u"PIT37_12", 26},      // the spouse on the joint return
        {u"NIP3_MAL", u"PIT37_12_M", u"PIT37_12_M", 13},  // the spouse's own return
    };
    for (const Case& c : cases) {
        TFormulData* ret = open(u"PIT37_12"_s, QString::fromUtf16(c.MainAlias));
        TFormulData* app = attach(u"NIP3_4"_s, QString::fromUtf16(c.Nip3), ret);
        recalc(app);
        TPolaFormulNIP3_4* C = nip3(manager, app);
        ASSERT_NE(C, nullptr);
        EXPECT_TRUE(C->ReturnFound);
        EXPECT_EQ(C->ReturnAlias, QString::fromUtf16(c.Return));
        EXPECT_EQ(NIP3ReturnField(C, 8), c.Address) << qPrintable(QString::fromUtf16(c.Nip3));
        // Codes 6 and 7 ask for the office and the country. They do not depend on the person, so
        // all three cases expect the same answers.
        EXPECT_EQ(NIP3ReturnField(C, 6), 7);
        EXPECT_EQ(NIP3ReturnField(C, 7), 999) << "a PIT-37 has no country";
        EXPECT_EQ(procName(C, 30), u"CzyAdresN3"_s);
    }
    // Without a return the position is 0 and no procedure is named, so there is nothing to start a
    // copy from.
    TAttachmentHost alone(u"NIP3_4"_s, u"NIP3"_s);
    ASSERT_NE(alone.Calc(), nullptr);
    alone.Recalc();
    auto* C = dynamic_cast<TPolaFormulNIP3_4*>(alone.Calc());
    EXPECT_FALSE(C->ReturnFound);
    EXPECT_EQ(NIP3ReturnField(C, 8), 0);
    EXPECT_EQ(procName(C, 30), QString()) << "no return: no copy offered";
}

// A head the directory cannot link to the return's office stays as chosen.
TEST_F(Nip3Set, HeadOfTheOfficeNotInTheDirectoryStays)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    // Poz. 6 of the return says how it is filed; box 1 means the taxpayer files alone, which suits
    // an application attached as NIP3.
    check(ret, 6, 1);
    TFormulData* app = attach(u"NIP3_4"_s, u"NIP3"_s, ret);
    set(ret, 7, kOffice);
    set(app, 5, kHead);
    recalc(app);
    EXPECT_EQ(text(app, 5), kHead);
}

// Yes copies the address of the person from the return; No changes nothing and says nothing more.
TEST_F(Nip3Set, AddressCopiedFromTheReturnOnYes)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    // The form is attached as NIP3_MAL, so the return is marked with box 2 here, and the source is
    // the spouse's block, 26 to 34.
    check(ret, 6, 2);
    TFormulData* app = attach(u"NIP3_4"_s, u"NIP3_MAL"_s, ret);
    for (int n = 26; n <= 34; ++n)
        set(ret, n, u"S"_s + QString::number(n));
    recalc(ret);
    // The country is filled by hand before the copy, so the last checks can tell a field left
    // alone from one overwritten with an empty text.
    TPolaFormulNIP3_4* C = nip3(manager, app);
    set(app, 27, u"POLSKA"_s);

    // No is tried before Yes while the address is still empty: a blank poz. 28 afterwards shows
    // that the question alone copies nothing. RunFieldProc returns true in both cases, so its
    // result does not tell whether a copy took place.
    answers->enqueue(Button::No);
    // The count is taken before the run, so exactly one new box is proved whatever was asked
    // earlier.
    const size_t before = answers->asked().size();
    EXPECT_TRUE(C->RunFieldProc(u"30"_s, QString()));
    EXPECT_EQ(answers->asked().size(), before + 1) << "no second box after No";
    EXPECT_EQ(answers->asked().back().question.text, u"Czy adres małżonka jest taki jak w zeznaniu rocznym?"_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"Pytanie o adres"_s);
    // The default button is Cancel, so confirming the box without choosing does not start the
    // copy.
    EXPECT_EQ(answers->asked().back().question.defaultButton, Button::Cancel);
    EXPECT_EQ(text(app, 28), QString());

    answers->enqueue(Button::Yes);
    EXPECT_TRUE(C->RunFieldProc(u"30"_s, QString()));
    // The address moves up by 2 positions: S26 from 26 lands in 28 and S34 from 34 lands in 36.
    for (int n = 28; n <= 36; ++n)
        EXPECT_EQ(text(app, n), u"S"_s + QString::number(n - 2));
    EXPECT_EQ(text(app, 27), u"POLSKA"_s) << "the return has no country to copy";
    EXPECT_EQ(answers->asked().back().question.text, u"Przepisano adres małżonka z zeznania rocznego."_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"Adres"_s);
}

// The checks of the final check, each with its exact text and field.
TEST_F(Nip3Set, FinalCheckMessages)
{
    struct Case {
        std::function<void(TFormulData*)> Fill;
        int Field;
        QString Message;
    };
    // N and B are captured by value because the returned function is kept in the table and runs
    // after box has returned; references to its parameters would dangle.
    const auto box = [](int N, int B) { return [N, B](TFormulData* D) { check(D, N, B); }; };
    // Several messages belong to a field other than the one filled: 5 alone is reported at 4, and
    // 23 alone at 22. The NIP 1234567891 fails its check: the weights 6 5 7 2 3 4 5 6 7 give 230,
    // which leaves 10 modulo 11, and no single digit can match that. Two cases fill nothing, so
    // their messages are those of a blank form.
    const Case cases[] = {
        {[](TFormulData*) {}, 1, u"Nie wypełniono poz.1."_s},
        {[](TFormulData* D) { check(D, 4, 1); set(D, 1, u"1234563218"_s); }, 1,
         u"W poz.1 wpisano numer NIP mimo zaznaczenia kwadratu 1 w poz.4."_s},
        {[](TFormulData* D) { set(D, 5, u"X"_s); }, 4, u"Nie zaznaczony kwadrat w poz.4."_s},
        {[](TFormulData* D) { check(D, 4, 1); check(D, 21, 3); }, 4,
         u"W poz.4 zaznaczono niewłaściwy kwadrat, ponieważ zaznaczono kwadrat(-y) w części B.2."_s},
        {box(4, 2), 6, u"W poz.6 nie zaznaczono kwadratu."_s},
        {[](TFormulData* D) { check(D, 4, 2); check(D, 6, 2); }, 7,
         u"W poz.7 nie wpisano nazwy poprzedniego naczelnika urzędu skarbowego!"_s},
        {[](TFormulData* D) { set(D, 9, u"NOWAK"_s); }, 16, u"Nie zaznaczono kwadratu w poz.16."_s},
        {[](TFormulData* D) { set(D, 23, u"ABC123"_s); }, 22, u"Nie wypełniono poz.22."_s},
        {[](TFormulData* D) { set(D, 27, u"polska"_s); }, 29, u"Nie wypełniono poz.29."_s},
        {[](TFormulData* D) { check(D, 37, 1); check(D, 38, 1); }, 37,
         u"Zaznaczono jednocześnie kwadrat w poz.37 i 38."_s},
        {[](TFormulData* D) { check(D, 37, 1); set(D, 44, u"POLNA"_s); }, 44, u"Niepotrzebnie wypełniono poz.44."_s},
        {box(57, 1), 56, u"Nie wypełniono poz.56 pomimo podania innych danych w części B.7."_s},
        {box(105, 1), 63, u"Nie wypełniono poz.63."_s},
        {[](TFormulData* D) { set(D, 68, u"ZUS"_s); }, 67, u"Nie wypełniono poz.67 pomimo wypełnienia poz.68."_s},
        {[](TFormulData* D) { set(D, 67, u"1234567891"_s); }, 67, u"W poz.67 wpisano błędny numer NIP."_s},
        {[](TFormulData* D) { check(D, 105, 1); check(D, 106, 1); }, 67,
         u"Skreślono obie możliwości \"składającego\" i \"osoby reprezentującej składającego\"."_s},
        {[](TFormulData*) {}, 66,
         u"Nie skreślono żadnej możliwości \"składającego\" i \"osoby reprezentującej składającego\"."_s},
    };
    for (const Case& c : cases) {
        // Each case starts from a blank form, which the cases about missing entries rely on.
        TAttachmentHost host(u"NIP3_4"_s, u"NIP3"_s);
        ASSERT_NE(host.Data(), nullptr);
        c.Fill(host.Data());
        // The final check runs straight after filling, with no recalculation before it, so these
        // messages must come from the entered fields alone.
        host.FinalCheck();
        EXPECT_TRUE(host.Messages(c.Field).contains(c.Message))
            << c.Field << ": " << host.Messages(c.Field).join(u'|').toStdString();
    }
    // No NIP is asked for with an identification application.
    TAttachmentHost host(u"NIP3_4"_s, u"NIP3"_s);
    // Counterpart of the first case: a blank form is told that poz. 1 is missing, but box 1 of
    // poz. 4 must silence that message.
    check(host.Data(), 4, 1);
    host.FinalCheck();
    EXPECT_TRUE(host.Messages(1).isEmpty()) << host.Messages(1).join(u'|').toStdString();
}

// Computed marks: the title strike-outs follow poz. 4, the sex comes from its letter,
// a bank account keeps only its digits while typed.
TEST_F(Nip3Set, ComputedMarksAndDigits)
{
    {
        TAttachmentHost typing(u"NIP3_4"_s, u"NIP3"_s);
        typing.Set(56, u"12 1090-1014 0000 0712 1981 2874"_s);
        TPITFormulCalc* c = typing.Calc();
        // Field 56 is passed as the sender so that the pass treats it as the field being typed in.
        // Spaces and the dash drop out, leaving the 26 digits of a Polish account number.
        typing.Manager().BeginRecalc();
        c->Calculate(TCalcSender(TAttachmentHost::Field(typing.Data(), 56)), false, false, false, true);
        typing.Manager().EndRecalc();
        EXPECT_EQ(TAttachmentHost::Field(typing.Data(), 56)->GetShownText(), u"12109010140000071219812874"_s);
    }
    TAttachmentHost host(u"NIP3_4"_s, u"NIP3"_s);
    TFormulData* d = host.Data();
    check(d, 4, 2);
    host.Recalc(4);
    EXPECT_TRUE(field(d, 101, 1)->GetChecked());
    EXPECT_FALSE(field(d, 102, 1)->GetChecked());
    // The strike-out follows poz. 4 and is locked, so the user cannot set it against the choice
    // made there.
    EXPECT_TRUE(field(d, 101, 1)->ReadOnly());
    // Box 2 is cleared by hand before box 1 is checked, so the form holds a single choice when the
    // marks are worked out again. Both marks must then swap, which shows that the old one is taken
    // back and not only a new one added.
    check(d, 4, 2, false);
    check(d, 4, 1);
    host.Recalc(4);
    EXPECT_FALSE(field(d, 101, 1)->GetChecked());
    EXPECT_TRUE(field(d, 102, 1)->GetChecked());

    // K sets box 1 of poz. 16 and leaves box 2 clear; the letter itself is used up, so 301 ends
    // empty.
    host.Set(301, u"K"_s);
    host.Recalc();
    EXPECT_TRUE(field(d, 16, 1)->GetChecked());
    EXPECT_FALSE(field(d, 16, 2)->GetChecked());
    EXPECT_EQ(host.Text(301), QString());

}

// A spouse's NIP-3 on a return the taxpayer files alone is pointed out.
TEST_F(Nip3Set, SpousesApplicationOnAReturnFiledAlone)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    // Box 1 of poz. 6 says that the taxpayer files alone, which contradicts an application
    // attached as NIP3_MAL. The message is looked up under number 0 and not under a position of
    // the form.
    check(ret, 6, 1);
    TFormulData* app = attach(u"NIP3_4"_s, u"NIP3_MAL"_s, ret);
    finalCheck(app);
    EXPECT_TRUE(messages(app, 0).contains(u"Załączono NIP-3 małżonka a zeznanie wypełnia tylko podatnik, lub źle "
                                          u"zaznaczono kwadrat w poz.6 zeznania."_s))
        << messages(app, 0).join(u'|').toStdString();
}

// Fixed answers are asked first; the caption, year and month need their fields filled. Code 22
// depends on its argument: field 5 gets an answer and field 9 gets none.
TEST(Nip3, DescriptorAnswers)
{
    TAttachmentHost host(u"NIP3_4"_s, u"NIP3"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(calc, nullptr);
    const auto ask = [&](int Code, int Arg = 0) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, Arg); };
    EXPECT_EQ(ask(1).AsText(), u"NIP3_4"_s);
    EXPECT_EQ(ask(201).AsText(), u"NIP3_4"_s);
    EXPECT_EQ(ask(2).AsText(), u"NIP3"_s);
    EXPECT_EQ(ask(3).AsText(), u"NIP-3(4)"_s);
    EXPECT_EQ(ask(4).AsText(), u"NIP-3(4) Zgłoszenie identyfikacyjne / zgłoszenie aktualizacyjne osoby fizycznej "
                               u"nieprowadzącej samodzielnie działalności gospodarczej"_s);
    EXPECT_EQ(ask(13).AsText(), u"Rejestracyjne NIP"_s);
    EXPECT_EQ(ask(14).AsNumber(), 40);
    EXPECT_EQ(ask(28).AsNumber(), 2);
    EXPECT_EQ(ask(36).AsNumber(), PackDate(2006, 1, 9));
    EXPECT_FALSE(ask(22, 5).IsNil());
    EXPECT_TRUE(ask(22, 9).IsNil());
    host.Set(9, u"NOWAK"_s);
    host.Set(10, u"JAN"_s);
    // The day 15 cannot be taken for a month, so this date settles the order as day, month, year:
    // code 12 gives 3 and code 10 gives 2008.
    host.Set(65, u"15-03-2008"_s);
    EXPECT_EQ(ask(11).AsText(), u"NIP-3 - NOWAK JAN"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2008);
    EXPECT_EQ(ask(12).AsNumber(), 3);
}

}   // namespace
