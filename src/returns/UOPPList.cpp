/*
 * Loads the list of organisations, filters it, renders it as HTML pages and keeps a program-wide
 * index between KRS and name. A TSpisOPP takes its lines from a container beside the program or,
 * failing that, from the built-in one; SetFilter narrows them to what CurrentList returns, and
 * indexes and page counts refer to that narrowed list. The random KRS and the featured
 * organisation do not shorten it: IsShown applies them while rows are drawn. The index comes from
 * a fresh list or a filler, and a generation counter tells when a change of the extra KRS list has
 * made it stale.
 */
#include "UOPPList.h"

#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

// While true, IsShown passes just the lines whose KRS equals FeaturedOPPKRS exactly, and BuildPage
// leaves out the pager.
bool FeaturedOPPOnly = false;
QString FeaturedOPPKRS;

namespace {

QStringList& extraList()
{
    static QStringList list;
    return list;
}
// Raised on each change of the extra list. EnsureOPPIndex compares it with the value stored at the
// last build.
int extraGeneration = 0;

QString& programFileOverride()
{
    static QString name;
    return name;
}

struct TOPPIndexState {
    QStringList lines;
    bool built = false;
    // The counter starts at 0 and goes up, so -1 matches no state of the extra list.
    int generation = -1;
};
TOPPIndexState& indexState()
{
    static TOPPIndexState state;
    return state;
}

// Every record of an F3I container, keyed by its upper-case name. A damaged
// container gives an empty map, as if it were not there; one that would take more than
// its load may is refused (ELoadDamaged naming it).
QHash<QString, QByteArray> readContainer(TF3IFile& file)
{
    QHash<QString, QByteArray> records;
    try {
        while (!file.Eof()) {
            QByteArray data;
            const QString name = file.ReadRecord(data);
            // One bad record discards those already read, so callers get a whole container or
            // nothing. When a name occurs twice, the later record replaces the earlier.
            if (file.LastError() != 0)
                return {};
            records.insert(name.toUpper(), data);
        }
    } catch (const ELoadDamaged&) {
        // Passed on ahead of the general catch below, so that LoadModule can show the user its
        // text instead of taking the container for an absent one.
        throw;
    } catch (const EQORError&) {
        return {};
    }
    return records;
}

const QHash<QString, QByteArray>& builtIn()
{
    // Read once per run, on first use. A failed read is kept too, as an empty map, and is not
    // tried again.
    static const QHash<QString, QByteArray> records = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!LoadResourceToStream(u"SPISOPP.F3I"_s, buffer))
            return QHash<QString, QByteArray>();
        try {
            auto file = TF3IFile::CreateFromStream(buffer.data());
            file->SetNoWrite(true);
            return readContainer(*file);
        } catch (const EQORError&) {
            return QHash<QString, QByteArray>();
        }
    }();
    return records;
}

// The list's lines, each decoded from its own bytes. Load pays first for all the list
// holds at once: each line's characters and its upper-case copy, each a list item and a
// string of its own.
QStringList listLines(const QByteArray& bytes, TLoadBudget& Load)
{
    // Charged before the lines are made, so an oversized list is refused before it takes memory.
    // Each byte costs 4: a 2-byte QChar and the same again for the copy SetFilter makes. Lines are
    // breaks + 1, as the last one needs no break: 9 breaks give 10 lines, charged as 20.
    Load.Charge(LoadCost::CappedProduct(2 * qint64(sizeof(QChar)), bytes.size(), 1)
                + LoadCost::CappedProduct(F3IRecordBreaks(bytes) + 1, 2 * LoadCost::TransferLine, 1));
    return F3IRecordLines(bytes);
}

QString fieldOf(const QString& line, int field)
{
    return SplitOPPLine(line).value(field);
}

