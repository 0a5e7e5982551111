#include "update/UInetFileReader.h"

#include <QDesktopServices>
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
#include "platform/Questions.h"
#include "platform/SafeFile.h"
#include "platform/TempDir.h"
#include "update/UProxySettings.h"
#include "update/USignature.h"

using namespace Qt::StringLiterals;

namespace {
std::atomic<long> g_connectTimeout{30};
std::atomic<long> g_stallTimeout{60};

QString wrongSizeText(qint64 Expected)
{
    return u"Pobrany plik nie ma wielkości podanej w informacji o aktualizacji (%1 bajtów), więc został odrzucony."_s
        .arg(Expected);
}
}

// What the worker shares with its reader. The reader's context goes when the reader
// does; from then on the worker's reports go nowhere.
struct TInetFileReader::Run {
    std::atomic<bool> Aborted{false};
    std::mutex Lock;
    QObject* Context = nullptr;

    template <typename F>
    void Post(F&& Call)
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Context)
            QMetaObject::invokeMethod(Context, std::forward<F>(Call), Qt::QueuedConnection);
    }
};

void TInetFileReader::SetTimeouts(long ConnectSeconds, long StallSeconds)
{
    g_connectTimeout = ConnectSeconds;
    g_stallTimeout = StallSeconds;
}

TInetFileReader::TInetFileReader()
    : PublicKey(UpdatePublicKey())
    , m_Context(std::make_unique<QObject>())
{
}

TInetFileReader::~TInetFileReader()
{
    if (m_Run) {
        m_Run->Aborted = true;
        std::lock_guard<std::mutex> guard(m_Run->Lock);
        m_Run->Context = nullptr;
    }
}

void TInetFileReader::Start()
{
    if (m_Run)
        return;
    Stream.clear();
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
    req.Abort = &run->Aborted;
    if (ExpectedSize >= 0)
        req.MaxBytes = ExpectedSize;
    const bool needSignature = SignatureRequired;
    const QByteArray key = PublicKey;
    const QByteArray prefix = SignedPrefix;
    const qint64 expected = ExpectedSize;

    std::thread([this, run, req, needSignature, key, prefix, expected]() mutable {
        QElapsedTimer sinceReport;
        sinceReport.start();
        qint64 reported = -1;
        req.Progress = [this, run, &sinceReport, &reported](qint64 Received, qint64 Total) {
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
            text = r.ErrorText;
            using F = HttpFetch::Failure;
            switch (r.Fail) {
            case F::None:
                if (status != 200)
                    text = u"Serwer odpowiedział kodem %1."_s.arg(status);
                break;
            case F::Resolve:
                status = 11001;
                text = u"Nie znaleziono serwera (%1).\nSprawdź, czy połączenie internetowe jest aktywne."_s.arg(text);
                break;
            case F::Connect:
                status = 10061;
                text = u"Nie udało się połączyć z serwerem (%1)."_s.arg(text);
                break;
            case F::TimedOut:
                status = 10060;
                text = u"Serwer nie odpowiada - przekroczono czas oczekiwania (%1)."_s.arg(text);
                break;
            case F::Proxy: status = 90001; break;
            case F::Partial:
                status = 2;
                text = u"Plik nie został pobrany w całości."_s;
                break;
            case F::TooLarge:
                status = expected >= 0 ? 5 : 1;
                text = expected >= 0 ? wrongSizeText(expected)
                                     : u"Plik jest większy niż dopuszczalne %1 MB, więc pobieranie przerwano."_s.arg(
                                           req.MaxBytes / (1024 * 1024));
                break;
            case F::Protocol:
                status = 1;
                text = u"Adres pliku (także po przekierowaniu) nie jest adresem http ani https, więc pliku nie "
                       u"pobrano."_s;
                break;
            case F::Aborted:
            case F::Other:
                if (status <= 0 || status == 200)
                    status = 1;
                text = u"Błąd połączenia z serwerem (%1)."_s.arg(text);
                break;
            }
            if (status == 200 && r.Announced >= 0 && r.Body.size() < r.Announced) {
                status = 2;
                text = u"Plik nie został pobrany w całości."_s;
            }
            body = std::move(r.Body);
            if (status == 200 && expected >= 0 && body.size() != expected) {
                status = 5;
                text = wrongSizeText(expected);
                body.clear();
            }
            if (status == 200 && needSignature && !run->Aborted) {
                HttpFetch::Request sigReq = req;
                sigReq.Url = req.Url + u".sig"_s;
                sigReq.Progress = nullptr;
                sigReq.MaxBytes = 4096;
                const HttpFetch::Result sig = HttpFetch::Get(sigReq);
                if (sig.Fail != HttpFetch::Failure::None || sig.Status != 200
                    || !VerifyDetachedSignature(prefix + body, sig.Body, key)) {
                    status = 4;
                    text = u"Pobrany plik nie ma prawidłowego podpisu cyfrowego, więc został odrzucony."_s;
                    body.clear();
                }
            }
        } catch (const std::exception& e) {
            status = 1;
            text = QString::fromUtf8(e.what());
        }
        if (run->Aborted) {
            status = 3;
            text = u"Połączenie zostało przerwane przez użytkownika."_s;
            body.clear();
        }
        run->Post([this, status, text, body] { Finished(status, text, body); });
    }).detach();
}

