/*
 * Fetches a file over HTTP on a detached worker thread and, on top of that, stores a signed
 * installer package and starts it. Start copies the settings into a request; the worker downloads,
 * checks length and signature, then queues Finished on the thread of the reader's context object.
 * Finished records the outcome and passes control to DoAfterRead or DoError, which call the
 * handlers. The worker and the reader share a Run, which carries the abort flag and outlives
 * whichever of them goes first. The installer's reader picks its target before Start and writes
 * the package after a verified download.
 */
#include "update/UInetFileReader.h"
#include "foundation/UCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/HttpFetch.h"
#include "platform/PrivateFile.h"
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "platform/ShellServices.h"
#include "formengine/UFormUtils.h"
#include "update/UProxySettings.h"
#include "update/USignature.h"

using namespace Qt::StringLiterals;

namespace {
// Timeouts in seconds. They are atomic because a worker reads the total one again for the
// signature request, while SetTimeouts may be storing new values.
std::atomic<long> g_connectTimeout{30};
std::atomic<long> g_stallTimeout{60};
std::atomic<long> g_totalTimeout{TInetFileReader::DefaultTotalTimeout};
// A file of a known size gets one second more for every this many bytes: a slow line
// still brings a large package in, a dripping server does not hold a run for ever.
constexpr qint64 kSlowestBytesPerSecond = 16 * 1024;

// Serves both ways a size can be wrong: a transfer stopped for exceeding the expected size and a
// finished body of another length.
QString wrongSizeText(qint64 Expected)
{
    return u"Pobrany plik nie ma wielkości podanej w informacji o aktualizacji (%1 bajtów), więc został odrzucony."_s
        .arg(Expected);
}
}

// What the worker shares with its reader. The reader's context goes when the reader
// does; from then on the worker's reports go nowhere.
struct TInetFileReader::Run {
    // Set by Stop or the destructor and not cleared again; the next Start makes a new Run instead.
    std::atomic<bool> Aborted{false};
    // Guards Context, so the destructor cannot clear it between the test and the queueing in Post.
    std::mutex Lock;
    QObject* Context = nullptr;

    // Queues Call for the context's thread. Qt drops queued calls whose context object is
    // destroyed, so calls that capture the reader do not run after it is gone.
    template <typename F>
    void Post(F&& Call)
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Context)
            QMetaObject::invokeMethod(Context, GuardCommand(std::forward<F>(Call)), Qt::QueuedConnection);
    }
};

// Connect and stall values take effect at the next Start; a changed total also reaches the
// signature request of a run already under way.
void TInetFileReader::SetTimeouts(long ConnectSeconds, long StallSeconds, long TotalSeconds)
{
    g_connectTimeout = ConnectSeconds;
    g_stallTimeout = StallSeconds;
    g_totalTimeout = TotalSeconds;
}

TInetFileReader::TInetFileReader()
    : PublicKey(UpdatePublicKey())
    , m_Context(std::make_unique<QObject>())
{
}

// Does not wait for the worker, which keeps the Run alive through its own shared pointer and ends
// by itself once it sees the flag.
TInetFileReader::~TInetFileReader()
{
    if (m_Run) {
        m_Run->Aborted = true;
        std::lock_guard<std::mutex> guard(m_Run->Lock);
        m_Run->Context = nullptr;
    }
}

