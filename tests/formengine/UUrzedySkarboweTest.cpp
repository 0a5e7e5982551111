/*
 * Checks the directory of tax offices: splitting its tab-separated lines, building four selection
 * tables from them and looking up offices, heads and accounts. Most tests give TTaxOfficeDirectory
 * a loader of their own, while others use the program's resources through the free functions. A
 * loader runs apart from its callers, and Tables makes them wait until it has ended. The threaded
 * tests hold the loader at a gate or a stop token to fix the order of events, so a broken wait
 * shows as a wrong value or a hang.
 */
#include <condition_variable>
#include <stop_token>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "formengine/UUrzedySkarbowe.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// The description the tables build from an office line: name, postcode, town, then street, which
// is not the order of the columns.
const QString kBoleslawiec = u"Urząd Skarbowy 59-700 Bolesławiec ul. Garncarska 10"_s;
const QString kAccount1 = u"12101000000000222300000000"_s;
const QString kAccount2 = u"34101000000000222300000000"_s;

// Fixture accounts, not real ones: the directory we ship has none.
const QStringList kLines = {
    u"nazwa\tulica\tkod_poczt\tmiasto\tnazwa_banku\trach_doch\trach_fin_jb\tzakres"_s,
    u"Województwo dolnośląskie"_s,
    u"Urząd Skarbowy\tul. Garncarska 10\t59-700\tBolesławiec\tNBP\t"_s + kAccount1
        + u"\t\tNaczelnik Urzędu Skarbowego w Bolesławcu"_s,
    u""_s,
    u"Pierwszy Urząd Skarbowy we Wrocławiu\t\t\t\t\t"_s + kAccount2 + u"\t\t"_s,
    u"\tul. Bez Nazwy 1\t00-001\tNigdzie\t\t56101000000000222300000000\t\tNaczelnik nikogo"_s,
    u"Urząd Skarbowy w Lubinie\t\t\t\t\t\t\tNaczelnik Urzędu Skarbowego w Lubinie"_s,
    u"Drugi Urząd Skarbowy w Łodzi\t\t\t\t\t"_s + kAccount1 + u"\t\tNaczelnik Drugiego Urzędu Skarbowego w Łodzi"_s,
};

// Keeps the title entry at index 0, so expected lists must begin with it.
QStringList descriptions(const TTabWyboruDyn& table)
{
    QStringList out;
    for (const TTabWyboruItem& item : table)
        out += item.Description;
    return out;
}

TEST(TaxOffices, SplittingAnOfficeLine)
{
    struct Case { QString line; std::array<QString, 8> fields; };
    const QString longTail = QString(300, u'z');
    // Seven tabs fill the eight fields one to one. With two tabs the remainder goes to the last
    // field, with one tab only the name is kept, and a line without tabs, such as a voivodeship
    // heading, fills nothing. The last field holds at most 255 characters: in the long case one
    // tab and 254 of the 300 letters.
    const Case cases[] = {
        {u"a\tb\tc\td\te\tf\tg\th"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}},
        // An eighth tab: the last field is the rest of the line, tabs and all.
        {u"a\tb\tc\td\te\tf\tg\th\ti"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h\ti"_s}},
        {u"1\t2\t3\t4\t5\t6\t7\t\t"_s + longTail, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s,
                                                    (u"\t"_s + longTail).left(255)}},
        {u"a\tb\tc"_s, {u"a"_s, u"b"_s, {}, {}, {}, {}, {}, u"c"_s}},
        {u"a\tb"_s, {u"a"_s, {}, {}, {}, {}, {}, {}, {}}},
        {u"Województwo opolskie"_s, {}},
    };
    for (const Case& c : cases) {
        const TTaxOfficeRec r = SplitTaxOfficeLine(c.line);
        // Listed in column order, because the arrays are compared by position.
        const std::array<QString, 8> got{r.nazwa, r.ulica, r.kod_poczt, r.miasto,
                                         r.nazwa_banku, r.rach_doch, r.rach_fin_jb, r.zakres};
        EXPECT_EQ(got, c.fields) << c.line.left(40).toStdString();
    }
}

