// The payment order to the tax office, alone and attached to its PIT-37.
#include "PIT37_12Fixture.h"
#include "foundation/UApliParams.h"
#include "returns/USPW0_2.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UPITUnitManager.h"
#include "platform/SettingsStore.h"

#include <QPointer>
#include <QTemporaryDir>

using namespace pit37test;

namespace {

// Short form writes each digit as a three-letter code and always two digits after zł, so 5 ends in
// zer*zer*gr. Full form writes the whole part in words and the rest as hundredths padded to two
// digits, so 1000.05 ends in 05/100.
TEST(USPWTexts, AmountInWords)
{
    const struct {
        double value;
        bool full;
        QString text;
    } cases[] = {
        {123.45, false, u"jed*dwa*trz*zł*czt*pię*gr"_s},
        {0, false, u"zer*zł*zer*zer*gr"_s},
        {5, false, u"pię*zł*zer*zer*gr"_s},
        {123.45, true, u"sto dwadzieścia trzy 45/100"_s},
        {1000.05, true, u"jeden tysiąc 05/100"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(USPWAmountText(2, c.full, c.value), c.text) << c.value;
    EXPECT_EQ(USPWAmountText(0, false, 7), u"sie*zł"_s) << "without decimals the text ends in zł";
}

TEST(USPWTexts, SubAccountAndSplits)
{
    // The flag chooses between the seven-digit sub-account and the short form with a dash. Symbols
    // are matched without regard to case or dash, as vat7 shows, and an unknown one such as GLX
    // gives an empty text.
    EXPECT_EQ(TaxSubAccountSuffix(u"PIT-36"_s, true), u"3000000"_s);
    EXPECT_EQ(TaxSubAccountSuffix(u"vat7"_s, false), u"-2"_s);
    EXPECT_EQ(TaxSubAccountSuffix(u"GL"_s, true), u"2000000"_s);
    EXPECT_EQ(TaxSubAccountSuffix(u"GLX"_s, true), QString());
    // A 17-digit office account becomes 26 digits: the IBAN check digits, the account, the sub-account.
    const QString account = u"10101010000012345"_s;
    const QString full = TaxOfficeAccountWithSub(account, u"PIT-36"_s, true);
    ASSERT_EQ(full.size(), 26);
    // 2 check digits + 17 of the account + 7 of the sub-account = 26; mid(2) steps over the check
    // digits.
    EXPECT_EQ(full.mid(2), account + u"3000000"_s);
    EXPECT_EQ(AccountNoStatus(full), 0);
    EXPECT_EQ(TaxOfficeAccountWithSub(account, u"PIT"_s, false), account + u"-3"_s);

    // The CR and the LF each leave a space, and the space already before EF is kept, so both gaps
    // come out two wide.
    EXPECT_EQ(JoinLineBreaks(u"AB\r\nCD\n EF"_s), u"AB  CD  EF"_s);
    const QString longName = u"URZĄD SKARBOWY WARSZAWA ŚRÓDMIEŚCIE PIERWSZY ODDZIAŁ DRUGI"_s;
    // The break falls on a space, which belongs to neither part; putting one space back must
    // rebuild the name without loss.
    EXPECT_EQ(SplitLineNearMiddle(longName, 27, 1) + u" "_s + SplitLineNearMiddle(longName, 27, 2), longName);
    // The name has 58 characters, so the first part may take at most 29 + 10 = 39.
    EXPECT_LE(SplitLineNearMiddle(longName, 27, 1).size(), longName.size() / 2 + 10);
    EXPECT_EQ(SplitLineNearMiddle(u"KRÓTKA"_s, 27, 1), u"KRÓTKA"_s);
}

// Gives each test its own settings folder, so that choices stored by one order cannot steer the
// next test or touch real settings.
struct UspwSet : Pit37Set {
    QTemporaryDir root;
    TFormulData* uspw = nullptr;

    void SetUp() override
    {
        Pit37Set::SetUp();
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        // Parameters still held from before are dropped only after the root has moved, so that
        // later ones belong to the temporary folder.
        FreeApliParams();
    }
    void TearDown() override
    {
        // An order stores its choices in the parameters when it goes: while this
        // test's settings are still in place.
        QList<QPointer<QObject>> children;
        // The children are copied into guarded pointers first: deleting one changes the window's
        // own list and may take another with it, whose pointer then turns null and is deleted
        // harmlessly. The manager is left out.
        for (QObject* c : window.children())
            if (c != manager)
                children << c;
        for (const QPointer<QObject>& c : children)
            delete c.data();
        FreeApliParams();
        // The root goes back last, after the orders and the parameters are gone, so nothing they
        // save lands outside the temporary folder.
        SettingsStore::setRootFolder({});
    }
    // Looked up anew on each call, so it follows uspw when a test opens another order. Null when
    // the document's calculation is not of this type.
    TPolaformulUSPW_2* calc() { return dynamic_cast<TPolaformulUSPW_2*>(manager->CalcOfData(uspw)); }
    static QString shown(TFormulData* Doc, int N)
    {
        TFormulField* f = field(Doc, N);
        // The shown text wins over the stored one; a missing field or one without shown text falls
        // back to what text() gives.
        return f && f->HasShownText() ? f->GetShownText() : text(Doc, N);
    }
};

TEST_F(UspwSet, AttachedToPit37TakesTheReturnsData)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    uspw = attach(u"USP5_2"_s, u"USP5_2"_s, ret);
    set(ret, 1, u"1234563218"_s);
    setDate(ret, 5, 2007, 1, 1);
    set(ret, 7, u"URZĄD SKARBOWY W BOLESŁAWCU"_s);
    set(ret, 9, u"KOWALSKI"_s);
    set(ret, 10, u"JAN"_s);
    set(ret, 16, u"POLNA"_s);
    set(ret, 17, u"5"_s);
    set(ret, 18, u"2"_s);
    set(ret, 19, u"BOLESŁAWIEC"_s);
    set(ret, 20, u"59-700"_s);
    set(ret, 21, u"BOLESŁAWIEC"_s);
    set(ret, 35, u"12000"_s);
    // The return is calculated before the order, which takes its amount from the return's field
    // 114.
    recalc(ret);
    recalc(uspw);
    recalc(uspw);
    ASSERT_NE(calc(), nullptr);
    EXPECT_EQ(calc()->MainAlias, u"PIT37_12"_s);
    EXPECT_EQ(text(uspw, 12), u"PIT-37"_s);
    // The period is made from the return's date: year 2007 gives 07, and R stands for a whole
    // year.
    EXPECT_EQ(text(uspw, 11), u"07R"_s);
    EXPECT_EQ(amount(uspw, 5), amount(ret, 114));
    EXPECT_EQ(text(uspw, 1), u"URZĄD SKARBOWY W BOLESŁAWCU"_s);
    // One line built from surname, first name, postal code, town, street, house and flat, the last
    // two joined by a slash.
    EXPECT_EQ(text(uspw, 7), u"KOWALSKI JAN 59-700 BOLESŁAWIEC POLNA 5/2"_s);
    EXPECT_EQ(text(uspw, 9), u"1234563218"_s);
    EXPECT_EQ(text(uspw, 10), u"N"_s);
}

// A minus typed over the amount the slip takes from its return is not taken: the amount in
// words stays the return's, and the amount keeps what was typed and says why.
TEST_F(UspwSet, AMinusTypedOverTheReturnsAmountLeavesItsWords)
{
    TFormulData* ret = open(u"PIT37_12"_s);
    uspw = attach(u"USP5_2"_s, u"USP5_2"_s, ret);
    set(ret, 35, u"12000"_s);
    recalc(ret);
    // Box 2 of field 4 chooses the cash order, whose amount is written out in fields 6 and 26.
    check(uspw, 4, 2);
    recalc(uspw, 4);
    recalc(uspw);
    const Currency due = amount(ret, 114);
    // Without an amount due, a typed minus would have nothing to replace and the checks below
    // would prove little.
    ASSERT_GT(due, Currency());
    // The bar keeps the two fields apart, so the comparison also notices a word that moves from
    // the line to the stub.
    const QString words = text(uspw, 6) + u'|' + text(uspw, 26);
    const QString whole = USPWAmountText(2, calc()->FullWords, due.toLongDouble());
    // The 26 passed here is the number of characters the line holds, and 1 and 2 choose the line
    // and the stub.
    ASSERT_EQ(words, AmountWordsPart(whole, 26, 1) + u'|' + AmountWordsPart(whole, 26, 2));

    TFormulField* typedOver = field(uspw, 5);
    typedOver->SetValue(u"-100"_s);
    typedOver->SetFormula(u"-100"_s);
    recalc(uspw, 5);
    recalc(uspw);
    EXPECT_EQ(amount(uspw, 5), Currency::fromInteger(-100));
    // Amount and words now differ on purpose: field 5 keeps the typed -100 while the words still
    // state the return's amount.
    EXPECT_EQ(text(uspw, 6) + u'|' + text(uspw, 26), words);
    finalCheck(uspw);
    EXPECT_TRUE(messages(uspw, 5).contains(u"Kwota nie może być ujemna."_s)) << messages(uspw, 5).join(u'|').toStdString();
}

// The boxes W/P are the bank's to cross: ticking one chooses the way of paying
// (kept in field 900) and leaves the box clear, so the check before printing has
// nothing to say; only a box that stays crossed (from a file) is warned about.
TEST_F(UspwSet, WPBoxChoosesTheModeAndIsNotReportedEveryTime)
{
    uspw = open(u"USP1_2"_s);
    set(uspw, 5, u"123,45"_s);
    recalc(uspw);
    finalCheck(uspw);
    EXPECT_TRUE(messages(uspw, 4).isEmpty()) << messages(uspw, 4).join(u'|').toStdString();

    check(uspw, 4, 2);
    // Recalculating with field 4 named is what takes up the tick: the mode goes into field 900 and
    // the box is cleared.
    recalc(uspw, 4);
    recalc(uspw);
    EXPECT_EQ(calc()->Mode, 2);
    EXPECT_EQ(text(uspw, 900), u"2"_s);
    EXPECT_FALSE(field(uspw, 4, 2)->GetChecked());
    EXPECT_EQ(text(uspw, 6), u"jed*dwa*trz*zł*czt*pię*gr"_s);
    finalCheck(uspw);
    EXPECT_TRUE(messages(uspw, 4).isEmpty()) << messages(uspw, 4).join(u'|').toStdString();
    EXPECT_EQ(calc()->Mode, 2) << "the mode stays after the box is cleared";

    // No recalculation of field 4 follows here, so the tick is not turned into a mode and is still
    // there when the final check runs.
    check(uspw, 4, 1);   // crossed in a file, never typed
    finalCheck(uspw);
    EXPECT_EQ(messages(uspw, 4), QStringList{u"Kwardatów W/P nie należy skreślać. Pola skreśla bank."_s});
}

// Position 13 holds up to 21 characters; 22 and more go to position 33.
TEST_F(UspwSet, Field13KeepsTwentyOneCharacters)
{
    uspw = open(u"USP1_2"_s);
    const struct {
        QString typed;
        QString in13, in33;
    } cases[] = {
        {u"abcdefghijklmnopqrstu"_s, u"ABCDEFGHIJKLMNOPQRSTU"_s, QString()},
        {u"abcdefghijklmnopqrst"_s, u"ABCDEFGHIJKLMNOPQRST"_s, QString()},
        {u"abcdefghijklmnopqrstuv"_s, QString(), u"ABCDEFGHIJKLMNOPQRSTUV"_s},
    };
    // All cases go through one document, so each entry also has to replace what the one before
    // left in 13 and 33. The typed texts are 21, 20 and 22 letters long and come back in upper
    // case.
    for (const auto& c : cases) {
        set(uspw, 13, c.typed);
        recalc(uspw, 13);
        EXPECT_EQ(shown(uspw, 13), c.in13) << c.typed.size();
        EXPECT_EQ(shown(uspw, 33), c.in33) << c.typed.size();
        EXPECT_EQ(shown(uspw, 113), c.in13) << "the copy shows what the first part shows";
    }
}

TEST_F(UspwSet, PeriodAndAccountChecks)
{
    uspw = open(u"USP1_2"_s);
    // A period is a two-digit year, a type letter and the digits that type needs: none after R, a
    // two-digit month after M, day and month after J. So 3102 is refused as 31 February, while
    // 2902 passes for year 07.
    const struct {
        QString period;
        QString message;
    } cases[] = {
        {u"0"_s, u"W poz.11 należy wpisać rok w formacie dwucyfrowym."_s},
        {u"07"_s, u"W poz.11 nie wpisano typu okresu."_s},
        {u"07R"_s, QString()},
        {u"07R1"_s, u"W poz.11 dla roku \"R\" nie wpisuje się dodatkowych cyfr."_s},
        {u"07K05"_s, u"W poz.11 wpisano zły numer kwartału."_s},
        {u"07M1"_s, u"Numer miesiąca należy wpisać jako dwucyfrowy."_s},
        {u"07J3102"_s, u"W poz. 11 wpisano zły numer dnia."_s},
        {u"07J2902"_s, QString()},
        {u"07X"_s, u"W poz.11 wpisano zły znak typu okresu. Dopuszczalne znaki to: R-rok, P-półrocze, K-kwartał, "
                   u"M-miesiąc, D-dekada, J-dzień."_s},
    };
    for (const auto& c : cases) {
        set(uspw, 11, c.period);
        finalCheck(uspw);
        // The whole list is compared, so a period yields exactly the one message or none, never a
        // second one beside it.
        EXPECT_EQ(messages(uspw, 11), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << qPrintable(c.period);
    }
    // A 17-digit account with the symbol PIT-36 becomes the 26-digit account of the sub-account.
    set(uspw, 12, u"PIT-36"_s);
    set(uspw, 3, u"10101010000012345"_s);
    // The symbol in field 12 has to be there first, because it decides which sub-account is added:
    // PIT-36 gives 3000000.
    recalc(uspw, 3);
    EXPECT_EQ(text(uspw, 3).size(), 26);
    EXPECT_TRUE(text(uspw, 3).endsWith(u"101010100000123453000000"_s));
    set(uspw, 12, u"VAT-7"_s);
    // Field 3 is not recalculated after the symbol changes, so it still ends in the sub-account
    // for PIT-36, which does not fit VAT-7.
    finalCheck(uspw);
    EXPECT_TRUE(hasMessage(uspw, 3, u"Błędne subkonto konta urzędu skarbowego wobec symbolu wpłaty w poz.12."_s))
        << messages(uspw, 3).join(u'|').toStdString();
}

// Code 201 keeps the layouts' own spelling, and the short layout has none; codes 10
// and 12 are the year and month of the order's date.
TEST_F(UspwSet, DescriptorNamesAndDateParts)
{
    const struct {
        QString unit;
        QString second;   // null: nil
    } cases[] = {
        {u"USP1_2"_s, u"Usp1_2"_s},
        {u"USP4_2"_s, u"Usp4_2"_s},
        {u"USP5_2"_s, QString()},
    };
    for (const auto& c : cases) {
        const TRPITUnitManager* unit = PITUnitManager()->FindUnit(c.unit);
        ASSERT_NE(unit, nullptr) << qPrintable(c.unit);
        // Asked without a calculation, so this answer has to come from the layout alone and must
        // not need an open order.
        const TDescriptorAnswer second = unit->DescriptorProc(201, nullptr, 0);
        if (c.second.isNull())
            EXPECT_TRUE(second.IsNil()) << qPrintable(c.unit);
        else
            EXPECT_EQ(second.AsText(), c.second);
        // A layout that answers nil for code 201 goes by its unit name as its second name.
        EXPECT_EQ(unit->Name2, c.second.isNull() ? c.unit : c.second);
    }

    uspw = open(u"USP1_2"_s);
    const TRPITUnitManager* unit = PITUnitManager()->FindUnit(u"USP1_2"_s);
    EXPECT_FALSE(unit->DescriptorProc(12, calc(), 0).IsNil());
    // A missing date is answered with the number 0, not with nil, so a caller has to test for 0.
    EXPECT_EQ(unit->DescriptorProc(12, calc(), 0).AsNumber(), 0) << "no date yet";
    setDate(uspw, 14, 2008, 3, 31);
    EXPECT_EQ(unit->DescriptorProc(10, calc(), 0).AsNumber(), 2008);
    EXPECT_EQ(unit->DescriptorProc(12, calc(), 0).AsNumber(), 3);
}

// The host as a field procedure sees it: the order's window (or none) and the order.
struct UspwHost {
    QObject* window = nullptr;
    TPITFormulCalc* calc = nullptr;
    QStringList asked;
    THostQueryHandler handler()
    {
        // The handler keeps a pointer to this host, so the host must outlive it. Every query is
        // noted before it is answered, and one that is not known here leaves Answer untouched.
        return [this](int, const QString& Query, THostAnswer& Answer) {
            asked << Query;
            if (Query == u"GFWH"_s || Query == u"WH"_s)
                Answer = THostAnswer::Window(window);
            else if (Query == u"GPF"_s)
                Answer = THostAnswer::Calc(calc);
        };
    }
};

TEST_F(UspwSet, FieldProceduresArePublishedByEveryLayoutAndNamedByNoField)
{
    for (const QString& name : {u"USP1_2"_s, u"USP4_2"_s, u"USP5_2"_s}) {
        const TRPITUnitManager* unit = PITUnitManager()->FindUnit(name);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(FindFieldProc(unit, u"Pytanie1USPW_2"_s)) << qPrintable(name);
        EXPECT_TRUE(FindFieldProc(unit, u"Pytanie2USPW_2"_s)) << qPrintable(name);
    }
    uspw = open(u"USP5_2"_s);
    // The procedures can be found by name, yet the amount and its words do not offer them by
    // themselves.
    for (int n : {5, 6, 26})
        EXPECT_FALSE(calc()->GetFieldProc(QString::number(n), QString())) << n;

    // The first only asks the host.
    UspwHost host{&window, calc(), {}};
    const TFormulFieldProc first = FindFieldProc(PITUnitManager()->FindUnit(u"USP5_2"_s), u"Pytanie1USPW_2"_s);
    first(&HostQuery, nullptr, 6, host.handler(), 0);
    // The order of the queries is checked too: first the window, then the calculation.
    EXPECT_EQ(host.asked, (QStringList{u"WH"_s, u"GPF"_s}));
    first(nullptr, nullptr, 6, host.handler(), 0);
    EXPECT_EQ(host.asked.size(), 2) << "without a host call nothing is asked";
    EXPECT_TRUE(answers->asked().empty());
}

// A cash order's words fill the order's own line with whole codes or words; the stub
// (26) carries on with what the line does not hold.
TEST_F(UspwSet, CashWordsFillTheOrdersLineAndGoOnInTheStub)
{
    const struct {
        bool full;
        QString amount, line, rest;
    } cases[] = {
        {false, u"1000"_s, u"jed*zer*zer*zer*zł*zer*zer"_s, u"gr"_s},
        {false, u"1234,56"_s, u"jed*dwa*trz*czt*zł*pię*sze"_s, u"gr"_s},
        {false, u"99999,99"_s, u"dzi*dzi*dzi*dzi*dzi*zł*dzi"_s, u"dzi*gr"_s},
        {false, u"12,5"_s, u"jed*dwa*zł*pię*zer*gr"_s, QString()},
        {true, u"123,45"_s, u"sto dwadzieścia trzy"_s, u"45/100"_s},
        {true, u"1000"_s, u"jeden tysiąc 00/100"_s, QString()},
        {true, u"2500"_s, u"dwa tysiące pięćset 00/100"_s, QString()},
        {true, u"3780,10"_s, u"trzy tysiące siedemset"_s, u"osiemdziesiąt 10/100"_s},
    };
    for (const auto& c : cases) {
        // A new order for each case, with the kind of words set outright in field 901, since an
        // order stores its choices and a later one could start from them.
        uspw = open(u"USP1_2"_s);
        set(uspw, 901, c.full ? u"1"_s : u"0"_s);
        set(uspw, 5, c.amount);
        check(uspw, 4, 2);
        recalc(uspw, 4);
        recalc(uspw);
        EXPECT_EQ(text(uspw, 6), c.line) << qPrintable(c.amount);
        EXPECT_EQ(text(uspw, 26), c.rest) << qPrintable(c.amount);
        EXPECT_EQ(shown(uspw, 106), c.line) << qPrintable(c.amount) << ": the copies show the first part's line";
    }
}

TEST_F(UspwSet, FullWordsQuestionSetsTheWordsAndRecalculates)
{
    uspw = open(u"USP1_2"_s);
    set(uspw, 5, u"123,45"_s);
    check(uspw, 4, 2);
    recalc(uspw, 4);
    recalc(uspw);
    ASSERT_EQ(text(uspw, 6), u"jed*dwa*trz*zł*czt*pię*gr"_s);

    const TFormulFieldProc ask = FindFieldProc(PITUnitManager()->FindUnit(u"USP1_2"_s), u"Pytanie2USPW_2"_s);
    UspwHost host{nullptr, calc(), {}};
    ask(&HostQuery, nullptr, 6, host.handler(), 0);
    EXPECT_TRUE(answers->asked().empty()) << "without a window nothing is asked";
    EXPECT_FALSE(calc()->FullWords);

    host.window = &window;
    // The answer has to be queued before the procedure runs, because it puts its question during
    // the call.
    answers->enqueue(Questions::Button::Yes);
    ask(&HostQuery, nullptr, 6, host.handler(), 0);
    ASSERT_EQ(answers->asked().size(), 1u);
    const Questions::Question& q = answers->asked()[0].question;
    EXPECT_EQ(q.text, u"Czy zastosować \"pełną\" kwotę słownie?"_s);
    EXPECT_EQ(q.caption, u"UWAGA !"_s);
    EXPECT_EQ(q.buttons, Questions::Button::Yes | Questions::Button::No);
    // The default button is the current state: No while the short codes are in use, Yes once full
    // words are set, so Enter changes nothing.
    EXPECT_EQ(q.defaultButton, Questions::Button::No);
    EXPECT_EQ(q.kind, Questions::Kind::Question);
    EXPECT_TRUE(calc()->FullWords);
    EXPECT_EQ(text(uspw, 901), u"1"_s);
    // 27 characters: the words that the line does not hold go on in the stub.
    EXPECT_EQ(text(uspw, 6), u"sto dwadzieścia trzy"_s) << "recalculated at once";
    // The full text has 27 characters, one more than the line holds, so 45/100 moves on whole.
    EXPECT_EQ(text(uspw, 26), u"45/100"_s);
    // The choice of words and the mode are stored in the parameters at once, without waiting for
    // the order to be closed.
    EXPECT_EQ(ApliParams()->GetParam(u"uspw_tks"_s).toInt(), 1);
    EXPECT_EQ(ApliParams()->GetParam(u"uspw_pw"_s).toInt(), 2);

    answers->enqueue(Questions::Button::No);
    ask(&HostQuery, nullptr, 6, host.handler(), 0);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[1].question.defaultButton, Questions::Button::Yes) << "full words already set";
    EXPECT_FALSE(calc()->FullWords);
    EXPECT_EQ(text(uspw, 901), u"0"_s);
    EXPECT_EQ(text(uspw, 6), u"jed*dwa*trz*zł*czt*pię*gr"_s);
    // The short codes fit the line again, so what the full words left in the stub must be cleared.
    EXPECT_EQ(text(uspw, 26), QString());
    EXPECT_EQ(ApliParams()->GetParam(u"uspw_tks"_s).toInt(), 0);
}

}   // namespace