namespace {

// Port 0 means none was given: "proxy" with 8080 gives "proxy:8080", with 0 just "proxy".
QString hostPort(const QString& Host, quint16 Port)
{
    return Port ? u"%1:%2"_s.arg(Host).arg(Port) : Host;
}

// The first proxy a request goes to: the SOCKS server when there is one (an HTTP proxy
// is then reached through it).
QString firstProxy(const HttpFetch::Proxy& P)
{
    if (P.SocksType != 0 && !P.SocksHost.isEmpty())
        return hostPort(P.SocksHost, P.SocksPort);
    return hostPort(P.HttpHost, P.HttpPort);
}

// Whole units, rounded down: 1,572,864 bytes reads "1 MB" and 5000 bytes "4 kB".
QString sizeLimitText(qint64 MaxBytes)
{
    return MaxBytes >= 1024 * 1024 ? u"%1 MB"_s.arg(MaxBytes / (1024 * 1024)) : u"%1 kB"_s.arg(MaxBytes / 1024);
}

// The status and text of a finished request: the server's HTTP status, or this program's
// code of what failed (11001 server not found, 10061 no connection, 10060 no answer in
// time, 90001 the proxy refused, 407 the proxy's credentials, 2 a body cut short, 5 a size
// other than expected, 1 anything else) with a Polish text that names it. The client's own
// (English) text goes only to the log.
void describeOutcome(const HttpFetch::Request& Req, const HttpFetch::Result& r, qint64 expected, int& status,
                     QString& text)
{
    using F = HttpFetch::Failure;
    const QString server = QUrl(Req.Url).host();
    const HttpFetch::Proxy& proxy = Req.ProxySettings;
    if (r.Fail != F::None && r.Fail != F::Aborted)
        qWarning("Aktualizacja, %s: %s", qUtf8Printable(server), qUtf8Printable(r.ErrorText));
    // Failures that name only the server.
    static const struct {
        F Fail;
        int Status;
        const char16_t* Text;
    } serverFailures[] = {
        {F::Resolve, 11001, u"Nie znaleziono serwera %1.\nSprawdź czy połączenie internetowe jest aktywne."},
        {F::Connect, 10061, u"Nie udało się połączyć z serwerem %1."},
        {F::TimedOut, 10060, u"Serwer %1 nie odpowiada - przekroczono czas oczekiwania."},
        {F::Redirects, 1, u"Serwer %1 przekierowywał pobieranie zbyt wiele razy, więc pliku nie pobrano."},
        {F::Secure, 1, u"Nie udało się nawiązać bezpiecznego połączenia (https) z serwerem %1."},
    };
    // A match returns at once, so the switch below deals with the outcomes that need more than the
    // server's name.
    for (const auto& f : serverFailures)
        if (r.Fail == f.Fail) {
            status = f.Status;
            text = QString::fromUtf16(f.Text).arg(server);
            return;
        }
    switch (r.Fail) {
    // The transfer itself worked, so the server's status stays as the caller passed it in; on 200
    // the text stays empty.
    case F::None:
        if (status != 200)
            text = u"Serwer odpowiedział kodem %1."_s.arg(status);
        break;
    case F::Proxy:
        status = 90001;
        text = u"Serwer proxy %1 odmówił połączenia z serwerem %2."_s.arg(firstProxy(proxy), server);
        break;
    case F::ProxyUnreachable:
        status = 10061;
        text = u"Nie udało się połączyć z serwerem proxy %1.\nSprawdź adres i port serwera proxy w ustawieniach."_s.arg(
            firstProxy(proxy));
        break;
    case F::ProxyTimedOut:
        status = 10060;
        text = u"Serwer proxy %1 nie odpowiada - przekroczono czas oczekiwania."_s.arg(firstProxy(proxy));
        break;
    case F::ProxyAuth:
        status = 407;
        text = proxy.HttpAuthMethod != 0
                   ? u"Serwer proxy %1 nie przyjął nazwy użytkownika \"%2\" lub hasła.\nSprawdź je w ustawieniach "
                     u"serwera proxy."_s.arg(hostPort(proxy.HttpHost, proxy.HttpPort), proxy.HttpUser)
                   : u"Serwer proxy %1 wymaga nazwy użytkownika i hasła.\nPodaj je w ustawieniach serwera proxy."_s.arg(
                         hostPort(proxy.HttpHost, proxy.HttpPort));
        break;
    case F::Partial:
        status = 2;
        text = u"Plik nie został pobrany w całości."_s;
        break;
    // With an expected size MaxBytes equals it, so going over means a wrong size (5). Otherwise
    // the general limit was hit (1).
    case F::TooLarge:
        status = expected >= 0 ? 5 : 1;
        text = expected >= 0 ? wrongSizeText(expected)
                             : u"Plik jest większy niż dopuszczalne %1, więc pobieranie przerwano."_s.arg(
                                   sizeLimitText(Req.MaxBytes));
        break;
    case F::Protocol:
        status = 1;
        text = u"Adres pliku (także po przekierowaniu) nie jest adresem http ani https, więc pliku nie "
               u"pobrano."_s;
        break;
    case F::Resolve:
    case F::Connect:
    case F::TimedOut:
    case F::Redirects:
    case F::Secure: break;   // told above
    case F::Aborted:
    case F::Other:
        // A transfer can fail after the server has already answered 200. The worker takes 200 as
        // success, so that value must not survive here; another positive status, such as 503, is
        // kept.
        if (status <= 0 || status == 200)
            status = 1;
        text = u"Błąd połączenia z serwerem %1."_s.arg(server);
        break;
    }
}

// The signature file beside Url (Url followed by ".sig") signs Signed with the key.
bool signatureHolds(const HttpFetch::Request& Req, const QByteArray& Signed, const QByteArray& Key)
{
    // The copy keeps the proxy, the abort flag and the connect and stall timeouts. Progress is
    // cleared so the signature's bytes are not reported as the file's, and the total timeout loses
    // the extra granted for a large package. A signature that cannot be fetched counts the same as
    // a wrong one.
    HttpFetch::Request sigReq = Req;
    sigReq.Url = Req.Url + u".sig"_s;
    sigReq.Progress = nullptr;
    sigReq.MaxBytes = 4096;
    sigReq.TotalTimeoutSeconds = g_totalTimeout;
    const HttpFetch::Result sig = HttpFetch::Get(sigReq);
    return sig.Fail == HttpFetch::Failure::None && sig.Status == 200 && VerifyDetachedSignature(Signed, sig.Body, Key);
}

}   // namespace