TEST(TaxOffices, TablesAndLookups)
{
    TTaxOfficeDirectory dir([] { return kLines; });
    const TTaxOfficeTables& t = dir.Tables();
    EXPECT_TRUE(t.Error.isEmpty());
    const QString wroclaw = u"Pierwszy Urząd Skarbowy we Wrocławiu"_s;
    const QString lubin = u"Urząd Skarbowy w Lubinie"_s;
    const QString lodz = u"Drugi Urząd Skarbowy w Łodzi"_s;
    // Of the eight fixture lines four become offices. The column header, the voivodeship heading,
    // the blank line and the line without an office name are left out.
    EXPECT_EQ(descriptions(t.Offices), QStringList({u"Urzędy skarbowe"_s, kBoleslawiec, wroclaw, lubin, lodz}));
    // Wrocław names no head, so this table is one entry shorter than the offices.
    EXPECT_EQ(descriptions(t.Heads),
              QStringList({u"Naczelnicy urzędów skarbowych"_s, u"Naczelnik Urzędu Skarbowego w Bolesławcu"_s,
                           u"Naczelnik Urzędu Skarbowego w Lubinie"_s,
                           u"Naczelnik Drugiego Urzędu Skarbowego w Łodzi"_s}));
    EXPECT_EQ(descriptions(t.AccountsToOffices), QStringList({u"Konta urzędów skarbowych"_s, kBoleslawiec, wroclaw, lubin, lodz}));
    EXPECT_EQ(t.AccountsToHeads.size(), t.Heads.size());
    for (const TTabWyboruDyn* table : {&t.Offices, &t.Heads, &t.AccountsToOffices, &t.AccountsToHeads}) {
        EXPECT_EQ(table->front().Kind, TabWyboruKindTitle);
        EXPECT_TRUE(table->front().Code.isEmpty());
    }
    // In the office table the code repeats the description; in the account tables it is the
    // account number. Index 0 is the title, so offices start at 1.
    EXPECT_EQ(t.Offices[1].Code, kBoleslawiec);
    EXPECT_EQ(t.AccountsToOffices[2].Code, kAccount2);

    // The first of two offices with one account wins.
    EXPECT_EQ(dir.TaxOfficeByAccount(kAccount1), kBoleslawiec);
    EXPECT_EQ(dir.TaxOfficeHeadByAccount(kAccount1), u"Naczelnik Urzędu Skarbowego w Bolesławcu"_s);
    EXPECT_EQ(dir.TaxOfficeByAccount(kAccount2), wroclaw);
    EXPECT_EQ(dir.TaxOfficeHeadByAccount(kAccount2), QString());   // that office names no head
    // Lubin has no account: an empty one must not find it.
    EXPECT_EQ(dir.TaxOfficeByAccount(QString()), QString());
    EXPECT_EQ(dir.TaxOfficeHeadByAccount(QString()), QString());
    EXPECT_EQ(dir.TaxOfficeByAccount(u"99"_s), QString());
    // The account must match exactly; a leading space is not trimmed.
    EXPECT_EQ(dir.TaxOfficeByAccount(u" "_s + kAccount2), QString());

    // Lookups by text ignore case, Polish letters included.
    EXPECT_EQ(dir.AccountByTaxOffice(u"PIERWSZY URZĄD SKARBOWY WE WROCŁAWIU"_s), kAccount2);
    EXPECT_EQ(dir.AccountByTaxOffice(kBoleslawiec.toLower()), kAccount1);
    EXPECT_EQ(dir.AccountByTaxOfficeHead(u"naczelnik drugiego urzędu skarbowego w łodzi"_s), kAccount1);
    EXPECT_EQ(dir.AccountByTaxOffice(u"Urząd Skarbowy w Nigdzie"_s), QString());
    // This head stands on the line without an office name; the whole line is dropped, so its
    // account cannot be reached through the head either.
    EXPECT_EQ(dir.AccountByTaxOfficeHead(u"Naczelnik nikogo"_s), QString());
}

