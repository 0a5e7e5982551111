/*
 * Reads the numbered pieces of a built-in text, turns its tab-separated lines into choice tables
 * and lookup hashes, and hands these out to the form code. The loader runs once per directory and
 * leaves its result in a shared future; lookups and table getters go through Tables(), which
 * starts the loader if needed and blocks until the result is there. The tables are not changed
 * after that, so references and row pointers into them hold as long as the directory lives. The
 * free functions at the end work on one program-wide directory.
 */
#include "formengine/UUrzedySkarbowe.h"

#include <QBuffer>

#include <array>
#include <system_error>

#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kFieldCount = 8;
constexpr qsizetype kLastFieldMax = 255;

TTabWyboruItem titleEntry(const QString& title)
{
    TTabWyboruItem item;
    item.Description = title;
    item.Kind = TabWyboruKindTitle;
    return item;
}

TTabWyboruItem entry(const QString& code, const QString& description)
{
    TTabWyboruItem item;
    item.Code = code;
    item.Description = description;
    return item;
}

// Name, postal code, town and street joined by blanks. A part the directory
// leaves empty is left out rather than leaving a run of blanks behind, which
// would not survive a field that trims its text.
QString officeText(const TTaxOfficeRec& rec)
{
    QStringList parts;
    for (const QString* part : {&rec.nazwa, &rec.kod_poczt, &rec.miasto, &rec.ulica})
        if (!part->isEmpty())
            parts += *part;
    return parts.join(u' ');
}

void index(QHash<QString, QString>& Table, const QString& Key, const QString& Value)
{
    // QHash::insert would replace the value of a key already there, so the contains test is what
    // keeps the first office of a shared account. Leaving out empty keys is why an empty account
    // finds nothing.
    if (!Key.isEmpty() && !Table.contains(Key))
        Table.insert(Key, Value);
}

TTaxOfficeDirectory& programDirectory()
{
    // Made by whichever thread asks first, hence a function-local static rather
    // than the auto-free list, which belongs to the main thread. Freed after
    // main returns, once its loader has finished.
    static TTaxOfficeDirectory directory([](std::stop_token Stop) {
        QStringList lines;
        LoadNumberedResources(lines, u"USADR_"_s, Stop);
        return lines;
    });
    return directory;
}
}

TTaxOfficeRec SplitTaxOfficeLine(const QString& Line)
{
    std::array<QString, kFieldCount> fields;
    QString rest = Line;
    int tabs = 0;
    for (qsizetype tab = rest.indexOf(u'\t'); tab >= 0; tab = rest.indexOf(u'\t')) {
        if (++tabs == kFieldCount) {
            fields[kFieldCount - 1] = rest.left(kLastFieldMax);
            break;
        }
        fields[tabs - 1] = rest.left(tab);
        rest.remove(0, tab + 1);
    }
    // A line with seven tabs has no tab after its last field, so the remaining text is put there.
    // A shorter line gets its tail there too: "a", "b" and "c" parted by two tabs give nazwa "a",
    // ulica "b" and zakres "c". With a single tab the tail is dropped.
    if (tabs >= 2 && fields[kFieldCount - 1].isEmpty())
        fields[kFieldCount - 1] = rest;
    // Filled by position: the order must stay that of the members of TTaxOfficeRec. They are all
    // strings, so a swap would still compile.
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]};
}

void LoadNumberedResources(QStringList& List, const QString& Prefix, std::stop_token Stop)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The first number without a resource ends the loop, so a gap in the numbering hides the
    // pieces after it.
    for (int n = 1; !Stop.stop_requested() && LoadResourceToStream(Prefix + QString::number(n), buffer); ++n) {
    }
    if (bytes.isEmpty())
        return;
    QString text = Codec1250::toUnicode(bytes);
    // The pairs go first; replacing single carriage returns before them would turn each pair into
    // two line ends with an empty line between.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    List += lines;
}

TTaxOfficeTables BuildTaxOfficeTables(const QStringList& Lines)
{
    TTaxOfficeTables t;
    // The titles go in before any line is read, so even an empty list gives tables of one row.
    // Execute relies on this after a failure.
    t.Offices.push_back(titleEntry(u"Urzędy skarbowe"_s));
    t.Heads.push_back(titleEntry(u"Naczelnicy urzędów skarbowych"_s));
    t.AccountsToOffices.push_back(titleEntry(u"Konta urzędów skarbowych"_s));
    t.AccountsToHeads.push_back(titleEntry(u"Konta urzędów skarbowych"_s));
    for (qsizetype i = 1; i < Lines.size(); ++i) {
        const TTaxOfficeRec rec = SplitTaxOfficeLine(Lines[i]);
        if (rec.nazwa.isEmpty())
            continue;
        const QString office = officeText(rec);
        t.Offices.push_back(entry(office, office));
        // An office without an account still gets its row here; only the hash keyed by account
        // leaves it out.
        t.AccountsToOffices.push_back(entry(rec.rach_doch, office));
        index(t.OfficeOfAccount, rec.rach_doch, office);
        index(t.AccountOfOffice, office.toCaseFolded(), rec.rach_doch);
        if (!rec.zakres.isEmpty()) {
            t.Heads.push_back(entry(rec.zakres, rec.zakres));
            t.AccountsToHeads.push_back(entry(rec.rach_doch, rec.zakres));
            index(t.HeadOfAccount, rec.rach_doch, rec.zakres);
            index(t.AccountOfHead, rec.zakres.toCaseFolded(), rec.rach_doch);
        }
    }
    return t;
}

