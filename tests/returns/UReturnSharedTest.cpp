/*
 * Checks the helpers that the return modules share: symbol templates, cost limits, rounding, the
 * 1% amount, the rules of the OPP fields, the contact text and the question before the web page.
 * The OPPRules fixture registers OppCalc as the calculation of a small form of its own and fills
 * the name index with two organisations. Typed() and Check() then drive that form through the
 * manager, and the tests read the resulting texts, amounts and messages. The OPP settings and the
 * index are global, so SetUp puts them into a known state each time.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Takes amounts with a decimal comma. The parsed result is dereferenced unchecked, so the text has
// to be a valid amount.
Currency Zl(const char* Text) { return *Currency::parse(QString::fromLatin1(Text)); }

TEST(ReturnShared, SymbolTemplates)
{
    struct Case {
        QString Template;
        int N;
        QString Number;     // FormatSymbolNumber
        QString OrLetter;   // FormatSymbolNumberOrLetter
    } const Cases[] = {
        {u"PITO_Z%n"_s, 1, u"PITO_Z1"_s, u"PITO_Z1"_s},
        {u"PIT28A_%N"_s, 12, u"PIT28A_12"_s, u"PIT28A_12"_s},
        {u"PITB_%s"_s, 3, u"PITB_%s"_s, u"PITB_C"_s},
        {u"PITB_%S_%n"_s, 2, u"PITB_%S_2"_s, u"PITB_B_%n"_s},
        {u"X%n%n"_s, 5, u"X5%n"_s, u"X5%n"_s},
        {u"PIT28B_%n_MAL"_s, 2, u"PIT28B_2_MAL"_s, u"PIT28B_2_MAL"_s},
        {u"PIT37"_s, 4, u"PIT37"_s, u"PIT37"_s},
    };
    // One placeholder is replaced per call, in either case of its letter: "X%n%n" with 5 gives
    // "X5%n". The first function knows only %n and passes over %S. The second takes whichever
    // comes first, so "PITB_%S_%n" with 2 becomes "PITB_B_%n", the letter being counted from A =
    // 1.
    for (const Case& C : Cases) {
        QString Result;
        FormatSymbolNumber(C.Template, C.N, Result);
        EXPECT_EQ(Result, C.Number) << C.Template.toStdString();
        FormatSymbolNumberOrLetter(C.Template, C.N, Result);
        EXPECT_EQ(Result, C.OrLetter) << C.Template.toStdString();
    }
}

TEST(ReturnShared, EmploymentCostLimits)
{
    struct Case {
        int Kind, Year;
        const char* Limit;
    } const Cases[] = {
        {1, 2007, "1302,00"}, {2, 2007, "1953,23"}, {3, 2007, "1627,56"}, {4, 2007, "2441,54"},
        {1, 2005, "1227,00"}, {4, 2004, "2300,94"}, {2, 2003, "1799,37"}, {3, 2002, "1443,90"},
        {2, 2001, "1666,08"}, {1, 2000, "982,08"},  {5, 2007, "0"},       {0, 2007, "0"},
        {1, 1999, "0"},       {1, 2008, "0"},
    };
    // A kind outside 1 to 4, or a year on either side of the table such as 1999 or 2008, gives 0
    // and not the nearest limit.
    for (const Case& C : Cases)
        EXPECT_EQ(GetEmploymentCostLimit(C.Kind, C.Year), Zl(C.Limit)) << C.Kind << " " << C.Year;
}

TEST(ReturnShared, RoundDownToTenGroszeRoundsToThreeDecimalsThenCuts)
{
    const char* const Cases[][2] = {
        {"12,3456", "12,3"}, {"12,3996", "12,4"}, {"7,05", "7,0"}, {"9,9996", "10,0"},
        {"9,9994", "9,9"},   {"0,0999", "0,1"}, {"0,0994", "0,0"},   {"-12,36", "-12,3"}, {"-0,0996", "-0,1"},
    };
    // 12,3996 is first rounded to 12,400 and so gives 12,4, while 12,3456 becomes 12,346 and is
    // cut to 12,3. Negative amounts are cut towards zero: -12,36 gives -12,3.
    for (const auto& C : Cases)
        EXPECT_EQ(RoundDownToTenGrosze(Zl(C[0])), Zl(C[1])) << C[0];
}

TEST(ReturnShared, OnePercentOfTheTax)
{
    // 1% of 999.945 is 9.99945, written 9.999; of 999.95 it is 9.9995, written 10.000.
    const char* const Cases[][2] = {
        {"1234,56", "12,30"}, {"999,96", "10,00"}, {"999,40", "9,90"},
        {"999,945", "9,90"},  {"999,95", "10,00"}, {"0,99", "0"},
    };
    // The smallest case shows the cut: 1% of 0,99 is 0,0099, rounded to 0,010, which has no full
    // ten groszy and gives 0.
    for (const auto& C : Cases)
        EXPECT_EQ(OPPOnePercent(Zl(C[0])), Zl(C[1])) << C[0];
}

// A PIT-37 sized form: 124 name, 125 KRS, 126 amount, 112 tax, 326 request,
// 123 contact text, 404..406 phone, fax, e-mail.
const QString kDefinition = uR"([OPIS]
SYMBOL=OPPTEST_1
[POLE]
NRP=112
NRTX=112
TYPPOLA=1
DOKL=2
[POLE]
NRP=126
NRTX=126
TYPPOLA=1
DOKL=2
[POLE]
NRP=326
NRTX=326
TYPPOLA=1
DOKL=2
[POLE]
NRP=124
NRTX=124
[POLE]
NRP=125
NRTX=125
[POLE]
NRP=123
NRTX=123
[POLE]
NRP=404
NRTX=404
[POLE]
NRP=405
NRTX=405
[POLE]
NRP=406
NRTX=406
)"_s;

// Field 112, the tax, is not in the condition although the amount depends on it; typing it still
// moves field 126, so that update arrives through one of the numbers listed. The contact text is
// offered every call, and 404 is the first of three consecutive fields: phone, fax, e-mail.
void OppCalc(int FieldNo, int Changed, TPITFormulCalc* Calc)
{
    if (FieldNo == 0 || FieldNo == 124 || FieldNo == 125 || FieldNo == 126 || FieldNo == 326)
        ApplyOPPRules(Calc, FieldNo, Changed, 124, 125, 126, 112, 326);
    BuildOPPContactText(Calc, FieldNo, Changed, 123, 404);
}

class OPPRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An index built by an earlier test has to go first, or the look-ups would not ask the
        // filler below. Its entries have the form "KRS=name".
        FreeOPPIndex();
        SetOPPIndexFiller([](QStringList& Index) {
            Index << u"0000012345=Fundacja Żółw"_s << u"0000067890=Stowarzyszenie Las"_s;
        });
        OPPMinimumAmount = Zl("5");
        OPPMinimumAmountSet = false;
        OPPFieldsLocked = false;
        // Registered under the SYMBOL of kDefinition before the calc is created, so that the calc
        // finds OppCalc as its calculation.
        RegisterFormulUnitNamed(u"OPPTEST_1"_s, OppCalc, {}, {}, {}, {});
        TStringList Lines;
        Lines.SetText(kDefinition);
        ParseDefinitionText(&Lines, &Doc->OwnElements(), 1);
        BuildFormulFields(Doc.get(), &Doc->Fields());
        Calc = Manager.CreateCalc(&Window, Doc.get(), false);
        ASSERT_NE(Calc, nullptr);
    }
    void TearDown() override
    {
        // The filler and the index made from it are both dropped, so tests that run later do not
        // meet these two organisations.
        SetOPPIndexFiller({});
        FreeOPPIndex();
        OPPMinimumAmount = Zl("5");
    }

    TFormulField* Field(int No) { return Doc->FindField(QString::number(No)); }
    QString Text(int No) { return Field(No)->GetValueText(); }
    Currency Amount(int No) { return Currency::fromLongDouble(Calc->GetAmount(No)); }

    // Acts as a user's edit: the calculation is told which field changed, so the rules can tell a
    // typed KRS from a typed name and fill in the other one.
    void Typed(int No, const QString& Value)
    {
        Field(No)->SetValue(Value);
        Manager.BeginRecalc();
        Calc->ResetState();
        Calc->Calculate(Field(No), false, false, true, false);
        Manager.EndRecalc();
    }

    // Runs over the whole form without naming a changed field. Final adds the messages about
    // missing entries that an ordinary check leaves out.
    void Check(bool Final)
    {
        Manager.BeginRecalc();
        Calc->Calculate(nullptr, true, Final, true, false);
        Manager.EndRecalc();
    }

    QStringList Messages(int No)
    {
        QStringList Out;
        for (int I = 0; I < Field(No)->Errors().Count(); ++I)
            Out << Field(No)->Errors().GetText(I);
        return Out;
    }

    std::unique_ptr<TFormulData> Doc = std::make_unique<TFormulData>();   // outlives its object
    QObject Window;
    // Takes the address of Window, which therefore has to be declared above it.
    TFormulCalcManager Manager{&Window};
    TPITFormulCalc* Calc = nullptr;
};

TEST_F(OPPRules, IndexLookUps)
{
    EXPECT_EQ(KRSOfOPPName(u"FUNDACJA ŻÓŁW"_s), u"0000012345"_s);
    EXPECT_EQ(OPPNameOfKRS(u"0000067890"_s), u"Stowarzyszenie Las"_s);
    EXPECT_EQ(KRSOfOPPName(QString()), QString());
    EXPECT_EQ(OPPNameOfKRS(u"1"_s), QString());
}

TEST_F(OPPRules, KRSAndNameFillEachOther)
{
    Typed(125, u"0000012345"_s);
    EXPECT_EQ(Text(124), u"Fundacja Żółw"_s);

    // An unlisted KRS takes away the listed name that no longer belongs to it.
    Typed(125, u"999"_s);
    EXPECT_EQ(Text(124), QString());

    Typed(124, u"stowarzyszenie las"_s);
    EXPECT_EQ(Text(125), u"0000067890"_s);

    // A name of the user's own is kept.
    Typed(124, u"Moja fundacja"_s);
    // The KRS 0000067890 filled in a moment ago belonged to the listed name and goes with it. The
    // new name is not in the index, which is what protects it when an unlisted KRS follows.
    EXPECT_EQ(Text(125), QString());
    Typed(125, u"555"_s);
    EXPECT_EQ(Text(124), u"Moja fundacja"_s);
}

TEST_F(OPPRules, AmountIsOnePercentOrTheSmallerRequest)
{
    // Set without a calculation of its own: the amount is filled in only when a name or KRS is
    // present, so this has to be there before the tax is typed.
    Field(124)->SetValue(u"Fundacja Żółw"_s);
    Typed(112, u"1234,56"_s);
    EXPECT_EQ(Amount(126), Zl("12,30"));

    // The request of 5 is below the 1% of 12,30 and wins.
    Typed(326, u"5"_s);
    EXPECT_EQ(Amount(126), Zl("5"));
    // A request above 1% is not followed.
    Typed(326, u"20"_s);
    EXPECT_EQ(Amount(126), Zl("12,30"));

    // Without name and KRS the amount stays empty although there is tax.
    Field(326)->SetValue(QString());
    Typed(124, QString());
    EXPECT_EQ(Text(126), QString());
}

TEST_F(OPPRules, HintAboutALargerAmountOnlyAboveTheMinimum)
{
    Field(124)->SetValue(u"Fundacja Żółw"_s);
    Field(125)->SetValue(u"0000012345"_s);
    Typed(112, u"1234,56"_s);
    Typed(326, u"5"_s);
    Check(true);
    EXPECT_EQ(Messages(126),
              QStringList{u"Możesz przekazać dla Organizacji Pożytku Publicznego kwotę 12,30 zł, czyli większą niż wnioskowana!"_s});

    // 1% of 450 is 4,50, more than the 2 requested but below the minimum of 5, so there is no
    // hint. With the fields locked and OPPMinimumAmountSet false that minimum no longer counts,
    // and the same amounts bring the hint.
    Typed(112, u"450"_s);
    Typed(326, u"2"_s);
    EXPECT_EQ(Amount(126), Zl("2"));
    Check(true);
    EXPECT_TRUE(Messages(126).isEmpty());

    // Locked fields without a limit of their own: every amount gets the hint.
    OPPFieldsLocked = true;
    Check(true);
    EXPECT_EQ(Messages(126).size(), 1);
}

TEST_F(OPPRules, MessagesOfTheAmount)
{
    Field(124)->SetValue(u"Fundacja Żółw"_s);
    Field(125)->SetValue(u"0000012345"_s);
    Typed(112, u"1234,56"_s);
    // A typed amount above 1%, as a stored file may hold it.
    Field(126)->SetValue(u"15"_s);
    // Without the block the check would recalculate the field, put 12,30 in place of the 15, and
    // find nothing to report.
    Field(126)->SetCalcBlocked(true);
    Check(false);
    EXPECT_EQ(Messages(126).value(0),
              u"Wnioskowana kwota na rzecz Organizacji Pożytku Publicznego nie może przekraczać 1% kwoty podatku z poz.112, czyli kwoty 12,30 zł."_s);

    // The blocked 15 is still there while the tax is gone, so the message changes from an amount
    // too high to one without any basis.
    Field(112)->SetValue(QString());
    Check(false);
    EXPECT_TRUE(Messages(126).contains(
        u"Nie można wnioskować kwoty na rzecz organizacji pożytku publicznego, ponieważ w poz.112 nie wystąpił podatek!"_s));
}

TEST_F(OPPRules, FinalCheckOfNameKRSAndRequest)
{
    Field(124)->SetValue(u"Fundacja Żółw"_s);
    Check(true);
    // A name alone, with neither KRS nor amount, brings a message at both fields, but only in the
    // final check; the ordinary check that follows takes them away again.
    EXPECT_EQ(Messages(124), QStringList{u"Wpisano nazwę Organizacji Pożytku Publicznego pomimo braku kwoty 1% podatku."_s});
    EXPECT_EQ(Messages(125), QStringList{u"Nie wpisano numeru KRS Organizacji Pożytku Publicznego (poz.125) pomimo zadeklarowania kwoty 1% podatku."_s});
    Check(false);
    EXPECT_TRUE(Messages(124).isEmpty());

    // A request without a KRS is reported even in an ordinary check, although the name is filled
    // in.
    Field(326)->SetValue(u"3"_s);
    Check(false);
    EXPECT_EQ(Messages(326),
              QStringList{u"Wypełniono poz.126a. Należy wypełnić także pole na nazwę OPP i pole na numer KRS."_s});
}

TEST_F(OPPRules, ContactText)
{
    Typed(404, u"123"_s);
    Typed(406, u"a@b.pl"_s);
    // The empty fax leaves neither a label nor a comma behind. The labels go into the joined text
    // alone; field 404 keeps the bare number.
    EXPECT_EQ(Text(123), u"tel. 123, e-mail: a@b.pl"_s);
    EXPECT_EQ(Text(404), u"123"_s);

    Field(404)->SetValue(QString());
    Field(406)->SetValue(QString());
    Typed(405, u"9"_s);
    EXPECT_EQ(Text(123), u"fax: 9"_s);
}

TEST(ReturnShared, PytanieOPPAsksAndOpensThePageOnYes)
{
    QList<QUrl> Opened;
    // The opener collects the addresses instead of starting a browser. It refers to the local
    // list, so it has to be taken out again before the test ends.
    ShellServices::setOpener([&](const QUrl& Url) {
        Opened << Url;
        return true;
    });
    // The answers are given in this order: No to the first question, Yes to the second.
    auto Answerer = std::make_shared<Questions::ScriptedAnswerer>(
        std::initializer_list<Questions::Button>{Questions::Button::No, Questions::Button::Yes});
    Questions::ScopedAnswerer Scope(Answerer);

    TFormulFieldProcMap Procs;
    AddSharedFieldProcs(Procs);
    ASSERT_EQ(Procs.count(u"PytanieOPP"_s), 1u);
    // True says that the procedure was found and run, not that the user agreed: the answer was No
    // and no page was opened. The direct call below gets the Yes and opens it.
    EXPECT_TRUE(RunModuleFieldProc(Procs[u"PytanieOPP"_s], u"126"_s, {}));
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(PytanieOPP(&HostQuery, nullptr, 126, {}, 0), 1);
    ShellServices::setOpener({});

    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Opened[0].path().startsWith(u"/opp/"_s));
    ASSERT_EQ(Answerer->asked().size(), 2u);
    const Questions::Question& Q = Answerer->asked()[0].question;
    EXPECT_EQ(Q.caption, u"UWAGA!"_s);
    EXPECT_EQ(Q.buttons, Questions::Button::Yes | Questions::Button::No);
    EXPECT_EQ(Q.kind, Questions::Kind::Question);
    EXPECT_EQ(Q.text,
              u"Pamiętaj, że masz prawo wskazać Organizację, której Urząd Skarbowy przekaże 1% podatku należnego!\n\n"
              "Czy chcesz zobaczyć w internecie stronę o ORGANIZACJACH POŻYTKU PUBLICZNEGO?"_s);
}

}   // namespace