QString esc(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

const QStringList& ExtraOPPKRSList() { return extraList(); }

void SetExtraOPPKRSList(const QStringList& list)
{
    // Setting an equal list leaves the counter alone and so spares a rebuild of the index.
    if (extraList() == list)
        return;
    extraList() = list;
    ++extraGeneration;
}

void AddExtraOPPKRS(const QString& krs)
{
    extraList().append(krs);
    ++extraGeneration;
}

void ClearExtraOPPKRSList() { SetExtraOPPKRSList({}); }

QString OPPProgramFileName()
{
    if (!programFileOverride().isEmpty())
        return programFileOverride();
    // Without an application object there is no path; the empty name makes TSpisOPP go straight to
    // the built-in list.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// Takes effect for lists constructed afterwards, as the name is read in the TSpisOPP constructor.
void SetOPPProgramFileName(const QString& fileName) { programFileOverride() = fileName; }

QStringList SplitOPPLine(const QString& line)
{
    TStringList fields;
    fields.SetCommaText(line);
    QStringList result;
    // Padding to 16 entries lets callers write f[opfNIP] without a range check, even for a short
    // or empty line. Fields after the sixteenth are dropped.
    for (int i = 0; i < OPPFieldCount; ++i)
        result << (i < fields.Count() ? fields.Strings(i) : QString());
    return result;
}

QString OPPWebAddress(const QString& field)
{
    static const QRegularExpression scheme(u"^https?:"_s, QRegularExpression::CaseInsensitiveOption);
    return scheme.match(field).hasMatch() ? field : u"http://"_s + field;
}

// --- TSpisOPP ---------------------------------------------------------------

TSpisOPP::TSpisOPP()
{
    const QFileInfo program(OPPProgramFileName());
    if (!program.fileName().isEmpty()) {
        // Only the last suffix is cut: for "dir/prog.exe" the names tried are "dir/progOPPEx.f3i"
        // and then "dir/progOPP.f3i". The second is opened only when the first gives no list.
        const QString stem = program.absolutePath() + u'/' + program.completeBaseName();
        if (!LoadModule(stem + u"OPPEx.f3i"_s))
            LoadModule(stem + u"OPP.f3i"_s);
    }
    if (!FFromModule) {
        FAllLines = F3IRecordLines(builtIn().value(u"LISTA_OPP"_s));
    }
    // Needed even with no search text: it removes the hidden organisations. Before it runs,
    // CurrentList would return all lines, hidden ones included.
    SetFilter(QString());
}

// A container without its list is passed over, so that the built-in list
// still gives the user something to choose from.
bool TSpisOPP::LoadModule(const QString& fileName)
{
    // A container is optional, so a missing file is passed over without a message.
    if (!QFileInfo(fileName).isFile())
        return false;
    QHash<QString, QByteArray> records;
    QStringList lines;
    try {
        // The records and the list's lines are held together, paid from one load of the file.
        TLoadBudget load(fileName, QFileInfo(fileName).size());
        TF3IFile file(fileName, load);
        file.SetNoWrite(true);
        records = readContainer(file);
        const auto list = records.constFind(u"LISTA_OPP"_s);
        if (list == records.constEnd())
            return false;
        lines = listLines(*list, load);
    } catch (const ELoadDamaged& e) {
        Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
        return false;
    } catch (const EQORError&) {
        return false;
    }
    // The members change only now, after everything has succeeded. A failure above leaves the
    // object untouched, ready for the next file or the built-in list.
    FAllLines = std::move(lines);
    FModule = std::move(records);
    FFromModule = true;
    FModuleFile = fileName;
    return true;
}

QByteArray TSpisOPP::Resource(const QString& Name) const
{
    const QString key = Name.toUpper();
    const auto own = FModule.constFind(key);
    // A record that is present but empty counts as found, so a container can blank out a built-in
    // one.
    if (own != FModule.constEnd())
        return *own;
    return builtIn().value(key);
}

// An index outside the current list gives an empty line and so an empty result; the same holds for
// GetName.
QString TSpisOPP::GetKRS(int Index) const { return fieldOf(CurrentList().value(Index), opfKRS); }
QString TSpisOPP::GetName(int Index) const { return fieldOf(CurrentList().value(Index), opfName); }

int TSpisOPP::IndexOfNumber(int Number) const
{
    const QStringList& list = CurrentList();
    for (int i = 0; i < list.size(); ++i) {
        bool ok = false;
        // The number is the text before the first comma, so the line need not be split in full.
        // For repeated numbers the first line wins. The index returned holds until the filter
        // changes.
        const int n = list[i].section(u',', 0, 0).trimmed().toInt(&ok);
        if (ok && n == Number)
            return i;
    }
    return -1;
}

void TSpisOPP::SetFilter(const QString& Text)
{
    // FFiltered is false until the first run, so the constructor's call with an empty text does
    // its work.
    if (FFiltered && Text == FFilterText)
        return;
    FFilterText = Text;
    FFilteredLines.clear();
    // Upper-case copies are made once and used by later searches. They must stay in step with
    // FAllLines, since both are read with the same index below.
    if (FUpperLines.size() != FAllLines.size()) {
        FUpperLines.clear();
        for (const QString& line : FAllLines)
            FUpperLines << line.toUpper();
    }
    TStringList words;
    words.SetCommaText(Text.toUpper());
    QStringList wordList;
    for (int i = 0; i < words.Count(); ++i)
        wordList << words.Strings(i);
    // With no words a single empty one is added, which makes first() valid and lets every line
    // that is not hidden through.
    if (wordList.isEmpty())
        wordList << QString();
    for (int i = 0; i < FAllLines.size(); ++i) {
        const QStringList f = SplitOPPLine(FAllLines[i]);
        // A line marked "H" appears only if its KRS is in the extra list. This comes before the
        // word test, so a search cannot bring up a hidden organisation.
        if (f[opfHidden] == u"H"_s && !ExtraOPPKRSList().contains(f[opfKRS], Qt::CaseInsensitive))
            continue;
        // One matching word is enough, and it may stand anywhere in the raw line: number, town or
        // NIP as well as name. Empty words are skipped because contains() is true for them.
        const bool take = wordList.first().isEmpty()
            || std::any_of(wordList.cbegin(), wordList.cend(),
                           [&](const QString& w) { return !w.isEmpty() && FUpperLines[i].contains(w); });
        if (take)
            FFilteredLines << FAllLines[i];
    }
    FFiltered = true;
}

// Rounds up: 30 lines give 44 / 15 = 2 pages, 31 give 45 / 15 = 3, and an empty list gives 0.
int TSpisOPP::PageCount() const { return int((CurrentList().size() + OPPPerPage - 1) / OPPPerPage); }

QString TSpisOPP::BuildPager(int Page) const
{
    const int pages = PageCount();
    // A single page needs no pager. The count comes from CurrentList, before IsShown, which is why
    // BuildPage leaves the pager out for a featured or random organisation.
    if (pages <= 1)
        return {};
    auto link = [](int n, const QString& text) {
        return u"<a href=\"cmd://page?%1\">%2</a>"_s.arg(n).arg(text.toHtmlEscaped());
    };
    QString html = u"<table align=\"center\" cellspacing=\"6\"><tr>"_s;
    const QString previous = u"<<Poprzednia"_s;
    html += u"<td>"_s + (Page <= 1 ? previous.toHtmlEscaped() : link(Page - 1, previous)) + u"</td>"_s;
    for (int n = 1; n <= pages; ++n)
        html += u"<td>"_s + (n == Page ? u"<strong><big>%1</big></strong>"_s.arg(n) : link(n, QString::number(n)))
            + u"</td>"_s;
    const QString next = u"Następna>>"_s;
    html += u"<td>"_s + (Page >= pages ? next.toHtmlEscaped() : link(Page + 1, next)) + u"</td>"_s;
    return html + u"</tr></table>"_s;
}

QString TSpisOPP::BuildRow(const QStringList& f, bool BrowseOnly) const
{
    bool widthOk = false;
    const int bannerWidth = f[opfBannerWidth].trimmed().toInt(&widthOk);
    const bool banner = !f[opfBanner].isEmpty();
    // A banner up to 160 wide stands beside the name. At 161 or more, or with a width that is not
    // a number, it gets a row of its own underneath.
    const bool bannerLeft = banner && widthOk && bannerWidth < 161;
    const QString picture = u"<img src=\"res://%1\">"_s.arg(esc(f[opfBanner]));

    QString name;
    if (BrowseOnly)
        name = u"<b>"_s + esc(f[opfName]) + u"</b><br>"_s;
    else
        name = u"<a href=\"cmd://idOPP.%1\"><u>%2</u><br></a>"_s.arg(f[opfNumber].trimmed().toInt())
                   .arg(esc(f[opfName]));
    name = u"<p>"_s + name + esc(f[opfStreet]) + u"<br>"_s + esc(f[opfPostCode]) + u' ' + esc(f[opfTown])
        + u"</p>"_s;

    QString first = u"<td valign=\"middle\" width=\"60%\">"_s;
    if (bannerLeft)
        first += u"<table bgcolor=\"#FF0000\" border=\"0\" cellspacing=\"1\" cellpadding=\"10\" width=\"100%\"><tr><td>"_s
            + picture + u"</td><td>"_s + name + u"</td></tr></table>"_s;
    else
        first += name;
    first += u"</td>"_s;

    QString contact = u"<b>KRS:</b> "_s + esc(f[opfKRS]);
    auto add = [&](int field, const QString& label, const QString& value) {
        if (!f[field].isEmpty())
            contact += u"<br><b>"_s + label + u"</b> "_s + value;
    };
    add(opfNIP, u"NIP:"_s, esc(f[opfNIP]));
    add(opfPhone, u"tel.:"_s, esc(f[opfPhone]));
    add(opfFax, u"fax:"_s, esc(f[opfFax]));
    // Both values go into one arg() call, which fills them in a single pass. With two calls, a
    // "%1" inside the address would be taken for a placeholder.
    add(opfWWW, u"www:"_s,
        u"<a href=\"%1\">%2</a>"_s.arg(esc(OPPWebAddress(f[opfWWW])), esc(f[opfWWW])));
    add(opfEmail, u"e-mail:"_s,
        u"<a href=\"mailto:%1\">%2</a>"_s.arg(esc(f[opfEmail]), esc(f[opfEmail])));

    QString rows = u"<tr>"_s + first + u"<td valign=\"middle\"><p>"_s + contact + u"</p></td></tr>"_s;
    if (banner && !bannerLeft)
        rows += u"<tr><td align=\"center\" colspan=\"2\"><p align=\"center\">"_s + picture + u"</p></td></tr>"_s;
    if (!f[opfText].isEmpty()) {
        static const QRegularExpression sizes(u"size=\"[456]\""_s, QRegularExpression::CaseInsensitiveOption);
        // The description is the data module's own HTML and goes in as it is.
        QString text = Codec1250::toUnicode(Resource(f[opfText]));
        // Cuts the attribute and leaves the tag: <font size="5"> becomes <font >, so the text
        // falls back to the size around it.
        text.remove(sizes);
        rows += u"<tr><td colspan=\"2\"><p>"_s + text + u"</p></td></tr>"_s;
    }
    return u"<tr><td width=\"100%\"><table bgcolor=\"#FF0000\" border=\"0\" cellspacing=\"1\" cellpadding=\"5\" width=\"100%\">"_s
        + rows + u"</table></td></tr>"_s;
}

bool TSpisOPP::IsShown(const QStringList& Fields) const
{
    // Both conditions must hold, so a random KRS other than the featured one shows nothing.
    if (FeaturedOPPOnly && Fields[opfKRS] != FeaturedOPPKRS)
        return false;
    return FRandomKRS.isEmpty() || Fields[opfKRS] == FRandomKRS;
}

int TSpisOPP::SoleShownNumber() const
{
    int number = 0;
    for (const QString& line : CurrentList()) {
        const QStringList f = SplitOPPLine(line);
        if (!IsShown(f))
            continue;
        // A number already found means this is a second shown line, so the choice is not clear.
        // Lines are counted over the whole list, not just one page.
        if (number != 0)
            return 0;
        bool ok = false;
        number = f[opfNumber].trimmed().toInt(&ok);
        // A line without a usable number cannot be chosen, so it also gives 0.
        if (!ok || number <= 0)
            return 0;
    }
    return number;
}

QString TSpisOPP::BuildPage(int Page, bool BrowseOnly) const
{
    QString body;
    const bool random = !FRandomKRS.isEmpty();
    const QString pager = BuildPager(Page);
    if (FeaturedOPPOnly) {
        body += u"<h1 align=\"center\">Organizacja Pożytku Publicznego</h1>"_s;
        if (!BrowseOnly)
            body += u"<p align=\"center\"><b>Aby przenieść dane OPP do zeznania, kliknij na jej nazwie.</b></p>"_s;
    } else if (random) {
        body += u"<h1 align=\"center\">Wylosowana Organizacja Pożytku Publicznego</h1>"_s;
    } else {
        body += BrowseOnly ? u"<p align=\"center\"><b>Spis niektórych Organizacji Pożytku Publicznego</b></p>"_s
                           : u"<h1 align=\"center\">Wybrane Organizacje Pożytku Publicznego</h1>"_s;
        body += pager;
    }
    if (!FeaturedOPPOnly)
        body += BrowseOnly ? u"<p align=\"center\">Spis jest także dostępny w wypełnianej deklaracji w polu na nazwę OPP.</p>"_s
                           : u"<p align=\"center\"><b>Aby wybrać OPP, kliknij na jej nazwie.</b></p>"_s;

    body += u"<table align=\"center\" bgcolor=\"#FF0000\" border=\"1\" cellspacing=\"1\" cellpadding=\"3\">"_s;
    const QStringList& list = CurrentList();
    int rows = 0;
    // The start is counted in list lines but the limit in rows shown: page 2 begins at index 15.
    // For a featured or random organisation page 1 must be asked for, as it scans from index 0 to
    // wherever the match is.
    for (int i = qMax(0, (Page - 1) * OPPPerPage); i < list.size() && rows < OPPPerPage; ++i) {
        const QStringList f = SplitOPPLine(list[i]);
        if (!IsShown(f))
            continue;
        body += BuildRow(f, BrowseOnly);
        ++rows;
    }
    body += u"</table>"_s;
    if (!FeaturedOPPOnly && !random)
        body += pager;

    return u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"
           "<link rel=\"stylesheet\" href=\"SPISOPP.CSS\" type=\"text/css\"></head>"
           "<body bgcolor=\"#FFFFFF\"><big>"_s
        + body + u"</big></body></html>"_s;
}

// --- OPP index ---------------------------------------------------------------

const QStringList& OPPIndex() { return indexState().lines; }

namespace {
TOPPIndexFiller& indexFiller()
{
    static TOPPIndexFiller filler;
    return filler;
}
}

void SetOPPIndexFiller(TOPPIndexFiller Filler)
{
    indexFiller() = std::move(Filler);
    // The old lines stay until the next EnsureOPPIndex, which replaces them from the new source.
    indexState().built = false;
}

void EnsureOPPIndex()
{
    TOPPIndexState& state = indexState();
    // Both tests are needed: built falls with a new source or FreeOPPIndex, the generation with a
    // change of the extra list.
    if (state.built && state.generation == extraGeneration)
        return;
    state.lines.clear();
    if (indexFiller()) {
        indexFiller()(state.lines);
    } else {
        // A new list reads its container again and carries no search text, so the index is
        // independent of any open window.
        const TSpisOPP list;
        for (int i = 0; i < list.CurrentList().size(); ++i)
            state.lines << list.GetKRS(i) + u'=' + list.GetName(i);
    }
    // Marked last: if the source throws, the index still counts as out of date and the next call
    // tries again.
    state.built = true;
    state.generation = extraGeneration;
}

void FreeOPPIndex()
{
    // The filler is kept apart from this state and stays set; the next lookup builds the index
    // again.
    indexState() = TOPPIndexState();
}

QString KRSOfOPPName(const QString& Name)
{
    // Without this, an empty name would match an organisation that has no name in the list.
    if (Name.isEmpty())
        return {};
    EnsureOPPIndex();
    const QString wanted = Name.toUpper();
    for (const QString& line : OPPIndex()) {
        // The first "=" divides the line, so a name may contain one itself. The whole name must
        // agree, apart from letter case, and the first of several equal names wins.
        const qsizetype eq = line.indexOf(u'=');
        if (line.mid(eq + 1).toUpper() == wanted)
            return line.left(eq);
    }
    return {};
}

QString OPPNameOfKRS(const QString& KRS)
{
    // May build the index, so the first lookup after a change costs far more than later ones. An
    // unknown KRS gives an empty string.
    EnsureOPPIndex();
    for (const QString& line : OPPIndex()) {
        const qsizetype eq = line.indexOf(u'=');
        if (line.left(eq).compare(KRS, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}
