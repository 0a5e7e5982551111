#include "update/UInetFileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>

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

namespace {

// The status and text of a finished request: the server's status, or a code of
// the original's socket errors with a Polish text for a failure.
void describeOutcome(const HttpFetch::Result& r, qint64 expected, qint64 MaxBytes, int& status, QString& text)
{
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
                                   MaxBytes / (1024 * 1024));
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
}

// The signature file beside Url (Url followed by ".sig") signs Signed with the key.
bool signatureHolds(const HttpFetch::Request& Req, const QByteArray& Signed, const QByteArray& Key)
{
    HttpFetch::Request sigReq = Req;
    sigReq.Url = Req.Url + u".sig"_s;
    sigReq.Progress = nullptr;
    sigReq.MaxBytes = 4096;
    const HttpFetch::Result sig = HttpFetch::Get(sigReq);
    return sig.Fail == HttpFetch::Failure::None && sig.Status == 200 && VerifyDetachedSignature(Signed, sig.Body, Key);
}

}   // namespace

void TInetFileReader::Start()
{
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
            describeOutcome(r, expected, req.MaxBytes, status, text);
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
            if (status == 200 && needSignature && !run->Aborted && !signatureHolds(req, prefix + body, key)) {
                status = 4;
                text = u"Pobrany plik nie ma prawidłowego podpisu cyfrowego, więc został odrzucony."_s;
                body.clear();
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
    // The worker checked the signature on the way to 200 only when one was required.
    m_Verified = Status == 200 && SignatureRequired && PublicKey.size() == 32;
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

QString UpdateKeepFolder()
{
    const QString documents = GetDocumentsDir(true);
    if (documents.isEmpty())
        return {};
    const QString folder = QDir(documents).filePath(u"Aktualizacje"_s);
    return MakePrivateFolder(folder) ? folder : QString();
}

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
    const QString target = folder.isEmpty() ? InstallerFileName(URL) : folder + u'/' + InstallerFileName(URL);
    // An earlier package stays until the new one has arrived whole and verified.
    const QFileInfo existing(target);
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
        TInetFileReader::DoError();
        return;
    }
    if (Questions::ask(u"Aktualizacja została pobrana. Aplikacja zostanie zamknięta i uruchomiony instalator."_s,
                       u"Informacja"_s, Questions::Button::Ok | Questions::Button::Cancel, Questions::Button::Ok,
                       Questions::Kind::Information)
        == Questions::Button::Ok) {
        if (StartInstaller(m_Target, QString())) {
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
    TInetFileReader::DoAfterRead();
}

void TActualSelfApplication::DoError()
{
    // Nothing was written: a package is written only whole and verified.
    m_Target.clear();
    TInetFileReader::DoError();
}
