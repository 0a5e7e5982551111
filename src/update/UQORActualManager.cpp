/*
 * Runs the online update from the information file to the start of the installer download. Start
 * fetches the information file; when it is complete, DecideUpdate parses it, refuses one older
 * than a build already seen, compares versions and asks the user. On consent it picks an address
 * and gives the installer reader that address, the expected size and the signed prefix. Parsing
 * must come first, since the later steps read the fields it fills. Stop sets a flag that
 * DecideUpdate tests again after its questions.
 */
#include "update/UQORActualManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/UApliParams.h"
#include "platform/Codec1250.h"
#include "platform/Questions.h"
#include "platform/Random.h"
#include "update/USignature.h"

using namespace Qt::StringLiterals;

bool ParseVersionText(const QString& Text, qint64& Number)
{
    Number = 0;
    if (!Text.startsWith(u"V_"_s))
        return false;
    const QStringList parts = Text.mid(2).split(u'.');
    quint64 value = 0;
    for (int i = 0; i < 4; ++i) {
        quint64 part = 0;
        if (i < parts.size()) {
            bool ok = false;
            const qint64 n = parts[i].trimmed().toLongLong(&ok);
            if (!ok)
                return false;
            // Keeps a part within its own 16 bits, so that it cannot run into the part before it.
            part = quint64(n) & 0xFFFF;
        }
        value = (value << 16) | part;
    }
    Number = qint64(value);
    return true;
}