// A source of this kind does not see the token: Stop waits until it has run to its end, and
// Execute then still reports the interruption in Error.
TTaxOfficeDirectory::TTaxOfficeDirectory(TLineSource Source)
    : m_source([source = std::move(Source)](std::stop_token) { return source ? source() : QStringList(); })
{
}

TTaxOfficeDirectory::TTaxOfficeDirectory(TStoppableLineSource Source)
    : m_source(std::move(Source))
{
}

void TTaxOfficeDirectory::Stop()
{
    // The request stays set. When Start has not run yet there is nothing to wait for, and a later
    // Start finds the request and gives tables with Error set.
    m_stop.request_stop();
    if (m_loaded.valid())
        m_loaded.wait();
}

TTaxOfficeDirectory::~TTaxOfficeDirectory()
{
    // The loader works through this object's members, so they must outlive it. No stop is
    // requested here: the loading runs to its end.
    if (m_loaded.valid())
        m_loaded.wait();
}

TTaxOfficeTables TTaxOfficeDirectory::Execute()
{
    QString reason;
    try {
        TTaxOfficeTables tables = BuildTaxOfficeTables(m_source ? m_source(m_stop.get_token()) : QStringList());
        if (m_stop.stop_requested())
            tables.Error = u"Wczytywanie wykazu urzędów skarbowych zostało przerwane."_s;
        return tables;
    } catch (const EQORError& e) {
        reason = e.text();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    TTaxOfficeTables empty = BuildTaxOfficeTables({});
    empty.Error = u"Nie udało się wczytać wykazu urzędów skarbowych: "_s + reason;
    return empty;
}

void TTaxOfficeDirectory::Start()
{
    // Callers that arrive together wait here until one of them has set m_loaded, so Tables can
    // read it straight after Start.
    std::call_once(m_started, [this] {
        try {
            m_loaded = std::async(std::launch::async, [this] { return Execute(); }).share();
        } catch (const std::system_error&) {
            // No thread to be had: load here instead.
            std::promise<TTaxOfficeTables> done;
            done.set_value(Execute());
            m_loaded = done.get_future().share();
        }
    });
}

const TTaxOfficeTables& TTaxOfficeDirectory::Tables()
{
    Start();
    return m_loaded.get();
}

QString TTaxOfficeDirectory::TaxOfficeByAccount(const QString& Account)
{
    return Tables().OfficeOfAccount.value(Account);
}

QString TTaxOfficeDirectory::TaxOfficeHeadByAccount(const QString& Account)
{
    return Tables().HeadOfAccount.value(Account);
}

QString TTaxOfficeDirectory::AccountByTaxOffice(const QString& OfficeText)
{
    return Tables().AccountOfOffice.value(OfficeText.toCaseFolded());
}

QString TTaxOfficeDirectory::AccountByTaxOfficeHead(const QString& Addressee)
{
    return Tables().AccountOfHead.value(Addressee.toCaseFolded());
}

TTaxOfficeLoading::~TTaxOfficeLoading()
{
    StopTaxOfficeTables();
}

TTaxOfficeLoading StartTaxOfficeTables()
{
    programDirectory().Start();
    // The guard cannot be copied and is built directly in the caller's object. Dropped at once, it
    // would stop the loader just started.
    return {};
}

void StopTaxOfficeTables()
{
    programDirectory().Stop();
}

void EnsureTaxOfficeTables()
{
    programDirectory().Tables();
}

QString TaxOfficeLoadError()
{
    return programDirectory().Tables().Error;
}

const TTabWyboruDyn& GetTaxOfficesTable()
{
    return programDirectory().Tables().Offices;
}

const TTabWyboruItem* TaxOfficesTableInt()
{
    return GetTaxOfficesTable().data();
}

const TTabWyboruDyn& GetTaxOfficeHeadsTable()
{
    return programDirectory().Tables().Heads;
}

const TTabWyboruItem* TaxOfficeHeadsTableInt()
{
    return GetTaxOfficeHeadsTable().data();
}

const TTabWyboruDyn& GetTaxOfficeAccountsTable()
{
    return programDirectory().Tables().AccountsToOffices;
}

const TTabWyboruItem* TaxOfficeAccountsTableInt()
{
    return GetTaxOfficeAccountsTable().data();
}

int GetTaxOfficesCount()
{
    return int(GetTaxOfficesTable().size());
}

int GetTaxOfficeHeadsCount()
{
    return int(GetTaxOfficeHeadsTable().size());
}

int GetTaxOfficeAccountsCount()
{
    return int(GetTaxOfficeAccountsTable().size());
}

QString TaxOfficeByAccount(const QString& Account)
{
    return programDirectory().TaxOfficeByAccount(Account);
}

QString TaxOfficeHeadByAccount(const QString& Account)
{
    return programDirectory().TaxOfficeHeadByAccount(Account);
}

QString AccountByTaxOffice(const QString& OfficeText)
{
    return programDirectory().AccountByTaxOffice(OfficeText);
}

QString AccountByTaxOfficeHead(const QString& Addressee)
{
    return programDirectory().AccountByTaxOfficeHead(Addressee);
}
