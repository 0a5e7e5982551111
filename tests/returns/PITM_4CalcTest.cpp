// The PIT/M attachment run through the attachment host: alone, and beside a
// return under the PIT-36 alias it hangs on.
#include <gtest/gtest.h>

#include <QDate>


#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "platform/Clock.h"
#include "returns/PITM_4.h"
#include "UAttachmentHost.h"

using namespace Qt::StringLiterals;

namespace {

Currency zl(double V)
{
    return Currency::fromDouble(V);
}

TPolaFormulPITM_4* pitM(const TAttachmentHost& Host, TFormulData* Doc = nullptr)
{
    return dynamic_cast<TPolaFormulPITM_4*>(Host.Manager().CalcOfData(Doc ? Doc : Host.Data()));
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

void fillSources(TAttachmentHost& Host)
{
    Host.Set(7, u"1200"_s);
    Host.Set(9, u"100"_s);
    Host.Set(10, u"5000"_s);
    Host.Set(11, u"1500"_s);
    Host.Set(14, u"300"_s);
    Host.Set(16, u"800"_s);
    Host.Set(20, u"2000"_s);
    Host.Set(21, u"500"_s);
    Host.Set(24, u"50,01"_s);
}

// By hand: row 1: 8 = 7 = 1 200,00; row 2: 5 000 - 1 500 = 3 500 income; row 3:
// no revenue, 800 costs = 800 loss, the zero income left empty; row 4: 2 000 -
// 500 = 1 500. A zero loss beside a revenue is written. Totals: 25 = 1 200 + 5 000 + 2 000 = 8 200; 26 = 1 500 + 800 + 500
// = 2 800; 27 = 1 200 + 3 500 + 1 500 = 6 200; 28 = 100 + 300 + 50,01 = 450,01.
// Halved: 30 = 3 100,00; 31 = 225,005 -> 225,01.
TEST(PitM, SourcesTotalsAndTheParentsHalf)
{
    TAttachmentHost host(u"PITM_4"_s, u"PITM_Z1"_s);
    ASSERT_NE(pitM(host), nullptr) << "the registered module computes the document";
    fillSources(host);
    host.Check(29, 1);
    host.Recalc();
    const struct {
        int field;
        QString value;
    } expected[] = {
        {8, u"1200"_s},   {12, u"3500"_s}, {13, u"0"_s}, {17, QString()},  {18, u"800"_s},
        {22, u"1500"_s},  {23, u"0"_s}, {25, u"8200"_s}, {26, u"2800"_s},  {27, u"6200"_s},
        {28, u"450,01"_s}, {30, u"3100"_s}, {31, u"225,01"_s},
    };
    for (const auto& e : expected) {
        if (e.value.isEmpty())
            EXPECT_EQ(host.Text(e.field), QString()) << e.field;
        else
            EXPECT_EQ(host.Amount(e.field), *Currency::parse(e.value)) << e.field;
    }

    // The second square: the whole totals fall on this parent.
    host.Check(29, 1, false);
    host.Check(29, 2);
    host.Recalc();
    EXPECT_EQ(host.Amount(30), zl(6200));
    EXPECT_EQ(host.Amount(31), zl(450.01));
}

// No revenue and 500 of costs: the loss is written, the zero income left empty.
TEST(PitM, LossWithoutRevenueLeavesTheIncomeEmpty)
{
    TAttachmentHost host(u"PITM_4"_s, u"PITM_Z1"_s);
    host.Set(10, u"0"_s);
    host.Set(11, u"500"_s);
    host.Set(15, u"300"_s);
    host.Set(16, u"300"_s);
    host.Recalc();
    EXPECT_EQ(host.Amount(13), zl(500));
    EXPECT_EQ(host.Text(12), QString());
    EXPECT_EQ(host.Text(17), u"0,00"_s) << "a revenue makes a zero income a written one";
    EXPECT_EQ(host.Text(18), u"0,00"_s) << "and a zero loss too";
}

// Every message of the module, word for word, where the check puts it.
TEST(PitM, MessagesOfTheCheck)
{
    TAttachmentHost host(u"PITM_4"_s, u"PITM_Z1"_s);
    host.Set(1, u"1111111112"_s);
    host.Set(6, u"12345678901"_s);
    host.Set(7, u"1000"_s);
    host.Recalc();
    host.FinalCheck();
    EXPECT_EQ(host.Messages(1), QStringList{u"W poz.1 wpisano błędny numer NIP."_s});
    EXPECT_EQ(host.Messages(2), QStringList{u"Brak roku w poz.2."_s}) << "no return gives the year, and 30 holds 1 000";
    EXPECT_EQ(host.Messages(3), QStringList{u"Nie wypełniono danych podatnika w poz.3."_s});
    EXPECT_EQ(host.Messages(4), QStringList{u"Nie wypełniono danych podatnika w poz.4."_s});
    EXPECT_EQ(host.Messages(5), QStringList{u"W poz.5 nie wpisano daty urodzenia."_s});
    EXPECT_TRUE(host.HasMessage(6, u"Numer PESEL w poz.6 jest nieprawidłowy."_s)) << host.Messages(6).join(u'|').toStdString();
    EXPECT_EQ(host.Messages(29), QStringList{u"Nie zaznaczono kwadratu w poz.29!"_s});

    // A valid NIP and a ticked square silence their checks; an empty year is
    // nothing to say while nothing falls on the parent.
    host.Set(1, u"1111111111"_s);
    host.Set(7, QString());
    host.Recalc();
    host.FinalCheck();
    EXPECT_TRUE(host.Messages(1).isEmpty()) << host.Messages(1).join(u'|').toStdString();
    EXPECT_TRUE(host.Messages(2).isEmpty());
    EXPECT_TRUE(host.Messages(29).isEmpty()) << "no income, no square needed";
}

// The taxpayer's PIT/M takes the year from the PIT-36; the spouse's, without a
// return of the spouse's own, takes it from the taxpayer's and warns when that
// return is filed alone or as a single parent.
TEST(PitM, YearFromTheReturnAndTheSpousesAttachmentOnAJointReturn)
{
    {
        // The taxpayer's return filed alone.
        TAttachmentHost host(u"PITM_4"_s, u"PITM_M_Z1"_s);
        TFormulData* ret = addParent(host, u"PIT36_12"_s);
        host.Check(6, 1, true, ret);
        host.Recalc();
        TPolaFormulPITM_4* C = pitM(host);
        ASSERT_NE(C, nullptr);
        EXPECT_TRUE(C->IsSpouses);
        EXPECT_TRUE(C->HasParent);
        EXPECT_EQ(C->ParentAlias, u"PIT36_12"_s);
        EXPECT_TRUE(C->SpouseOnJointReturn);
        EXPECT_EQ(host.Field(host.Data(), 2)->GetQDate().year(), 2007);
        host.FinalCheck();
        EXPECT_EQ(host.Messages(0).filter(u"PIT/M małżonka"_s),
                  QStringList{u"Załączono PIT/M małżonka a zeznanie wypełnia tylko podatnik, lub źle zaznaczono "
                              u"kwadrat w poz.6 zeznania."_s});
    }

    {
        // A joint return: the spouse's PIT/M belongs there, the return keeps its
        // joint square and nothing is said.
        TAttachmentHost host(u"PITM_4"_s, u"PITM_M_Z1"_s);
        TFormulData* ret = addParent(host, u"PIT36_12"_s);
        host.Check(6, 2, true, ret);
        host.Recalc(0, ret);
        host.Recalc();
        host.FinalCheck();
        EXPECT_TRUE(host.Field(ret, 6, 2)->GetChecked()) << "the joint square sticks";
        EXPECT_FALSE(host.Field(ret, 6, 1)->GetChecked());
        EXPECT_TRUE(pitM(host)->SpouseOnJointReturn);
        EXPECT_TRUE(host.Messages(0).filter(u"PIT/M małżonka"_s).isEmpty()) << host.Messages(0).join(u'|').toStdString();
    }

    // With the spouse's own PIT-36 that one is the parent, and nothing is said.
    TAttachmentHost host(u"PITM_4"_s, u"PITM_M_Z2"_s);
    TFormulData* ret = addParent(host, u"PIT36_12"_s);
    host.Check(6, 1, true, ret);
    addParent(host, u"PIT36_12_M"_s);
    host.FinalCheck();
    EXPECT_EQ(pitM(host)->ParentAlias, u"PIT36_12_M"_s);
    EXPECT_FALSE(pitM(host)->SpouseOnJointReturn);
    EXPECT_TRUE(host.Messages(0).filter(u"PIT/M małżonka"_s).isEmpty());
}

// A third PIT/M of a person is neither side's and has no return.
TEST(PitM, AThirdAttachmentBelongsToNoSide)
{
    TAttachmentHost host(u"PITM_4"_s, u"PITM_Z3"_s);
    addParent(host, u"PIT36_12"_s);
    host.Recalc();
    TPolaFormulPITM_4* C = pitM(host);
    ASSERT_NE(C, nullptr);
    EXPECT_FALSE(C->IsTaxpayers);
    EXPECT_FALSE(C->IsSpouses);
    EXPECT_FALSE(C->HasParent);
    EXPECT_EQ(host.Text(2), QString()) << "no return gives it a year";
}

TEST(PitM, DescriptorAnswers)
{
    TAttachmentHost host(u"PITM_4"_s, u"PITM_Z1"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(calc->Module(), nullptr);
    const auto ask = [&](int Code) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, 0); };
    EXPECT_EQ(ask(1).AsText(), u"PITM_4"_s);
    EXPECT_EQ(ask(201).AsText(), u"PITM_4"_s);
    EXPECT_EQ(ask(2).AsText(), u"PITM"_s);
    EXPECT_EQ(ask(3).AsText(), u"PIT/M(4)(za 2007)"_s);
    EXPECT_EQ(ask(4).AsText(), u"PIT/M(4)(za 2007) Informacja o dochodach małoletnich dzieci, podlegających łącznemu "
                               u"opodatkowaniu z dochodami rodziców w roku podatkowym"_s);
    EXPECT_EQ(ask(13).AsText(), u"Podatek dochodowy - PIT\\Załączniki"_s);
    EXPECT_EQ(ask(14).AsNumber(), -40);
    EXPECT_EQ(ask(28).AsNumber(), 3);
    EXPECT_EQ(ask(53).AsNumber(), 1);
    EXPECT_TRUE(ask(50).IsNil());
    EXPECT_TRUE(ask(202).IsNil());
    EXPECT_EQ(calc->Module()->FlagA, 0);
    host.Set(3, u"NOWAK"_s);
    host.Set(4, u"JAN"_s);
    host.Field(host.Data(), 2)->SetDate(DateTimeSerial::fromDate(QDate(2007, 1, 1)));
    EXPECT_EQ(ask(11).AsText(), u"PIT/M NOWAK JAN"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2007);
}

}   // namespace