void TInetFileReader::Stop()
{
    if (m_Run)
        m_Run->Aborted = true;
}

void TInetFileReader::Finished(int Status, const QString& Text, const QByteArray& Bytes)
{
    m_Run.reset();
    StatusCode = Status;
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

QString InstallerFileName(const QString& URL)
{
    QString segment = LastUrlSegment(URL).section(u'?', 0, 0).section(u'#', 0, 0).toLower();
    static const QStringList kinds{u".tar.gz"_s, u".tar.xz"_s, u".tar.bz2"_s, u".tgz"_s,      u".zip"_s,
                                   u".deb"_s,    u".rpm"_s,    u".appimage"_s, u".flatpak"_s, u".exe"_s,
                                   u".msi"_s};
    for (const QString& kind : kinds)
        if (segment.endsWith(kind) && segment.size() > kind.size())
            return u"zefo2007-aktualizacja"_s + kind;
    return u"zefo2007-aktualizacja.bin"_s;
}

TActualSelfApplication::TActualSelfApplication() = default;

TActualSelfApplication::~TActualSelfApplication() = default;

void TActualSelfApplication::StartDownload()
{
    if (Running())
        return;
    m_Target.clear();
    // The server's name for the file decides nothing about where it is written.
    QString folder;
    try {
        folder = PrivateTempDir::path() + u"/update"_s;
    } catch (const std::exception&) {
        Questions::message(u"Nie mogę utworzyć pliku %1 !"_s.arg(InstallerFileName(URL)), u"Błąd"_s,
                           Questions::Kind::Error);
        return;
    }
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_Target = folder + u'/' + InstallerFileName(URL);
    QFile::remove(m_Target);
    QFile probe(m_Target);
    if (!probe.open(QIODevice::WriteOnly)) {
        Questions::message(u"Nie mogę utworzyć pliku %1 !"_s.arg(m_Target), u"Błąd"_s, Questions::Kind::Error);
        m_Target.clear();
        return;
    }
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    probe.close();
    Start();
}

void TActualSelfApplication::DoAfterRead()
{
    bool written = false;
    if (!m_Target.isEmpty()) {
        SafeFile f(m_Target, FileAccess::OwnerOnly);
        if (f.open()) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            written = f.write(Stream) && f.commit();
        }
        if (!written)
            QFile::remove(m_Target);
    }
    if (written) {
        if (OnOpenFile)
            OnOpenFile(m_Target);
        else if (Questions::ask(u"Aktualizacja została pobrana i sprawdzona. Czy otworzyć folder z pobranym plikiem "
                                u"\"%1\"?\n(Plik zostanie usunięty po zamknięciu programu.)"_s
                                    .arg(QFileInfo(m_Target).fileName()),
                                u"Informacja"_s, Questions::Button::Ok | Questions::Button::Cancel,
                                Questions::Button::Ok, Questions::Kind::Information)
                 == Questions::Button::Ok)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_Target).absolutePath()));
    } else if (!m_Target.isEmpty()) {
        StatusCode = 1;
        ErrorText = u"Nie mogę utworzyć pliku %1 !"_s.arg(m_Target);
        m_Target.clear();
        TInetFileReader::DoError();
        return;
    }
    TInetFileReader::DoAfterRead();
}

void TActualSelfApplication::DoError()
{
    // Nothing unverified or partial stays behind.
    if (!m_Target.isEmpty())
        QFile::remove(m_Target);
    m_Target.clear();
    TInetFileReader::DoError();
}
