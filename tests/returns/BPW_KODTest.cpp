// The general payment slip on its own: amount in words, star padding, the
// grosze box, the payee list and the repeated parts.
#include "PIT37_12Fixture.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORClasses2.h"
#include "platform/SettingsStore.h"
#include "returns/BPW_KOD.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace pit37test;

namespace {

TEST(BPWTexts, AmountInWordsAndGrosze)
{
    // With false, each digit becomes a three-letter code and stars join them: 123.45 gives jed,
    // dwa, trz before zł and czt, pie before gr. With true, the złoty are whole words and the
    // grosze a fraction of 100.
    EXPECT_EQ(BPWAmountText(2, false, 123.45), u"jed*dwa*trz*zł*czt*pie*gr"_s);
    EXPECT_EQ(BPWAmountText(2, true, 123.45), u"sto dwadzieścia trzy  45/100"_s);
    // An amount with a separator loses it and is padded to two decimals: 7.5 becomes 750 and 3.
    // becomes 300. Without one, 7 still becomes 700 but 123 stays 123, its three digits being
    // taken as they are.
    const struct {
        QString given, shown;
    } cases[] = {{u"7.5"_s, u"750"_s}, {u"7"_s, u"700"_s}, {u"123"_s, u"123"_s}, {u"7,25"_s, u"725"_s}, {u"3."_s, u"300"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(BPWGroszeText(c.given), c.shown) << qPrintable(c.given);
}

TEST(BPWPayees, LinesOfThePayeeFile)
{
    // The middle line has two items and no account, so it is dropped and two payees remain. The
    // last line has neither a fourth item nor a line break after it and is still read.
    const QList<TPayee> list = ParsePayeeLines(
        u"\"FUNDACJA A\",\"ul. Polna 1\",\"12345678901234567890123456\",1\r\nniepełna,linia\r\n"
        u"\"B\",\"Adres\",\"11\""_s);
    ASSERT_EQ(list.size(), 2);
    // The first two items, joined by a space, make the name.
    EXPECT_EQ(list[0].Name, u"FUNDACJA A ul. Polna 1"_s);
    EXPECT_EQ(list[0].Account, u"12345678901234567890123456"_s);
    EXPECT_EQ(list[1].Account, u"11"_s);
    // The fourth item "1" preselects.
    EXPECT_TRUE(list[0].Preselected);
    EXPECT_FALSE(list[1].Preselected);
}

// The list is looked for only beside the program, never in the working folder.
TEST(BPWPayees, ReadOnlyFromTheProgramsFolder)
{
    const QString name = PayeeListFileName();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    QTemporaryDir work;
    const QString here = QDir::currentPath();
    // The planted file bears the real list's name, so a lookup by bare file name would find it
    // once the working folder changes.
    QFile planted(work.filePath(QFileInfo(name).fileName()));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("anything");
    planted.close();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Drops a list left by an earlier test, so that the checks below judge this load.
    ResetPayeeList();
    LoadPayeeList();
    // Put back before the checks: a failing ASSERT leaves the test at once, and later tests would
    // then run in a deleted folder.
    QDir::setCurrent(here);
    // Not the planted file: the built-in table, whose first payee is preselected.
    EXPECT_TRUE(PayeeList().Source.isEmpty());
    ASSERT_EQ(PayeeList().Payees.size(), 3);
    EXPECT_EQ(PayeeList().Payees[0].Name, u"Fundacja Dzieło Pomocy, ul. Polna 1, 00-001 Warszawa"_s);
    EXPECT_EQ(PayeeList().PreselectedCount, 1);
    ASSERT_NE(PreselectedPayee(), nullptr);
    EXPECT_EQ(PreselectedPayee()->Account, u"61109010140000071219812874"_s);
    // Its page of addresses is in memory for the windows.
    EXPECT_NE(GetMemFile(u"cele.htm"_s), nullptr);
    EXPECT_NE(GetMemFile(u"cele.css"_s), nullptr);
    ResetPayeeList();
}

// Gives each test a settings store in a temporary folder of its own and a reset payee list, so
// that a parameter such as bpw_tks set in one test does not reach the next.
struct BpwSet : Pit37Set {
    QTemporaryDir root;
    TFormulData* bpw = nullptr;

    void SetUp() override
    {
        Pit37Set::SetUp();
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        ResetPayeeList();
    }
    void TearDown() override
    {
        ResetPayeeList();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // What the form displays, which may differ from the stored text, as with star padding or a
    // copied part; a field with no display text gives its stored one.
    static QString shown(TFormulData* Doc, int N)
    {
        TFormulField* f = field(Doc, N);
        return f && f->HasShownText() ? f->GetShownText() : text(Doc, N);
    }
};

TEST_F(BpwSet, StarsAndWordsOfACashPayment)
{
    ApliParams()->SetParam(u"bpw_zk"_s, 1);
    bpw = open(u"BPW5_1"_s);
    set(bpw, 7, u"12,5"_s);
    check(bpw, 6, 2);
    recalc(bpw);
    // Eight stars follow the four characters typed, twelve in all.
    EXPECT_EQ(shown(bpw, 7), u"12,5********"_s);
    EXPECT_EQ(shown(bpw, 107), u"12,5********"_s) << "the copy shows the first part";
    EXPECT_EQ(text(bpw, 8), u"  jed*dwa*zł*pie*zer*gr"_s);
    set(bpw, 25, u"7.5"_s);
    recalc(bpw);
    EXPECT_EQ(shown(bpw, 25), u"750"_s);
}

// Words longer than the slip's line fill it with whole codes or words; the stub
// carries on with the rest.
TEST_F(BpwSet, LongWordsFillTheSlipsLineAndGoOnInField24)
{
    const struct {
        bool full;
        QString amount;
    } cases[] = {{false, u"1000"_s},    {false, u"1234,56"_s},    {false, u"99999999,99"_s}, {false, u"10"_s},
                 {true, u"123,45"_s},   {true, u"1000"_s},        {true, u"987654,32"_s}};
    for (const auto& c : cases) {
        // 1 selects whole words and 0 the codes, matching the flag given to BPWAmountText below.
        // It is set before the slip is opened.
        ApliParams()->SetParam(u"bpw_tks"_s, c.full ? 1 : 0);
        bpw = open(u"BPW2_1"_s);
        set(bpw, 7, c.amount);
        check(bpw, 6, 2);
        recalc(bpw);
        const QString whole = u"  "_s + BPWAmountText(2, c.full, Currency::parse(c.amount).value().toLongDouble());
        const QString line = text(bpw, 8), rest = text(bpw, 24);
        EXPECT_FALSE(line.trimmed().isEmpty()) << qPrintable(c.amount);
        EXPECT_LE(line.size(), 26) << qPrintable(c.amount);
        EXPECT_TRUE(whole.startsWith(line) && whole.endsWith(rest)) << qPrintable(c.amount);
        EXPECT_TRUE(whole.mid(line.size(), whole.size() - line.size() - rest.size()).remove(u'*').trimmed().isEmpty())
            << qPrintable(c.amount) << ": nothing but separators left out";
        // With its two leading spaces, 10 in codes takes 23 characters and leaves field 24 empty;
        // 1000 takes 31 and runs over.
        EXPECT_EQ(rest.isEmpty(), whole.size() <= 26) << qPrintable(c.amount);
    }
    // The last case above left this at 1, and the texts below are codes.
    ApliParams()->SetParam(u"bpw_tks"_s, 0);
    bpw = open(u"BPW5_1"_s);
    set(bpw, 7, u"1000"_s);
    check(bpw, 6, 2);
    recalc(bpw);
    // The line stops at 24 characters, since another *zer would make 28, over the limit of 26. The
    // star at the break is dropped and zer*gr goes to field 24.
    EXPECT_EQ(text(bpw, 8), u"  jed*zer*zer*zer*zł*zer"_s);
    EXPECT_EQ(text(bpw, 24), u"zer*gr"_s);
    EXPECT_EQ(shown(bpw, 108), u"  jed*zer*zer*zer*zł*zer"_s) << "the copies show the first part's line";
}

// The repeated parts are copies of the first part that cannot be typed into;
// field 114 is a field of its own and 314 shows it.
TEST_F(BpwSet, RepeatedPartsAreReadOnlyCopies)
{
    bpw = open(u"BPW4_1"_s);
    set(bpw, 1, u"Odbiorca"_s);
    set(bpw, 14, u"Jan"_s);
    recalc(bpw);
    EXPECT_TRUE(field(bpw, 101)->ReadOnly());
    EXPECT_TRUE(field(bpw, 305)->ReadOnly());
    EXPECT_FALSE(field(bpw, 114)->ReadOnly());
    EXPECT_EQ(shown(bpw, 201), u"Odbiorca"_s);
    EXPECT_EQ(shown(bpw, 214), u"Jan"_s);
    // Nothing has been typed into 114 yet, so 314 shows the text of 14; once 114 is given Ewa, 314
    // follows it and 14 keeps Jan.
    EXPECT_EQ(shown(bpw, 314), u"Jan"_s);
    set(bpw, 114, u"Ewa"_s);
    recalc(bpw, 114);
    EXPECT_EQ(text(bpw, 14), u"Jan"_s);
    EXPECT_EQ(shown(bpw, 314), u"Ewa"_s);
}

TEST_F(BpwSet, PayeeListCompletesNameAndAccountAndSaysWhereFrom)
{
    const QString account = u"61109010140000071219812874"_s;
    // A payee is built here with the account first, unlike a line of the list file, where the name
    // leads.
    SetPayeeList({{account, u"FUNDACJA POMOCY ul. Polna 1"_s}}, u"/opt/zefo/zefo2007_cele.f3i"_s);
    bpw = open(u"BPW5_1"_s);
    set(bpw, 1, u"fundacja pomocy UL. POLNA 1"_s);
    // The name differs from the list's in letter case only and still finds the account.
    recalc(bpw, 1);
    EXPECT_EQ(text(bpw, 4), account);
    set(bpw, 1, QString());
    set(bpw, 4, account);
    // The lookup also goes the other way: with the name emptied, the account brings it back as the
    // list spells it.
    recalc(bpw, 4);
    EXPECT_EQ(text(bpw, 1), u"FUNDACJA POMOCY ul. Polna 1"_s);
    finalCheck(bpw);
    EXPECT_EQ(messages(bpw, 4),
              QStringList{u"Numer rachunku odbiorcy pochodzi z listy odbiorców: /opt/zefo/zefo2007_cele.f3i"_s});
    // Fields 7, 9 and 23 were left empty, and each gives its own message.
    EXPECT_EQ(messages(bpw, 7), QStringList{u"Brak kwoty wpłaty / przelewu !"_s});
    EXPECT_EQ(messages(bpw, 9), QStringList{u"Brak nazwy zleceniodawcy !"_s});
    EXPECT_EQ(messages(bpw, 23), QStringList{u"Brak daty wpłaty / przelewu !"_s});
}

}   // namespace
