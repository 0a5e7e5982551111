#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <mutex>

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
// piece may end inside a line.
void LoadNumberedResources(QStringList& List, const QString& Prefix);

struct TTaxOfficeTables {
    // Each table starts with its title entry.
    TTabWyboruDyn Offices;             // office text: code and description
    TTabWyboruDyn Heads;               // addressee: code and description
    TTabWyboruDyn AccountsToOffices;   // account -> office text
    TTabWyboruDyn AccountsToHeads;     // account -> addressee
    QString Error;                     // why loading failed; empty when it did not
};

// The tables of the directory lines (the first line, the header, is skipped).
TTaxOfficeTables BuildTaxOfficeTables(const QStringList& Lines);

// One directory and its loader. The loader runs once, on its own thread from
// Start or, when nothing started it, from the first reader; readers block until
// it is done. A loader that fails leaves tables holding only their titles and
// the reason in Error. The destructor waits for a loader still running.
class TTaxOfficeDirectory {
public:
    using TLineSource = std::function<QStringList()>;

    explicit TTaxOfficeDirectory(TLineSource Source);
    ~TTaxOfficeDirectory();
    TTaxOfficeDirectory(const TTaxOfficeDirectory&) = delete;
    TTaxOfficeDirectory& operator=(const TTaxOfficeDirectory&) = delete;

    void Start();
    // Waits for the loader (starting it when needed); the tables never change after.
    const TTaxOfficeTables& Tables();

    QString TaxOfficeByAccount(const QString& Account);
    QString TaxOfficeHeadByAccount(const QString& Account);
    QString AccountByTaxOffice(const QString& OfficeText);
    QString AccountByTaxOfficeHead(const QString& Addressee);

private:
    TTaxOfficeTables Execute();

    TLineSource m_source;
    std::once_flag m_started;
    std::shared_future<TTaxOfficeTables> m_loaded;
};

// The program's directory, loaded from the built-in resources. main starts it
// early so that it is ready when a form asks; readers start it when nothing did.
void StartTaxOfficeTables();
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