void TInetFileReader::Start()
{
    // m_Run is set from here until Finished, so a second Start meanwhile does nothing, even right
    // after Stop.
    if (m_Run)
        return;
    Stream.clear();
    m_Verified = false;
    auto run = std::make_shared<Run>();
    run->Context = m_Context.get();
    m_Run = run;

    // The proxy is read here, on the main thread, and handed to the worker as a copy.
    LoadProxySettings();
    HttpFetch::Request req;
    req.Url = URL;
    req.ProxySettings = ApplyProxySettings(ProxyData());
    req.ConnectTimeoutSeconds = g_connectTimeout;
    req.StallTimeoutSeconds = g_stallTimeout;
    // A 50 MB package (52,428,800 bytes) adds 3200 seconds to the total.
    req.TotalTimeoutSeconds = g_totalTimeout + (ExpectedSize > 0 ? ExpectedSize / kSlowestBytesPerSecond : 0);
    req.Abort = &run->Aborted;
    // A negative size means unknown; zero is a real expectation. ExpectedSize wins over MaxSize,
    // and with neither the request keeps its default limit.
    if (ExpectedSize >= 0)
        req.MaxBytes = ExpectedSize;
    else if (MaxSize >= 0)
        req.MaxBytes = MaxSize;
    // Copied because the worker may outlive the reader. In the thread, "this" is used only inside
    // posted calls, which run on the context's thread.
    const bool needSignature = SignatureRequired;
    const QByteArray key = PublicKey;
    const QByteArray prefix = SignedPrefix;
    const qint64 expected = ExpectedSize;

    std::thread([this, run, req, needSignature, key, prefix, expected]() mutable {
        QElapsedTimer sinceReport;
        sinceReport.start();
        qint64 reported = -1;
        req.Progress = [this, run, &sinceReport, &reported](qint64 Received, qint64 Total) {
            // Skips repeats and anything within 50 ms of the last report, so the event queue is
            // not flooded. The report where Received equals Total passes regardless of time, so
            // the bar can reach its end.
            if (Received == reported || (sinceReport.elapsed() < 50 && Received != Total))
                return;
            reported = Received;
            sinceReport.restart();
            run->Post([this, Received, Total] { DoProgress(Received, Total); });
        };
        int status = 1;
        QString text;
        QByteArray body;
        try {
            HttpFetch::Result r = HttpFetch::Get(req);
            status = r.Status;
            describeOutcome(req, r, expected, status, text);
            // Catches a body shorter than announced even when the fetch reported no failure; a
            // negative Announced means there is nothing to compare.
            if (status == 200 && r.Announced >= 0 && r.Body.size() < r.Announced) {
                status = 2;
                text = u"Plik nie został pobrany w całości."_s;
            }
            // A refused answer's bytes are given back at once.
            if (status == 200)
                body = std::move(r.Body);
            // Checked before the signature, so a file of the wrong length costs no second request.
            if (status == 200 && expected >= 0 && body.size() != expected) {
                status = 5;
                text = wrongSizeText(expected);
                body.clear();
            }
            // The signature covers SignedPrefix followed by the file's bytes, not the file alone.
            // An aborted run skips the extra request.
            if (status == 200 && needSignature && !run->Aborted && !signatureHolds(req, prefix + body, key)) {
                status = 4;
                text = u"Pobrany plik nie ma prawidłowego podpisu cyfrowego, więc został odrzucony."_s;
                body.clear();
            }
        } catch (const std::exception& e) {
            // An exception leaving a thread function would end the whole program, so it becomes an
            // ordinary error here.
            qWarning("Aktualizacja: %s", e.what());
            status = 1;
            text = u"Błąd pobierania pliku."_s;
            body = QByteArray();
        }
        // An abort overrides any outcome, including a complete download, so a stopped run does not
        // end as a success.
        if (run->Aborted) {
            status = 3;
            text = u"Połączenie zostało przerwane przez użytkownika."_s;
            body.clear();
        }
        run->Post([this, status, text, body] { Finished(status, text, body); });
    }).detach();
}

