// The PIT/B attachment run through the attachment host: the first and a second
// PIT/B of a person under a return, and PIT/B without one.
#include <gtest/gtest.h>

#include <QDate>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "platform/Clock.h"
#include "returns/PITB_10.h"
#include "UAttachmentHost.h"

using namespace Qt::StringLiterals;

namespace {

Currency zl(const char* Text)
{
    return *Currency::parse(QString::fromUtf8(Text));
}

TPolaFormulPITb_10* pitB(const TAttachmentHost& Host, TFormulData* Doc = nullptr)
{
    return dynamic_cast<TPolaFormulPITb_10*>(Host.Manager().CalcOfData(Doc ? Doc : Host.Data()));
}

// The PIT-36 the attachment hangs on, of the year 2007.
TFormulData* addParent(TAttachmentHost& Host, const QString& Alias)
{
    TFormulData* ret = Host.Add(u"PIT36_12"_s, Alias);
    EXPECT_NE(ret, nullptr);
    if (ret) {
        TAttachmentHost::Field(ret, 5)->SetDate(DateTimeSerial::fromDate(QDate(2007, 1, 1)));
        Host.Data()->AddMainData(ret);
    }
    return ret;
}

void settle(TAttachmentHost& Host, TFormulData* Second)
{
    for (int i = 0; i < 2; ++i) {
        Host.Recalc(0, Second);
        Host.Recalc();
    }
}

// Two activities carried on alone and two partnership shares on the first PIT/B,
// one more activity on the second; the first sums the person's revenues and costs.
// By hand: 13 = 120 000,00 - 85 000,50 = 34 999,50; 19 = 30 000 - 42 000 = -12 000;
// 25% of 200 000,00 and 150 000,40: 26 = 50 000,00, 28 = 37 500,10, 29 = 49 999,60,
// 30 = 12 499,90; 33,33% of 90 000 and 60 000: 37 = 29 997,00, 39 = 19 998,00,
// 40 = 30 000,00, 41 = 9 999,00; the second PIT/B: 13 = 10 000 - 2 500 = 7 500.
// 53 = 120 000 + 30 000 + 50 000 + 29 997 + 10 000 = 239 997,00;
// 54 = 85 000,50 + 42 000 + 37 500,10 + 19 998 + 2 500 = 186 998,60;
// 55 = 52 998,40, 56 = 0.
TEST(PitB, TwoBusinessesAndSharesSummedOnTheFirst)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_Z1"_s);
    ASSERT_NE(pitB(host), nullptr) << "the registered module computes the document";
    TFormulData* ret = addParent(host, u"PIT36_12"_s);
    TFormulData* second = host.Add(u"PITB_10"_s, u"PITB_Z2"_s, ret);
    ASSERT_NE(second, nullptr);
    const struct {
        int field;
        const char* value;
    } typed[] = {
        {8, "HANDEL DETALICZNY"}, {9, "123456785"}, {10, "WARSZAWA"}, {11, "120000"}, {12, "85000,50"},
        {14, "USŁUGI"}, {15, "123456785"}, {16, "KRAKÓW"}, {17, "30000"}, {18, "42000"},
        {20, "ABC S.C."}, {21, "25"}, {22, "1111111111"}, {23, "123456785"}, {24, "ŁÓDŹ"}, {25, "200000"},
        {27, "150000,40"}, {31, "XYZ SP.J."}, {32, "33,33"}, {36, "90000"}, {38, "60000"},
    };
    for (const auto& t : typed)
        host.Set(t.field, QString::fromUtf8(t.value));
    host.Set(11, u"10000"_s, second);
    host.Set(12, u"2500"_s, second);
    settle(host, second);

    TPolaFormulPITb_10* C = pitB(host);
    EXPECT_EQ(C->ParentKind, 2);
    EXPECT_TRUE(C->IsFirst);
    EXPECT_EQ(pitB(host, second)->ParentKind, 2);
    EXPECT_FALSE(pitB(host, second)->IsFirst);
    const struct {
        int field;
        const char* value;
    } expected[] = {
        {13, "34999,50"}, {19, "-12000"},  {26, "50000"},    {28, "37500,10"}, {29, "49999,60"},
        {30, "12499,90"}, {37, "29997"},   {39, "19998"},    {40, "30000"},    {41, "9999"},
        {53, "239997"},   {54, "186998,60"}, {55, "52998,40"}, {56, "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(host.Amount(e.field), zl(e.value)) << e.field;
    EXPECT_EQ(host.Amount(13, second), zl("7500"));
    EXPECT_EQ(host.Text(53, second), QString()) << "the second PIT/B leaves the totals to the first";
    EXPECT_EQ(host.Text(3), u"2"_s) << "the person's PIT/B in the set";
    EXPECT_EQ(host.Text(3, second), u"2"_s);
    EXPECT_EQ(host.Field(host.Data(), 2)->GetQDate().year(), 2007) << "the year of the return";

    // A total typed on the second one is a mistake.
    host.Set(53, u"100"_s, second);
    host.FinalCheck(second);
    EXPECT_TRUE(host.HasMessage(53, u"Poz.53 wypełnia się tylko na pierwszym PIT/B."_s, second))
        << host.Messages(53, second).join(u'|').toStdString();
}

// Typing a share amount with its percentage empty works the percentage out:
// 1 000 of 4 000 is 25%.
TEST(PitB, ShareWorkedOutFromTheTypedAmount)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_Z1"_s);
    host.Set(25, u"4000"_s);
    host.Set(26, u"1000"_s);
    host.Recalc(26);
    EXPECT_EQ(host.Field(host.Data(), 21)->GetNumber(), 25);
    EXPECT_EQ(host.Amount(26), zl("1000"));
    EXPECT_EQ(host.Amount(29), zl("4000"));
}

// A second PIT/B without the first under the return asks for it.
TEST(PitB, TheFirstIsAskedFor)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_Z2"_s);
    addParent(host, u"PIT36_12"_s);
    host.FinalCheck();
    EXPECT_EQ(host.Messages(0).filter(u"PIT/B"_s),
              QStringList{u"W zestawie brak pierwszego PIT/B. Należy dołączyć pierwszy PIT/B."_s});
}