// Gives -1, 0 or 1 as A is older, equal or newer. The separate -2 for a text that cannot be read
// keeps it from passing as "older"; DecideUpdate takes neither a message nor a download from it.
int CompareVersionTexts(const QString& A, const QString& B)
{
    qint64 a = 0, b = 0;
    if (!ParseVersionText(A, a) || !ParseVersionText(B, b))
        return -2;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TListaAdresow::Add(const QString& Address, const QString& Weight)
{
    m_Addresses << Address;
    m_Weights << Weight;
}

// Puts each address into a list as often as its weight says and draws one entry: weights 3 and 1
// give four entries, three of them the first address. An empty weight counts as 1, a text that is
// no number as 0. The result is empty when no address has a positive weight.
QString TListaAdresow::ChooseAddress() const
{
    QStringList expanded;
    for (int i = 0; i < m_Addresses.size(); ++i) {
        const QString text = m_Weights[i].trimmed();
        bool ok = false;
        int weight = text.isEmpty() ? 1 : text.toInt(&ok);
        if (!text.isEmpty() && !ok)
            weight = 0;
        // A weight of 0 takes an address out of the draw only while there are others; a sole
        // address is still used.
        if (weight == 0 && m_Addresses.size() == 1)
            weight = 1;
        // The limit bounds the list whatever the file says; weights of 1000 and 5000 therefore
        // count the same.
        for (int n = 0; n < weight && n < 1000; ++n)
            expanded << m_Addresses[i];
    }
    // An empty list has no entry to draw; DecideUpdate treats the empty text as "no address
    // given".
    if (expanded.isEmpty())
        return {};
    return expanded.at(Random::next(int(expanded.size())));
}

// Splits "address=weight", where the address may hold "=" in its query. With no "?" before the
// first "=", that "=" divides: "a.exe=3" has weight "3". Otherwise the last "=" divides, and only
// if a number follows: "get?f=a.exe=2" gives "get?f=a.exe" and "2", while "get?f=a.exe" stays
// whole with an empty weight.
void SplitAddressLine(const QString& Line, QString& Address, QString& Weight)
{
    const qsizetype first = Line.indexOf(u'=');
    const qsizetype query = Line.indexOf(u'?');
    if (first < 0 || query < 0 || query > first) {
        Address = first < 0 ? Line : Line.left(first);
        Weight = first < 0 ? QString() : Line.mid(first + 1);
        return;
    }
    const qsizetype last = Line.lastIndexOf(u'=');
    bool number = false;
    Line.mid(last + 1).trimmed().toInt(&number);
    Address = number ? Line.left(last) : Line;
    Weight = number ? Line.mid(last + 1) : QString();
}

// Takes the lines that contain FileName in any case. As soon as one of them is https, the others
// are dropped, so the draw cannot fall on a plain http address.
TListaAdresow DownloadAddresses(const QStringList& Lines, const QString& FileName)
{
    QList<std::pair<QString, QString>> found;
    bool secure = false;
    const QString wanted = FileName.toUpper();
    for (const QString& line : Lines) {
        // Each text contains the empty text, so without this test a missing file name would match
        // all lines.
        if (wanted.isEmpty() || !line.toUpper().contains(wanted))
            continue;
        QString address, weight;
        SplitAddressLine(line, address, weight);
        found.append({address, weight});
        secure = secure || address.startsWith(u"https://"_s, Qt::CaseInsensitive);
    }
    // A second pass is needed because only after the last line is it known whether an https
    // address exists.
    TListaAdresow list;
    for (const auto& [address, weight] : std::as_const(found))
        if (!secure || address.startsWith(u"https://"_s, Qt::CaseInsensitive))
            list.Add(address, weight);
    return list;
}

namespace {

const QString kHighestBuild = u"UpdateHighestBuild"_s;

// The text must fit one of the formats as a whole. If none fits, the date is invalid and
// CompareWithOwnVersion goes by the version alone.
QDateTime ReadBuildDate(const QString& Text)
{
    const QString t = Text.trimmed();
    for (const QString& format : {u"dd-MM-yyyy hh:mm:ss"_s, u"dd-MM-yyyy hh:mm"_s, u"dd-MM-yyyy"_s,
                                  u"yyyy-MM-dd hh:mm:ss"_s, u"yyyy-MM-dd hh:mm"_s, u"yyyy-MM-dd"_s}) {
        const QDateTime d = QDateTime::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return {};
}

}

// Empty when there are no program parameters or nothing was remembered yet; AcceptAnnouncedBuild
// then finds no version in it and takes the announced one as the first.
QString HighestAnnouncedBuild()
{
    TApliParams* params = ApliParams();
    return params ? params->GetParam(kHighestBuild).toString().trimmed() : QString();
}

// Connects both readers to the manager's own callbacks. Those are looked up when an event comes,
// so they may be set after construction, and each is tested first because calling an empty
// std::function throws.
TQORActualManager::TQORActualManager()
    : OwnVersion(QCoreApplication::applicationVersion())
    , OwnFileDate(QFileInfo(QCoreApplication::applicationFilePath()).lastModified())
    , m_InfoReader(std::make_unique<TInetFileReader>())
    , m_Installer(std::make_unique<TActualSelfApplication>())
{
    m_InfoReader->OnAfterRead = [this](TInetFileReader*) { DecideUpdate(); };
    m_InfoReader->OnError = [this](TInetFileReader* Sender) {
        if (OnError)
            OnError(Sender);
        if (OnProgress)
            OnProgress(this, 0, 0);
    };
    // DecideUpdate also calls this handler itself, without testing it, to refuse an installer of
    // unknown size; it must therefore stay set.
    m_Installer->OnError = [this](TInetFileReader* Sender) {
        if (OnError)
            OnError(Sender);
        if (OnProgress)
            OnProgress(this, 0, 100);
        m_Installer->Stop();
    };
    m_Installer->OnProgress = [this](TInetFileReader* Sender, qint64 Bytes, qint64 Max) {
        if (OnProgress)
            OnProgress(Sender, Bytes, Max);
    };
}

TQORActualManager::~TQORActualManager() = default;

// Only begins the download; the decision follows in DecideUpdate once the file is complete.
// Clearing the flag lets a check run again after a Stop.
void TQORActualManager::Start()
{
    Stopped = false;
    m_InfoReader->URL = InfoFileName;
    m_InfoReader->MaxSize = InfoFileMaxBytes;
    m_InfoReader->Start();
}

// The flag is set for a DecideUpdate that is already past its download: a Stop made during one of
// its questions ends the check when the answer comes.
void TQORActualManager::Stop()
{
    Stopped = true;
    m_Installer->Stop();
    m_InfoReader->Stop();
}

// Reads the text as sections of "key=value" lines, with two exceptions: the news and the addresses
// are kept as lines. The fields are set anew each time, so a key missing in this file leaves
// nothing over from the previous one.
void TQORActualManager::ParseUpdateInfo(const QByteArray& Bytes)
{
    // "\r\n" has to stand first, or each such line end would be split twice and add an empty line
    // to the news.
    const QStringList lines = Codec1250::toUnicode(Bytes).split(QRegularExpression(u"\r\n|\r|\n"_s));
    News.clear();
    URLs.clear();
    bool inNews = false;
    QString section;
    QHash<QString, QString> values;   // "section/key" lower-cased
    for (const QString& raw : lines) {
        const QString upper = raw.trimmed().toUpper();
        // News lines are kept untrimmed, with blank lines, up to [NEWS_TEST]; the two headings
        // themselves are left out.
        if (upper == u"[NEWS]"_s) {
            inNews = true;
        } else if (upper == u"[NEWS_TEST]"_s) {
            inNews = false;
        } else if (inNews) {
            News << raw;
        }
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // Addresses may hold "=" in several places, so the line is kept whole here and taken apart
        // later by SplitAddressLine.
        if (section == u"urls"_s) {
            URLs << line;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = section + u'/' + line.left(eq).trimmed().toLower();
        // When a key is repeated within a section, the first value counts.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    // Only Key is lower-cased here; Section has to be passed in lower case to match the stored
    // names.
    auto value = [&](const QString& Section, const QString& Key, const QString& Default = QString()) {
        return values.value(Section + u'/' + Key.toLower(), Default);
    };
    Opis = value(u"param"_s, u"Opis"_s);
    FileName = value(u"param"_s, u"FileName"_s);
    // A missing or unreadable size becomes 0, which DecideUpdate refuses before the download.
    Size = value(u"param"_s, u"Size"_s).toLongLong();
    BuildDate = ReadBuildDate(value(u"param"_s, u"BuildDate"_s));
    Build = value(u"param"_s, u"Build"_s, u"0.0.0.0"_s);
    NewsURL = value(u"param"_s, u"NewsURL"_s);
    OpisTest = value(u"param_test"_s, u"Opis"_s);
    FileNameTest = value(u"param_test"_s, u"FileName"_s);
    SizeTest = value(u"param_test"_s, u"Size"_s).toLongLong();
    BuildDateTest = ReadBuildDate(value(u"param_test"_s, u"BuildDate"_s));
    // Has no default, unlike Build: an empty text tells DecideUpdate that no test version is
    // offered.
    BuildTest = value(u"param_test"_s, u"Build"_s);
    if (OnProgress)
        OnProgress(this, 0, 100);
}

// The date decides only between equal versions: a program file older than the announced build date
// makes the result 1, so a rebuilt release with the same number is still offered. If either date
// is invalid, the result stays 0.
int TQORActualManager::CompareWithOwnVersion(const QString& BuildText, const QDateTime& BuildDateValue) const
{
    int r = CompareVersionTexts(u"V_"_s + BuildText, u"V_"_s + OwnVersion);
    if (r == 0 && BuildDateValue.isValid() && OwnFileDate.isValid() && OwnFileDate < BuildDateValue)
        r = 1;
    return r;
}

bool TQORActualManager::AcceptAnnouncedBuild()
{
    // Only a verified file is remembered or judged.
    TApliParams* params = ApliParams();
    qint64 announced = 0;
    if (!params || !m_InfoReader->Verified() || !ParseVersionText(u"V_"_s + Build, announced))
        return true;
    const QString highestText = HighestAnnouncedBuild();
    qint64 highest = 0;
    const bool known = ParseVersionText(u"V_"_s + highestText, highest);
    if (known && announced < highest) {
        // Puts the refusal into the reader as if the download had failed and calls its handler, so
        // the user's side learns of it the same way as of a network error.
        m_InfoReader->StatusCode = 6;
        m_InfoReader->ErrorText = u"Informacja o aktualizacji podaje wersję %1, starszą niż podana wcześniej wersja "
                                  u"%2, więc jest nieaktualna i została odrzucona. Spróbuj ponowić aktualizację za "
                                  u"jakiś czas."_s.arg(Build, highestText);
        m_InfoReader->Stream.clear();
        if (m_InfoReader->OnError)
            m_InfoReader->OnError(m_InfoReader.get());
        return false;
    }
    // Written only when the build rises or none is known, so an ordinary check does not save the
    // parameters.
    if (!known || announced > highest) {
        params->SetParam(kHighestBuild, Build);
        // Kept at once: a run that does not end in order must not forget it.
        params->Save(false);
    }
    return true;
}

// Runs when the information file is complete. Ways out without a download end in OnAfterRead or
// OnError, except after a Stop, which ends quietly.
void TQORActualManager::DecideUpdate()
{
    if (Stopped || m_InfoReader->StatusCode != 200)
        return;
    ParseUpdateInfo(m_InfoReader->Stream);
    if (!AcceptAnnouncedBuild())
        return;
    const int r = CompareWithOwnVersion(Build, BuildDate);
    bool download = false;
    // A result of -2 goes to the default branch: nothing is said and nothing is downloaded, but a
    // test version may still be offered.
    switch (r) {
    case -1:
        if (!Silent)
            Questions::message(u"Nie ma nowszej wersji programu."_s, u"Informacja"_s, Questions::Kind::Information);
        break;
    case 0:
        if (!Silent)
            download = Questions::ask(u"Nie ma nowszej wersji programu. Czy pobrać i jeszcze raz zainstalować aktualną (%1) wersję ?"_s
                                          .arg(Build),
                                      u"UWAGA !"_s, Questions::Button::Yes | Questions::Button::No,
                                      Questions::Button::Yes, Questions::Kind::Question)
                       == Questions::Button::Yes;
        break;
    case 1: {
        const QString info =
            u"Jest dostępna nowsza wersja (%1) programu. \n\nCzy pobrać i zainstalować nowszą wersję ?"_s.arg(Build);
        // An address for the news takes precedence over the news text in the file itself.
        const QString news = !NewsURL.isEmpty() ? NewsURL : News.join(u"\n"_s);
        // Without a handler nobody can agree, so nothing is downloaded.
        download = OnShowNewVersion && OnShowNewVersion(info, news);
        break;
    }
    default: break;
    }
    if (Stopped)
        return;
    // Offered only when the regular version was not chosen, and only if the test build is newer
    // than the running program.
    if (!download && !BuildTest.isEmpty() && CompareWithOwnVersion(BuildTest, BuildDateTest) == 1) {
        if (Questions::ask(u"Jest dostępna nowsza wersja (%1) TESTOWA. Czy pobrać i zainstalować nowszą wersję TESTOWĄ ?"_s
                               .arg(BuildTest),
                           u"UWAGA !"_s, Questions::Button::Yes | Questions::Button::No, Questions::Button::Yes,
                           Questions::Kind::Question)
            == Questions::Button::Yes) {
            // The test release takes the place of the regular one in the fields, so the steps
            // below need not tell them apart: file name, size and signed prefix all belong to the
            // same release.
            download = true;
            Opis = OpisTest;
            FileName = FileNameTest;
            Size = SizeTest;
            Build = BuildTest;
            BuildDate = BuildDateTest;
        }
    }
    if (Stopped)
        return;
    if (!download) {
        if (OnAfterRead)
            OnAfterRead();
        return;
    }
    const QString address = DownloadAddresses(URLs, FileName).ChooseAddress();
    // Only web addresses are fetched.
    const QString lower = address.toLower();
    if (address.isEmpty() || !(lower.startsWith(u"http://"_s) || lower.startsWith(u"https://"_s))) {
        // The user chose to download: an end without it is said.
        Questions::message(u"Informacja o aktualizacji nie podaje adresu, z którego można pobrać plik \"%1\". "
                           u"Spróbuj ponowić aktualizację za jakiś czas."_s.arg(FileName),
                           u"Informacja"_s, Questions::Kind::Information);
        if (OnAfterRead)
            OnAfterRead();
        return;
    }
    m_Installer->URL = address;
    // The signed information file names the release: the installer must be that one, of
    // the size it gives. Without a size nothing would bound what is fetched and kept.
    if (Size <= 0) {
        // Reported through the handler set in the constructor, with the status for a wrong size.
        // Size must be positive here because a negative ExpectedSize would mean no expected size
        // at all.
        m_Installer->StatusCode = 5;
        m_Installer->ErrorText = u"Informacja o aktualizacji nie podaje wielkości pliku \"%1\", więc aktualizacja "
                                 u"została odrzucona."_s.arg(FileName);
        m_Installer->OnError(m_Installer.get());
        return;
    }
    // Build already names the chosen release, regular or test, so a signature made for another
    // build does not fit.
    m_Installer->SignedPrefix = InstallerSignedPrefix(Build);
    m_Installer->ExpectedSize = Size;
    if (OnStartRead)
        OnStartRead();
    // Set before the download starts, so that its end is not missed.
    m_Installer->OnAfterRead = [this](TInetFileReader*) {
        if (OnAfterRead)
            OnAfterRead();
    };
    m_Installer->StartDownload();
    // The target could not be made (already reported): the check ends.
    if (!m_Installer->Running() && OnAfterRead)
        OnAfterRead();
}
