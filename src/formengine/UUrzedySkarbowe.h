#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <mutex>
#include <stop_token>

#include "formengine/UTabWyboru.h"

// The directory of tax offices: the built-in text "USADR_1", "USADR_2", ...
// turned into choice tables of offices, their heads and their accounts. It is
// loaded once per run on a thread of its own; every reader waits for it.

// One office line: eight fields separated by tabs.
struct TTaxOfficeRec {
    QString nazwa;         // office name
    QString ulica;         // street and number
    QString kod_poczt;     // postal code
    QString miasto;        // town
    QString nazwa_banku;   // bank of the account (not used)
    QString rach_doch;     // account for income-tax payments
    QString rach_fin_jb;   // account of the office itself (not used)
    QString zakres;        // addressee: the office's head
};

TTaxOfficeRec SplitTaxOfficeLine(const QString& Line);
// Appends the lines of the resources Prefix + 1, Prefix + 2, ... up to the
// first missing one; their bytes are joined before the text is split, so a
// piece may end inside a line. A stop requested through Stop ends the reading between pieces.
void LoadNumberedResources(QStringList& List, const QString& Prefix, std::stop_token Stop = {});

struct TTaxOfficeTables {
    // Each table starts with its title entry.
    TTabWyboruDyn Offices;             // office text: code and description
    TTabWyboruDyn Heads;               // addressee: code and description
    TTabWyboruDyn AccountsToOffices;   // account -> office text
    TTabWyboruDyn AccountsToHeads;     // account -> addressee
    QString Error;                     // why loading failed; empty when it did not
    // The two account tables looked up either way, each return checking its office: the
    // first entry wins, as in the tables; names are matched case folded.
    QHash<QString, QString> OfficeOfAccount, HeadOfAccount, AccountOfOffice, AccountOfHead;
};

// The tables of the directory lines (the first line, the header, is skipped).
TTaxOfficeTables BuildTaxOfficeTables(const QStringList& Lines);

// One directory and its loader. The loader runs once, on its own thread from
// Start or, when nothing started it, from the first reader; readers block until
// it is done. A loader that fails leaves tables holding only their titles and
// the reason in Error. Stop asks a running loader to end early and waits for it; the
// destructor waits for a loader still running.
class TTaxOfficeDirectory {
public:
    using TLineSource = std::function<QStringList()>;
    // A source that looks at the token ends early when a stop is requested.
    using TStoppableLineSource = std::function<QStringList(std::stop_token)>;

    explicit TTaxOfficeDirectory(TLineSource Source);
    explicit TTaxOfficeDirectory(TStoppableLineSource Source);
    ~TTaxOfficeDirectory();
    TTaxOfficeDirectory(const TTaxOfficeDirectory&) = delete;
    TTaxOfficeDirectory& operator=(const TTaxOfficeDirectory&) = delete;

    void Start();
    // A loader stopped before its end leaves tables with what it had read and the reason in Error.
    void Stop();
    // Waits for the loader (starting it when needed); the tables never change after.
    const TTaxOfficeTables& Tables();

    QString TaxOfficeByAccount(const QString& Account);
    QString TaxOfficeHeadByAccount(const QString& Account);
    QString AccountByTaxOffice(const QString& OfficeText);
    QString AccountByTaxOfficeHead(const QString& Addressee);

private:
    TTaxOfficeTables Execute();

    TStoppableLineSource m_source;
    std::stop_source m_stop;
    std::once_flag m_started;
    std::shared_future<TTaxOfficeTables> m_loaded;
};

// Stops and waits for the program's loader when it goes: the loader reads the program's
// resources, which the exit handlers take down, so it must end before they run.
class TTaxOfficeLoading {
public:
    TTaxOfficeLoading() = default;
    ~TTaxOfficeLoading();
    TTaxOfficeLoading(const TTaxOfficeLoading&) = delete;
    TTaxOfficeLoading& operator=(const TTaxOfficeLoading&) = delete;
};

// The program's directory, loaded from the built-in resources. main starts it
// early so that it is ready when a form asks, and keeps what this returns until it
// returns itself; readers start it when nothing did (and wait for it then).
[[nodiscard]] TTaxOfficeLoading StartTaxOfficeTables();
void StopTaxOfficeTables();
void EnsureTaxOfficeTables();
// Why the directory could not be loaded, for the caller to show; empty when it was.
QString TaxOfficeLoadError();

const TTabWyboruDyn& GetTaxOfficesTable();
const TTabWyboruItem* TaxOfficesTableInt();
const TTabWyboruDyn& GetTaxOfficeHeadsTable();
const TTabWyboruItem* TaxOfficeHeadsTableInt();
const TTabWyboruDyn& GetTaxOfficeAccountsTable();
const TTabWyboruItem* TaxOfficeAccountsTableInt();
// Entries of each table, title included.
int GetTaxOfficesCount();
int GetTaxOfficeHeadsCount();
int GetTaxOfficeAccountsCount();

// First match. Accounts compare exactly, office texts and addressees ignoring
// letter case; an empty account finds nothing.
QString TaxOfficeByAccount(const QString& Account);
QString TaxOfficeHeadByAccount(const QString& Account);
QString AccountByTaxOffice(const QString& OfficeText);
QString AccountByTaxOfficeHead(const QString& Addressee);