// Only raises the flag and returns; the run ends later, when the worker's Finished arrives with
// status 3 and leads to DoError.
void TInetFileReader::Stop()
{
    if (m_Run)
        m_Run->Aborted = true;
}

void TInetFileReader::Finished(int Status, const QString& Text, const QByteArray& Bytes)
{
    // Released before the handlers are called, so a handler can already Start the next run.
    m_Run.reset();
    StatusCode = Status;
    // The worker checked the signature on the way to 200 only when one was required.
    m_Verified = Status == 200 && SignatureRequired && PublicKey.size() == 32;
    // ErrorText is written only on failure; after a success it still holds whatever an earlier run
    // left there.
    if (Status == 200)
        Stream = Bytes;
    else {
        ErrorText = Text;
        Stream.clear();
    }
    if (Status == 200)
        DoAfterRead();
    else
        DoError();
}

void TInetFileReader::DoAfterRead()
{
    if (OnAfterRead)
        OnAfterRead(this);
}

void TInetFileReader::DoError()
{
    if (OnError)
        OnError(this);
}

void TInetFileReader::DoProgress(qint64 Bytes, qint64 Max)
{
    if (OnProgress)
        OnProgress(this, Bytes, Max);
}

// --- The installer ----------------------------------------------------------------------------------------

QString LastUrlSegment(const QString& URL) { return URL.mid(URL.lastIndexOf(u'/') + 1); }

// Takes just the file kind from the address: "pkg/Setup-2.TAR.GZ?x=1" becomes "setup-2.tar.gz" and
// gives "zefo2007-aktualizacja.tar.gz".
QString InstallerFileName(const QString& URL)
{
    QString segment = LastUrlSegment(URL).section(u'?', 0, 0).section(u'#', 0, 0).toLower();
    static const QStringList kinds{u".tar.gz"_s, u".tar.xz"_s, u".tar.bz2"_s, u".tgz"_s,      u".zip"_s,
                                   u".deb"_s,    u".rpm"_s,    u".appimage"_s, u".flatpak"_s, u".exe"_s,
                                   u".msi"_s};
    // The length test refuses a bare ".zip" with no name before it, which falls through to ".bin".
    for (const QString& kind : kinds)
        if (segment.endsWith(kind) && segment.size() > kind.size())
            return u"zefo2007-aktualizacja"_s + kind;
    return u"zefo2007-aktualizacja.bin"_s;
}