// The spouse's PIT/B with no return in the set has no parent: its year stays as
// typed (before, the joint-return kind was set without the return and the year
// was read from the missing one and wiped), and it is checked as a PIT/B alone.
TEST(PitB, NoParentKeepsTheYear)
{
    for (const QString& alias : {u"PITB_M_Z1"_s, u"PITB_Z1"_s, u"PITB_X"_s}) {
        TAttachmentHost host(u"PITB_10"_s, alias);
        host.Field(host.Data(), 2)->SetDate(DateTimeSerial::fromDate(QDate(2007, 1, 1)));
        host.Recalc();
        host.FinalCheck();
        EXPECT_EQ(pitB(host)->ParentKind, 0) << qPrintable(alias);
        EXPECT_FALSE(pitB(host)->IsFirst) << "without a return no PIT/B is the first: " << qPrintable(alias);
        EXPECT_EQ(host.Field(host.Data(), 2)->GetQDate().year(), 2007) << qPrintable(alias);
        EXPECT_TRUE(host.Messages(2).isEmpty()) << host.Messages(2).join(u'|').toStdString();
    }
    TAttachmentHost host(u"PITB_10"_s, u"PITB_X"_s);
    host.Recalc();
    EXPECT_EQ(pitB(host)->Number, 0);
    EXPECT_TRUE(pitB(host)->TaxpayerSide) << "an alias of no pattern is the taxpayer's";
}

// A year taken from the return stays when the return leaves the set.
TEST(PitB, AReturnThatLeftKeepsTheYear)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_M_Z1"_s);
    TFormulData* ret = addParent(host, u"PIT36_12"_s);
    host.Recalc();
    ASSERT_EQ(pitB(host)->ParentKind, 3) << "the spouse's PIT/B on the taxpayer's joint return";
    EXPECT_EQ(host.Field(host.Data(), 2)->GetQDate().year(), 2007);
    host.Data()->RemoveMainData(ret);
    host.Recalc();
    EXPECT_EQ(pitB(host)->ParentKind, 0);
    EXPECT_EQ(host.Field(host.Data(), 2)->GetQDate().year(), 2007);
}