TEST(TaxOffices, ProgramDirectoryFromResources)
{
    // Held in a named variable so that it lives through all the queries below instead of ending
    // with this statement.
    const TTaxOfficeLoading loading = StartTaxOfficeTables();
    // Asked first, because a failed load also leaves tables that hold just their titles.
    EXPECT_TRUE(TaxOfficeLoadError().isEmpty());
    // An ASSERT, since the code below indexes entry 1 and skips the first one.
    ASSERT_EQ(GetTaxOfficesCount(), 401);   // the title and every office we ship
    EXPECT_EQ(GetTaxOfficeHeadsCount(), 401);
    EXPECT_EQ(GetTaxOfficeAccountsCount(), 401);
    const TTabWyboruDyn& offices = GetTaxOfficesTable();
    // The pointer variants must point into the same tables, not at copies.
    EXPECT_EQ(TaxOfficesTableInt(), offices.data());
    EXPECT_EQ(TaxOfficeHeadsTableInt(), GetTaxOfficeHeadsTable().data());
    EXPECT_EQ(TaxOfficeAccountsTableInt(), GetTaxOfficeAccountsTable().data());
    EXPECT_EQ(offices[1].Code, kBoleslawiec);
    EXPECT_EQ(GetTaxOfficeHeadsTable()[1].Code, u"Naczelnik Urzędu Skarbowego w Bolesławcu"_s);
    // The title is skipped: its plural wording does not contain the phrase looked for.
    for (const TTabWyboruItem& office : std::span(offices).subspan(1))
        EXPECT_TRUE(office.Description.contains(u"Urząd Skarbowy"_s)) << office.Description.toStdString();
    const QStringList heads = descriptions(GetTaxOfficeHeadsTable());
    for (const char16_t* head : {u"Naczelnik Pierwszego Urzędu Skarbowego we Wrocławiu",
                                 u"Naczelnik Urzędu Skarbowego Warszawa-Bielany",
                                 u"Naczelnik Kujawsko-Pomorskiego Urzędu Skarbowego w Bydgoszczy"})
        EXPECT_TRUE(heads.contains(QString::fromUtf16(head))) << QString::fromUtf16(head).toStdString();
    // No accounts are shipped, so none is found and an empty one finds nothing.
    EXPECT_EQ(TaxOfficeByAccount(QString()), QString());
    EXPECT_EQ(AccountByTaxOffice(kBoleslawiec.toUpper()), QString());
}

// The pieces are cut by size; joined, they must give whole lines again.
TEST(TaxOffices, ResourcePiecesJoinIntoWholeLines)
{
    QStringList lines;
    LoadNumberedResources(lines, u"USADR_"_s);
    // One column header, 16 voivodeship headings and 400 offices.
    ASSERT_EQ(lines.size(), 1 + 16 + 400);
    // Eight columns mean seven tabs, in the column header too; a line broken between two pieces
    // would have fewer.
    for (const QString& line : std::as_const(lines))
        EXPECT_TRUE(line.count(u'\t') == 7 || line.startsWith(u"Województwo "_s)) << line.toStdString();

    // A prefix without resources is no error, and what the list already held stays.
    QStringList none{u"keep"_s};
    LoadNumberedResources(none, u"BRAK_"_s);
    EXPECT_EQ(none, QStringList{u"keep"_s});
    // A loader that returns nothing gives title-only tables without an error, unlike one that
    // throws.
    TTaxOfficeDirectory empty([] { return QStringList(); });
    EXPECT_EQ(empty.Tables().Offices.size(), 1u);
    EXPECT_TRUE(empty.Tables().Error.isEmpty());
}

TEST(TaxOffices, ReadersOnSeveralThreadsWaitForTheLoader)
{
    // Keeps the loader from finishing until every reader has announced itself.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> loaded{false};
    // Nobody calls Start: the first reader does.
    TTaxOfficeDirectory dir([&] {
        opened.wait();
        // Set before the lines are returned, so a reader let through too early would still see
        // false.
        loaded = true;
        return kLines;
    });
    constexpr int kReaders = 8;
    std::latch asking(kReaders);
    std::vector<size_t> offices(kReaders);
    std::vector<QString> accounts(kReaders);
    // Not vector<bool>: that packs its elements into shared words, and writes by several threads
    // to neighbouring elements would race.
    std::vector<char> sawLoaded(kReaders);
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        // The index is captured by value because the loop goes on changing it; each thread writes
        // only to its own slot.
        readers.emplace_back([&, i] {
            asking.count_down();
            offices[i] = dir.Tables().Offices.size();
            sawLoaded[i] = loaded;
            accounts[i] = dir.TaxOfficeByAccount(kAccount2);
        });
    }
    // The gate opens only after all readers have counted down. Without set_value the loader would
    // wait forever, and so would the joins.
    asking.wait();
    gate.set_value();
    for (auto& r : readers)
        r.join();
    for (int i = 0; i < kReaders; ++i) {
        // The title and the four offices.
        EXPECT_EQ(offices[i], 5u);
        EXPECT_TRUE(sawLoaded[i]);
        EXPECT_EQ(accounts[i], u"Pierwszy Urząd Skarbowy we Wrocławiu"_s);
    }
}