// Returns an empty string when there is no documents folder or the private one cannot be made;
// callers must test for it.
QString UpdateKeepFolder()
{
    const QString documents = GetDocumentsDir(true);
    if (documents.isEmpty())
        return {};
    const QString folder = QDir(documents).filePath(u"Aktualizacje"_s);
    return MakePrivateFolder(folder) ? folder : QString();
}

// Parameters are split at spaces, so a single argument cannot contain one; an empty string passes
// no arguments.
bool StartInstaller(const QString& FileName, const QString& Parameters)
{
    return ShellServices::startProgramFile(FileName, Parameters.split(u' ', Qt::SkipEmptyParts));
}

TActualSelfApplication::TActualSelfApplication() = default;

TActualSelfApplication::~TActualSelfApplication() = default;

void TActualSelfApplication::StartDownload()
{
    if (Running())
        return;
    m_Target.clear();
    // The server's name for the file decides nothing about where it is written.
    const QString folder = UpdateKeepFolder();
    // Without a folder the bare name serves only the message below.
    const QString target = folder.isEmpty() ? InstallerFileName(URL) : folder + u'/' + InstallerFileName(URL);
    // An earlier package stays until the new one has arrived whole and verified.
    const QFileInfo existing(target);
    // Tested before downloading, so a large transfer is not spent on a place that cannot take it.
    // A refusal shows the message and calls neither OnAfterRead nor OnError.
    if (folder.isEmpty() || !QFileInfo(folder).isWritable() || (existing.exists() && !existing.isFile())) {
        Questions::message(u"Nie mogę utworzyć pliku %1 !"_s.arg(target), u"Błąd"_s, Questions::Kind::Error);
        return;
    }
    m_Target = target;
    Start();
}

void TActualSelfApplication::DoAfterRead()
{
    bool written = false;
    // Verified is true only when a signature was required and held, so a download made without
    // that requirement is not written and ends with status 4.
    if (!m_Target.isEmpty() && Verified()) {
        SafeFile f(m_Target, FileAccess::OwnerOnly);
        if (f.open())
            written = f.write(Stream) && f.commit();
        // The package is started as a program: its owner may run it, nobody else reads it.
        written = written
                  && QFile::setPermissions(m_Target,
                                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (!written) {
        StatusCode = Verified() ? 1 : 4;
        ErrorText = Verified() ? u"Nie mogę utworzyć pliku %1 !"_s.arg(m_Target)
                               : u"Pobrany plik nie ma prawidłowego podpisu cyfrowego, więc został odrzucony."_s;
        m_Target.clear();
        // A package that could not be stored turns the finished download into a failure: OnError
        // is called and OnAfterRead is not.
        TInetFileReader::DoError();
        return;
    }
    if (Questions::ask(u"Aktualizacja została pobrana. Aplikacja zostanie zamknięta i uruchomiony instalator."_s,
                       u"Informacja"_s, Questions::Button::Ok | Questions::Button::Cancel, Questions::Button::Ok,
                       Questions::Kind::Information)
        == Questions::Button::Ok) {
        if (StartInstaller(m_Target, QString())) {
            // The default quit is queued, so this method still returns normally and the handler at
            // its end runs before the program closes.
            if (OnTerminate)
                OnTerminate();
            else
                QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        } else {
            Questions::message(u"Nie udało się uruchomić instalatora %1.\nPlik pozostaje w folderze %2."_s.arg(
                                   QFileInfo(m_Target).fileName(), QDir::toNativeSeparators(QFileInfo(m_Target).absolutePath())),
                               u"Błąd"_s, Questions::Kind::Error);
        }
    }
    // Reached after Cancel and after a failed installer start too; in both cases the package stays
    // on disk.
    TInetFileReader::DoAfterRead();
}

void TActualSelfApplication::DoError()
{
    // Nothing was written: a package is written only whole and verified.
    m_Target.clear();
    TInetFileReader::DoError();
}