// Every message of a PIT/B alone, word for word, where the check puts it.
TEST(PitB, MessagesOfTheCheck)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_Z1"_s);
    const struct {
        int field;
        const char* value;
    } typed[] = {
        {3, "2"}, {9, "123456789"}, {11, "5000"}, {22, "1111111112"}, {32, "0"}, {35, "GDAŃSK"},
        {43, "120"}, {53, "100"}, {7, "12345678901"},
    };
    for (const auto& t : typed)
        host.Set(t.field, QString::fromUtf8(t.value));
    host.Recalc();
    host.FinalCheck();
    const struct {
        int field;
        QStringList texts;
    } expected[] = {
        {1, {u"W poz.1 nie wpisano numeru NIP."_s}},
        {2, {u"W poz.2 nie wpisano roku."_s}},
        {4, {u"W poz.4 nie wpisano nazwiska."_s}},
        {5, {u"W poz.5 nie wpisano imienia."_s}},
        {6, {u"W poz.6 nie wpisano daty urodzenia."_s}},
        {8, {u"W poz.8 nie wpisano rodzaju działalności."_s}},
        {9, {u"Numer REGON w poz.9 jest błędny."_s}},
        {10, {u"W poz.10 nie wpisano miejsca prowadzenia działalności."_s}},
        {12, {u"W poz.12 nie wpisano kwoty kosztów."_s}},
        {22, {u"Numer NIP w poz.22 jest błędny."_s}},
        {31, {u"W poz.31 nie wpisano nazwy spółki."_s}},
        {32, {u"W poz.32 nie wpisano procentu udziału w przychodach spółki."_s}},
        {33, {u"W poz.33 nie wpisano numeru NIP."_s}},
        {34, {u"W poz.34 nie wpisano numeru REGON."_s}},
        {36, {u"W poz.36 nie wpisano kwoty przychodu spółki."_s}},
        {38, {u"W poz.38 nie wpisano kwoty kosztów spółki."_s}},
        {43, {u"W poz.43 wpisany procent udziału przekracza 100."_s}},
        {53, {u"Wpisana w poz.53 kwota przychodów jest mniejsza od sumy przychodów z poszczególnych działalności."_s}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(host.Messages(e.field), e.texts) << e.field << ": " << host.Messages(e.field).join(u'|').toStdString();
    EXPECT_TRUE(host.HasMessage(7, u"Numer PESEL w poz.7 jest nieprawidłowy."_s));

    host.Set(1, u"1111111112"_s);
    host.Recalc();
    host.FinalCheck();
    EXPECT_EQ(host.Messages(1), QStringList{u"Numer NIP w poz.1 jest błędny."_s});

    host.Set(43, u"-5"_s);
    host.Set(54, u"1"_s);
    host.Set(12, u"300"_s);
    host.FinalCheck();
    // The form's own word on a share below zero, and the engine's on every typed number below zero.
    EXPECT_EQ(host.Messages(43),
              (QStringList{u"W poz.43 procent udziału nie może być ujemny!"_s, u"Kwota nie może być ujemna."_s}));
    EXPECT_EQ(host.Messages(54), QStringList{u"Wpisana w poz.54 kwota kosztów jest mniejsza od sumy kosztów z "
                                             u"poszczególnych działalności."_s});
}

TEST(PitB, DescriptorAnswers)
{
    TAttachmentHost host(u"PITB_10"_s, u"PITB_Z1"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(calc->Module(), nullptr);
    const auto ask = [&](int Code) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, 0); };
    EXPECT_EQ(ask(1).AsText(), u"PITB_10"_s);
    EXPECT_EQ(ask(201).AsText(), u"PITB_10"_s);
    EXPECT_EQ(ask(2).AsText(), u"PITB"_s);
    EXPECT_EQ(ask(3).AsText(), u"PIT/B(10)(za 2007)"_s);
    EXPECT_EQ(ask(4).AsText(),
              u"PIT/B(10)(za 2007) Informacja o wysokości dochodu (straty) z pozarolniczej działalności gospodarczej"_s);
    EXPECT_EQ(ask(14).AsNumber(), -100);
    EXPECT_EQ(ask(28).AsNumber(), 3);
    EXPECT_EQ(ask(202).AsText(), u"PIT/B"_s);
    EXPECT_TRUE(ask(53).IsNil());
    EXPECT_EQ(ask(10).AsNumber(), 0) << "no year yet";
    EXPECT_EQ(calc->Module()->FlagA, 1);
    host.Set(3, u"1"_s);
    host.Set(4, u"NOWAK"_s);
    host.Set(5, u"JAN"_s);
    EXPECT_EQ(ask(11).AsText(), u"PIT/B - liczba zał. 1 NOWAK JAN"_s);
}

}   // namespace

// Every PIT/B checks its own NIP in poz.1, the first of a person or a later one, the taxpayer's
// or the spouse's, while typing and before printing; an empty one is not called wrong.
TEST(PitB, EveryPitBChecksItsOwnNip)
{
    const struct {
        const char* parent;
        const char* first;
        const char* second;
    } sets[] = {
        {"PIT36_12", "PITB_Z1", "PITB_Z2"},      // the taxpayer's
        {"PIT36_12", "PITB_M_Z1", "PITB_M_Z2"},  // the spouse's on the joint return
        {"PIT36_12_M", "PITB_M_Z1", "PITB_M_Z2"},// the spouse's on her own return
    };
    const QString wrong = u"Numer NIP w poz.1 jest błędny."_s;
    for (const auto& s : sets) {
        for (const bool onSecond : {false, true}) {
            SCOPED_TRACE(std::string(s.first) + (onSecond ? " and its second" : " alone"));
            TAttachmentHost host(u"PITB_10"_s, QString::fromLatin1(s.first));
            TFormulData* ret = addParent(host, QString::fromLatin1(s.parent));
            TFormulData* second = host.Add(u"PITB_10"_s, QString::fromLatin1(s.second), ret);
            ASSERT_NE(second, nullptr);
            TFormulData* typedIn = onSecond ? second : host.Data();
            settle(host, second);
            EXPECT_FALSE(host.HasMessage(1, wrong, typedIn)) << "an empty NIP is not a wrong one";
            host.Set(1, u"1234567890"_s, typedIn);
            host.Recalc(1, typedIn);
            EXPECT_TRUE(host.HasMessage(1, wrong, typedIn)) << host.Messages(1, typedIn).join(u'|').toStdString();
            host.FinalCheck(typedIn);
            EXPECT_TRUE(host.HasMessage(1, wrong, typedIn)) << host.Messages(1, typedIn).join(u'|').toStdString();
            host.Set(1, u"1111111111"_s, typedIn);
            host.Recalc(1, typedIn);
            host.FinalCheck(typedIn);
            EXPECT_FALSE(host.HasMessage(1, wrong, typedIn));
        }
    }
}
