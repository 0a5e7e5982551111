// The field procedures PIT-36 publishes, run on the built definition with
// scripted answers.
#include "PIT36_12Fixture.h"

using namespace pit36test;

namespace {

using Pit36Procs = Pit36Set;
using Questions::Button;

// Gets the name of the procedure the module offers for the field at this moment. An empty string
// means that none is offered, so the same field can give different results as the documents in the
// set are filled in.
QString procName(TPolaFormulPIT36_12* C, int FieldNo)
{
    return C->Module()->DescriptorProc(27, C, FieldNo).AsText();
}

// Part G: No takes the amounts over by hand and clears them only the first time.
TEST_F(Pit36Procs, LostRightsQuestionClearsPartGOnce)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    recalc(doc);
    TPolaFormulPIT36_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 449), u"PytaniePIT36_UtrataPrawDoOdliczen_pod"_s);
    EXPECT_EQ(procName(c, 150), u"PytaniePIT36_UtrataPrawDoOdliczen_mal"_s);
    set(doc, 151, u"100"_s);
    // The answer has to be queued before the procedure runs, because the question is asked and
    // answered inside RunFieldProc.
    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"149"_s, QString()));
    const auto& asked = answers->asked();
    // Asserted, not just expected: with fewer than two questions the index size() - 2 below would
    // wrap around as an unsigned value and read outside the list.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].question.text,
              u"Przy obliczeniu kwot podatnika w części G program przyjął, że kwota wpisana w poz.149 dotyczy\n"
              u"w całości przychodu podatnika z działalności gospodarczej lub działów spec. prod. rolnej.\n"
              u"Czy sytuacja podatnika jest faktycznie zgodna z tym założeniem?"_s);
    EXPECT_EQ(asked.back().question.text, u"W takim przypadku należy samodzielnie obliczyć kwoty w polach części G."_s);
    EXPECT_EQ(asked.back().question.caption, u"Obliczenia w części G"_s);
    // The first No empties 151 and leaves 1 in 1149. That marker is what tells the next No that
    // the clearing has already been done.
    EXPECT_EQ(text(doc, 151), QString());
    EXPECT_EQ(text(doc, 1149), u"1"_s);

    set(doc, 151, u"200"_s);
    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"149"_s, QString()));
    EXPECT_EQ(amount(doc, 151), zl(200)) << "the second No keeps what was typed";
    // Yes empties the 1149 marker again, ending the state that the first No left behind.
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"149"_s, QString()));
    EXPECT_EQ(text(doc, 1149), QString());
}

// Advances paid: Yes copies 181 into 184, No explains, Cancel does nothing.
TEST_F(Pit36Procs, AdvancesPaidQuestion)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    // Business revenue: its advances are self-computed, so 184 is the person's to fill.
    set(doc, 349, u"1000"_s);
    recalc(doc);
    TPolaFormulPIT36_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 184), u"PytaniePIT36_SumaWplaconychZaliczek"_s);
    TFormulField* f181 = field(doc, 181);
    // Calculation is blocked so that 3 000 stands in 181 like a typed entry and is not replaced by
    // a computed amount before the procedure copies it.
    f181->SetCalcBlocked(true);
    f181->SetValue(u"3 000"_s);

    // The count is taken before the run so that Cancel can be shown to add exactly one question,
    // with no explanation following it.
    const std::size_t before = answers->asked().size();
    answers->enqueue(Button::Cancel);
    EXPECT_TRUE(c->RunFieldProc(u"184"_s, QString()));
    EXPECT_EQ(answers->asked().size(), before + 1) << "Cancel shows nothing more";
    EXPECT_EQ(answers->asked().back().question.caption, u"Kwota w poz.184"_s);
    EXPECT_EQ(text(doc, 184), QString());

    answers->enqueue(Button::No);
    EXPECT_TRUE(c->RunFieldProc(u"184"_s, QString()));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Kwotę w poz.184 należy wpisać na podstawie faktycznie dokonanych wpłat i dokumentów od płatników."_s);

    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"184"_s, QString()));
    EXPECT_EQ(amount(doc, 184), zl(3000));
    EXPECT_EQ(answers->asked().back().question.text, u"Przeniesiono kwotę z poz.181 do poz.184."_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"Informacja"_s);
}

// The cost hints of the employment and personal-activity rows, and the address of an attached NIP-3.
TEST_F(Pit36Procs, CostHintsAndAddressFromTheNip3)
{
    TFormulData* doc = open(u"PIT36_12"_s);
    check(doc, 6, 1);
    // The NIP-3 is attached before the return is computed but left empty, so field 13 can be
    // checked first with nothing to copy and later with an address.
    TFormulData* nip3 = attach(u"NIP3_4"_s, u"NIP3"_s, doc);
    recalc(doc);
    TPolaFormulPIT36_12* c = calcOf(doc);
    EXPECT_EQ(procName(c, 442), u"InfoPIT36_KosztySP_pod"_s);
    EXPECT_TRUE(c->RunFieldProc(u"442"_s, QString()));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Ze względu na różne limity kosztów ze stosunku pracy, należy zwrócić uwagę, aby kwotę kosztów wpisać "
              u"w odpowiednie podpole poz.42."_s);
    EXPECT_EQ(answers->asked().back().question.caption, u"UWAGA!"_s);
    EXPECT_TRUE(c->RunFieldProc(u"510"_s, QString()));
    EXPECT_EQ(answers->asked().back().question.text,
              u"Ze względu na różne limity kosztów z działalności wykonywanej osobiście, o której mowa w art.13 ustawy, "
              u"należy zwrócić uwagę, aby kwotę kosztów wpisać w odpowiednie podpole poz.104."_s);

    EXPECT_EQ(procName(c, 13), QString()) << "an empty NIP-3 offers nothing";
    // Each of the nine fields gets its own number as text, so a value copied to the wrong place
    // shows up. The offset is 15: A28 from field 28 lands in 13, and A36 from field 36 lands in
    // 21.
    for (int n = 28; n <= 36; ++n)
        set(nip3, n, u"A"_s + QString::number(n));
    EXPECT_EQ(procName(c, 13), u"CzyAdres36"_s);
    answers->enqueue(Button::Yes);
    EXPECT_TRUE(c->RunFieldProc(u"13"_s, QString()));
    for (int n = 13; n <= 21; ++n)
        EXPECT_EQ(text(doc, n), u"A"_s + QString::number(n + 15));
    EXPECT_EQ(answers->asked().back().question.text, u"Przepisano do PIT-36 adres podatnika z załącznika NIP."_s);
}

}   // namespace
