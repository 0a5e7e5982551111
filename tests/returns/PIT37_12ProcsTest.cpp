#include "PIT37_12Fixture.h"

using namespace pit37test;

namespace {

using Pit37Procs = Pit37Set;
using Questions::Button;

QString procName(TPolaFormulPIT37_12* C, int FieldNo)
{
    return C->Module()->DescriptorProc(27, C, FieldNo).AsText();
}

// The taxpayer's address is offered from an attached NIP-3 that holds one, and copied on Yes.
TEST_F(Pit37Procs, AddressFromTheNip3)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    TFormulData* nip3 = attach(u"NIP3_4"_s, u"NIP3"_s, doc);
    recalc(doc);
    TPolaFormulPIT37_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 13), QString()) << "an empty NIP-3 offers nothing";
    for (int n = 28; n <= 36; ++n)
        set(nip3, n, u"A"_s + QString::number(n));
    EXPECT_EQ(procName(c, 13), u"CzyAdres37"_s);

    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"13"_s, QString()));
    EXPECT_EQ(text(doc, 13), QString()) << "No copies nothing";

    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"13"_s, QString()));
    for (int n = 13; n <= 21; ++n)
        EXPECT_EQ(text(doc, n), u"A"_s + QString::number(n + 15));
    ASSERT_GE(answers->asked().size(), 3u);
    EXPECT_EQ(answers->asked().back().question.text, u"Do PIT-37 przepisano adres podatnika z załącznika NIP."_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"Adres"_s);
}

// A spouse who files a PIT-37 alone with the spouse's NIP-3: the address comes from that NIP-3.
TEST_F(Pit37Procs, LoneSpousesAddressFromTheSpousesNip3)
{
    TFormulData* doc = open(u"PIT37_12"_s, u"PIT37_12_M"_s);
    check(doc, 6, 1);
    TFormulData* nip3 = attach(u"NIP3_4"_s, u"NIP3_MAL"_s, doc);
    recalc(doc);
    TPolaFormulPIT37_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 13), QString()) << "an empty NIP-3 offers nothing";
    for (int n = 28; n <= 36; ++n)
        set(nip3, n, u"M"_s + QString::number(n));
    EXPECT_EQ(procName(c, 13), u"CzyAdres37"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"13"_s, QString()));
    for (int n = 13; n <= 21; ++n)
        EXPECT_EQ(text(doc, n), u"M"_s + QString::number(n + 15));
    // The NIP-3 reads the spouse's own return, where the address starts at 13.
    auto* app = manager->CalcOfData(nip3);
    answers->enqueue(Button::Yes);
    set(doc, 13, u"NOWE"_s);
    EXPECT_TRUE(app->RunFieldProc(u"28"_s, QString()));
    EXPECT_EQ(text(nip3, 28), u"NOWE"_s);
}

// A joint return without the spouse's NIP-3 offers to copy the taxpayer's address.
TEST_F(Pit37Procs, SpouseAddressFromTheTaxpayer)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    recalc(doc);
    TPolaFormulPIT37_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 26), QString());
    check(doc, 6, 1, false);
    check(doc, 6, 2);
    for (int n = 13; n <= 21; ++n)
        set(doc, n, u"T"_s + QString::number(n));
    recalc(doc);
    EXPECT_EQ(procName(c, 26), u"CzyAdresMalzonka"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"26"_s, QString()));
    for (int n = 26; n <= 34; ++n)
        EXPECT_EQ(text(doc, n), u"T"_s + QString::number(n - 13));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Czy przepisać dane adresowe podatnika do danych adresowych małżonka  ?"_s);
}

// The commuting rows ask about a separation allowance and point to the right row.
TEST_F(Pit37Procs, SeparationAllowanceQuestion)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 438, u"1500"_s);
    recalc(doc);
    TPolaFormulPIT37_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 438), u"PytanieCzyRozlaka_pod"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"438"_s, QString()));
    const Questions::Question& shown = answers->asked().back().question;
    EXPECT_EQ(shown.caption, u"Uwaga!"_s);
    EXPECT_TRUE(shown.text.endsWith(u"Kwotę kosztów należy przenieść do poz."_s + label(doc, 436) + u"."_s))
        << shown.text.toStdString();
    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"439"_s, QString()));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Ponieważ nie otrzymano dodatku za rozłąkę, w poz."_s + label(doc, 439) + u" można wpisać kwotę kosztów."_s);
    EXPECT_EQ(procName(c, 463), u"InfoKosztySP_mal"_s);
    EXPECT_TRUE(c->RunFieldProc(u"463"_s, QString()));
    EXPECT_TRUE(answers->asked().back().question.text.endsWith(u"podpole poz.63."_s));
}

// The couple's PIT/D placement: a PIT/D on the taxpayer's return with box 1 in 120
// marks box 2 in the spouse's 120; the marker keeps it from being written again.
TEST_F(Pit37Procs, PitDPlacementReachesTheSpouseReturn)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    TFormulData* spouse = attach(u"PIT37_12"_s, u"PIT37_12_M"_s, doc);
    attach(u"PITD_19"_s, u"PITD"_s, doc);
    check(doc, 120, 1);
    recalc(doc, 120);
    EXPECT_TRUE(field(spouse, 120, 2)->GetChecked());
    EXPECT_FALSE(field(spouse, 120, 1)->GetChecked());
    EXPECT_EQ(text(doc, 702), u"2"_s);

    check(spouse, 120, 2, false);
    typed(doc, 35, u"1000"_s);
    EXPECT_FALSE(field(spouse, 120, 2)->GetChecked()) << "nothing is written while 120 stays as it was";
}

// Signatures and the other person's data for the PIT/D.
TEST_F(Pit37Procs, SignaturesAndOtherPersonData)
{
    TFormulData* doc = open(u"PIT37_12"_s);
    check(doc, 6, 1);
    set(doc, 127, u"Jan Kowalski"_s);
    set(doc, 128, u"Anna"_s);
    set(doc, 122, u"1234563219"_s);
    recalc(doc);
    finalCheck(doc);
    EXPECT_TRUE(hasMessage(doc, 127, u" podatnik powinien złożyć swój podpis!"_s));
    EXPECT_TRUE(hasMessage(doc, 128, u"Nie należy wypełniać poz."_s));
    EXPECT_EQ(text(doc, 122), QString()) << "without box 2 of 120 there is no other person's data";
}

}   // namespace
