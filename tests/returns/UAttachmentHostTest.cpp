/*
 * Runs the PIT/O through the attachment host, mostly without any return, and checks its amounts,
 * messages, numbering, descriptor answers and entry order. A typical test opens the form, sets
 * inputs by field number, runs a pass, then a final check, and compares what the form holds with
 * figures worked out beforehand. Tests whose outcome depends on the day fix the clock before
 * opening the host.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "platform/Clock.h"
#include "returns/PITO_15.h"
#include "UAttachmentHost.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

namespace {

Currency zl(double V)
{
    return Currency::fromDouble(V);
}

// Holds the clock at noon of the given day for one scope; the destructor hands it a null date-time
// again. Declared ahead of the host, it is destroyed after it, so the host lives wholly within the
// fixed day.
struct FixedClock {
    explicit FixedClock(QDate Day) { Clock::setFixed(QDateTime(Day, QTime(12, 0))); }
    ~FixedClock() { Clock::setFixed(QDateTime()); }
};

// Null when the document has no calculation object or one of another class, hence the ASSERT
// before it is dereferenced.
TPolaFormulPITO_15* pitO(const TAttachmentHost& Host, TFormulData* Doc = nullptr)
{
    return dynamic_cast<TPolaFormulPITO_15*>(Host.Manager().CalcOfData(Doc ? Doc : Host.Data()));
}

// A PIT/O opened on its own: no return, no number; it still computes its parts.
TEST(AttachmentHost, PitORunsWithoutItsReturn)
{
    FixedClock day(QDate(2008, 3, 1));
    TAttachmentHost host(u"PITO_15"_s);
    ASSERT_NE(host.Data(), nullptr);
    ASSERT_NE(pitO(host), nullptr) << "the registered module computes the document";
    // The 900 typed here is cut to 760 in 21. With the donation of 300 from 251, carried through
    // 51 and 213 into 13, the total 28 is 760 + 300 = 1 060; the child relief claimed in 235 adds
    // nothing.
    host.Set(221, u"900"_s);
    host.Set(42, u"FUNDACJA POMOCY"_s);
    host.Set(251, u"300"_s);
    host.Set(34, u"1"_s);
    host.Set(235, u"1000"_s);
    host.Recalc();
    EXPECT_EQ(pitO(host)->AttNo, 0);
    EXPECT_FALSE(pitO(host)->HasParent);
    EXPECT_EQ(host.Amount(21), zl(760));
    EXPECT_EQ(host.Amount(51), zl(300));
    EXPECT_EQ(host.Amount(213), zl(300));
    EXPECT_EQ(host.Amount(13), zl(300)) << "without a return there is no income to cap the donation at";
    EXPECT_EQ(host.Amount(35), Currency()) << "without a return there is no tax for the child relief";
    EXPECT_EQ(host.Amount(28), zl(1060));
    EXPECT_EQ(host.Text(4), QString()) << "no number without a return";
    // Nobody typed the year: the pass filled it with 1 January 2007, as the fixed day lies in
    // 2008.
    EXPECT_EQ(host.Field(host.Data(), 3)->GetQDate(), QDate(2007, 1, 1));

    host.FinalCheck();
    EXPECT_TRUE(host.HasMessage(21, u"Skorygowano kwotę wydatków poniesionych z tytułu użytkowania sieci Internet "
                                    u"podatnika do 760 zł."_s))
        << host.Messages(21).join(u'|').toStdString();
    EXPECT_TRUE(host.HasMessage(4, u"Nie podano numeru załącznika w poz.4."_s));
    EXPECT_TRUE(host.HasMessage(1, u"Nie wpisano NIP podatnika w poz.1."_s));
    EXPECT_TRUE(host.HasMessage(5, u"Nie wypełniono danych podatnika w poz.5."_s));
    EXPECT_TRUE(host.Messages(13).isEmpty()) << host.Messages(13).join(u'|').toStdString();
}

// After 2008 an empty year is no longer taken for 2007, and the check asks for it.
TEST(AttachmentHost, AnEmptyYearIsAskedForLater)
{
    FixedClock day(QDate(2009, 5, 4));
    TAttachmentHost host(u"PITO_15"_s);
    host.Recalc();
    EXPECT_EQ(host.Text(3), QString());
    host.FinalCheck();
    EXPECT_TRUE(host.HasMessage(3, u"Brak roku w poz.3."_s));
}

// A numbered PIT/O without its return takes its number from its alias and asks
// for no first attachment, which only a return's set can hold.
TEST(AttachmentHost, ANumberedAttachmentWithoutItsReturn)
{
    // The 3 comes from the end of the alias, and the template keeps the rest with %n in its place.
    // Position 4 still stays empty, so AttNo and the printed number are separate things.
    TAttachmentHost host(u"PITO_15"_s, u"PITO_Z3"_s);
    host.Set(17, u"500"_s);
    host.Recalc();
    ASSERT_NE(pitO(host), nullptr);
    EXPECT_EQ(pitO(host)->AttNo, 3);
    EXPECT_EQ(pitO(host)->AttCount, 1);
    EXPECT_TRUE(pitO(host)->IsTaxpayerAtt);
    EXPECT_EQ(pitO(host)->AttTemplate, u"PITO_Z%n"_s);
    EXPECT_FALSE(pitO(host)->HasParent);
    EXPECT_EQ(host.Text(4), QString());
    EXPECT_EQ(host.Amount(28), Currency::fromInteger(500));
    host.FinalCheck();
    EXPECT_FALSE(host.HasMessage(4, u"W zestawie brak pierwszego PIT/O."_s));
}

// The itemised rehabilitation amounts behind positions 17 and 18 keep their grosze
// when the program writes them (a rounding unit of 100 made 150,55 into 200).
TEST(AttachmentHost, ItemisedRehabilitationAmountsKeepTheirGrosze)
{
    TAttachmentHost host(u"PITO_15"_s);
    for (int n : {840, 853, 855, 860, 875}) {
        TFormulField* f = TAttachmentHost::Field(host.Data(), n);
        ASSERT_NE(f, nullptr) << n;
        // SetAmount writes the value directly, not as typed text. 150,55 shows up a rounding to
        // whole zloty (151) as well as one to tens of grosze.
        f->SetAmount(zl(150.55));
        EXPECT_EQ(f->GetAmount(), zl(150.55)) << n;
        EXPECT_TRUE(f->Hidden()) << n;
    }
}

// What the PIT/O module answers through its descriptor.
TEST(AttachmentModule, PitODescriptorAnswers)
{
    TAttachmentHost host(u"PITO_15"_s, u"PITO_Z1"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(calc->Module(), nullptr);
    // One procedure answers every question by its code, which has to fit in a byte; Arg carries a
    // field number where the code needs one, as 27 does below. The caller picks the reading of the
    // answer: text, number or nil.
    const auto ask = [&](int Code, int Arg = 0) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, Arg); };
    // The document is filed as PITO_Z1, yet codes 1 and 201 answer PITO_15: the symbol of the
    // definition, not the alias.
    const struct {
        int code;
        QString text;
    } texts[] = {
        {0, u"01"_s},
        {1, u"PITO_15"_s},
        {201, u"PITO_15"_s},
        {2, u"PITO"_s},
        {3, u"PIT/O(15)(za 2007)"_s},
        {4, u"PIT/O(15)(za 2007) Informacja o odliczeniach od dochodu (przychodu) i od podatku w roku podatkowym"_s},
        {9, u"01. US - Urząd skarbowy"_s},
        {13, u"Podatek dochodowy - PIT\\Załączniki"_s},
    };
    for (const auto& t : texts)
        EXPECT_EQ(ask(t.code).AsText(), t.text) << t.code;
    EXPECT_EQ(ask(14).AsNumber(), -150);
    EXPECT_EQ(ask(28).AsNumber(), 3);
    EXPECT_TRUE(ask(202).IsNil());
    EXPECT_TRUE(ask(27, 17).IsNil()) << "a field without a procedure";
    EXPECT_EQ(calc->Module()->FlagA, 1);

    host.Set(4, u"1"_s);
    host.Set(5, u"KOWALSKI"_s);
    host.Set(6, u"JAN"_s);
    host.Set(9, u"Kowalska"_s);
    host.Set(10, u"ANNA"_s);
    // The year is stored as a date serial, and code 10 gives back just its year. Code 11 builds
    // its caption from positions 4, 5, 6, 9 and 10 as they stand, with no pass in between.
    host.Field(host.Data(), 3)->SetDate(DateTimeSerial::fromDate(QDate(2007, 1, 1)));
    EXPECT_EQ(ask(11).AsText(), u"PIT/O nr 1, KOWALSKI JAN Kowalska ANNA"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2007);
    // The surnames are compared without regard to case: "Kowalski" equals "KOWALSKI" and is left
    // out, while "Kowalska" above was kept.
    host.Set(9, u"Kowalski"_s);
    EXPECT_EQ(ask(11).AsText(), u"PIT/O nr 1, KOWALSKI JAN ANNA"_s) << "one surname when both are the same";
}

// The entry order without excluded fields keeps the rest in order and ends in zeros.
TEST(AttachmentModule, TabOrderLeavesOutTheExcludedFields)
{
    // With nothing excluded the list comes back unchanged, without zeros. Leaving out 2 and 14
    // keeps four numbers and adds three zeros, so the result has seven entries, one more than the
    // input.
    const std::vector<std::uint16_t> list{1, 2, 9, 13, 14, 42};
    EXPECT_EQ(FilterTabOrder(list, TSwitchSet()), list);
    TSwitchSet excluded;
    excluded.set(2);
    excluded.set(14);
    EXPECT_EQ(FilterTabOrder(list, excluded), (std::vector<std::uint16_t>{1, 9, 13, 42, 0, 0, 0}));
}

// A later PIT/O is entered only in its part D: the entry order keeps the numbers
// and the donees.
TEST(AttachmentModule, LaterPitOKeepsPartDInItsEntryOrder)
{
    TAttachmentHost host(u"PITO_15"_s, u"PITO_Z2"_s);
    host.Set(4, u"2"_s);
    // Position 4 is passed as the changed field, so the pass runs as if the attachment number had
    // just been typed.
    host.Recalc(4);
    QStringList order;
    for (const TTabsQueueItem& item : host.Data()->TabsQueue())
        if (item.Symbol.toInt() > 0 && item.Symbol.toInt() < 100)
            order << item.Symbol;
    for (const QString& n : {u"1"_s, u"2"_s, u"4"_s, u"42"_s, u"63"_s})
        EXPECT_TRUE(order.contains(n)) << qPrintable(n);
    for (const QString& n : {u"3"_s, u"5"_s, u"13"_s, u"17"_s, u"35"_s, u"41"_s})
        EXPECT_FALSE(order.contains(n)) << qPrintable(n);
}

}   // namespace

namespace {

// While a later PIT/O is typed into, parts A to C show empty.
TEST(AttachmentHost, LaterPitOShowsPartsAToCEmptyWhileTyping)
{
    TAttachmentHost host(u"PITO_15"_s, u"PITO_Z2"_s);
    host.Set(4, u"2"_s);
    host.Set(17, u"500"_s);
    host.Set(42, u"FUNDACJA"_s);
    TCustomFormulCalc* calc = host.Manager().CalcOfData(host.Data());
    ASSERT_NE(calc, nullptr);
    host.Manager().BeginRecalc();
    // Calculate is called directly because the host's Recalc passes true, false as the last two
    // arguments, and this case needs false, true. The sender is field 17, the one being typed
    // into.
    calc->Calculate(TCalcSender(TAttachmentHost::Field(host.Data(), 17)), false, false, false, true);
    host.Manager().EndRecalc();
    TFormulField* f17 = TAttachmentHost::Field(host.Data(), 17);
    TFormulField* f42 = TAttachmentHost::Field(host.Data(), 42);
    // The shown text is kept apart from the value: field 17 must have one and it must be empty,
    // although 500 was set. Field 42 passes either with no shown text or with one that is not
    // empty.
    EXPECT_TRUE(f17->HasShownText() && f17->GetShownText().isEmpty()) << qPrintable(f17->GetShownText());
    EXPECT_FALSE(f42->HasShownText() && f42->GetShownText().isEmpty()) << "part D is this attachment's own";
}

}   // namespace