TEST(TaxOffices, FailingLoaderLeavesAnEmptyDirectory)
{
    // The exception must not escape the loader; its message ends up in Error after a fixed
    // introduction.
    TTaxOfficeDirectory dir([]() -> QStringList { throw EQORError(u"Brak danych."_s); });
    dir.Start();
    std::vector<std::thread> readers;
    // Counts the readers that found just the titles in all four tables; atomic, as they add to it
    // at once.
    std::atomic<int> emptyTables{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            const TTaxOfficeTables& t = dir.Tables();
            if (t.Offices.size() == 1 && t.Heads.size() == 1 && t.AccountsToOffices.size() == 1
                && t.AccountsToHeads.size() == 1)
                ++emptyTables;
        });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(emptyTables, 4);
    EXPECT_EQ(dir.Tables().Error, u"Nie udało się wczytać wykazu urzędów skarbowych: Brak danych."_s);
    EXPECT_EQ(dir.Tables().Offices.front().Description, u"Urzędy skarbowe"_s);
    // After a failed load, lookups answer with an empty string and do not throw.
    EXPECT_EQ(dir.AccountByTaxOffice(kBoleslawiec), QString());
}

TEST(TaxOffices, DirectoryOutlivesItsLoader)
{
    // The gate, the flag and the thread are declared outside the block, so they outlive the
    // directory whose loader uses them.
    std::promise<void> gate;
    std::atomic<bool> finished{false};
    std::thread opener;
    {
        // Takes no stop token, so a stop request cannot cut it short: only the gate lets it end.
        TTaxOfficeDirectory dir([&finished, opened = gate.get_future().share()] {
            opened.wait();
            finished = true;
            return kLines;
        });
        dir.Start();
        // Started last, so the directory's destructor may well run while the loader is still
        // waiting.
        opener = std::thread([&] { gate.set_value(); });
    }
    EXPECT_TRUE(finished);   // the directory waited for its loader before it went
    opener.join();
}

// The loader reads the program's resources, which go at exit: asked to stop, it ends
// early and Stop returns only once it has ended.
TEST(TaxOffices, AStopEndsTheLoaderAndWaitsForIt)
{
    std::atomic<bool> ended{false};
    TTaxOfficeDirectory dir([&ended](std::stop_token Stop) {
        std::mutex m;
        std::condition_variable_any stopped;
        std::unique_lock lock(m);
        // The predicate is never true, so only a stop request ends the wait. It needs
        // condition_variable_any, as std::condition_variable has no wait that takes a stop token.
        stopped.wait(lock, Stop, [] { return false; });
        ended = true;
        // Just the column header and a voivodeship heading, so no office comes from it.
        return kLines.mid(0, 2);
    });
    dir.Start();
    dir.Stop();
    EXPECT_TRUE(ended);
    EXPECT_LT(dir.Tables().Offices.size(), 5u);   // what it had read, not the whole list
    // A stop is reported as an error of its own, although this loader returned normally.
    EXPECT_EQ(dir.Tables().Error, u"Wczytywanie wykazu urzędów skarbowych zostało przerwane."_s);

    // The program's pieces are not read on once a stop is asked for.
    std::stop_source stop;
    // Requested before the call, so not even the first piece may be added.
    stop.request_stop();
    QStringList lines;
    LoadNumberedResources(lines, u"USADR_"_s, stop.get_token());
    EXPECT_TRUE(lines.isEmpty());
}
}
