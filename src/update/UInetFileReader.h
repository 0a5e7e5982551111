#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// Fetches one file over HTTP into memory on a worker thread; progress, completion and
// failure arrive on the main thread. A file is complete only with a valid detached
// signature (the same address with ".sig" appended) unless SignatureRequired is off.
class TInetFileReader {
public:
    TInetFileReader();
    virtual ~TInetFileReader();
    TInetFileReader(const TInetFileReader&) = delete;
    TInetFileReader& operator=(const TInetFileReader&) = delete;

    QString URL;
    // 200 complete; another HTTP status, or -1 without one; 1 another failure; 2 fewer
    // bytes than announced; 3 stopped; 4 no valid signature; 5 not the size expected
    // (also too large); 6 older than an information file seen before; 90001 the proxy
    // refused; 407 the HTTP proxy wants a user name and password, or others;
    // 11001 unknown host, 10060 timed out, 10061 connection refused (also by the proxy).
    int StatusCode = 0;
    QByteArray Stream;
    QString ErrorText;
    bool SignatureRequired = true;
    QByteArray PublicKey;
    // What the signature covers in front of the file's bytes: ties a file to the release
    // it was signed for.
    QByteArray SignedPrefix;
    // When not negative the file must have exactly this many bytes; more are not fetched.
    qint64 ExpectedSize = -1;
    // Without an expected size: when not negative, a larger file is refused; more are not
    // fetched.
    qint64 MaxSize = -1;

    std::function<void(TInetFileReader* Sender)> OnAfterRead;
    std::function<void(TInetFileReader* Sender)> OnError;
    std::function<void(TInetFileReader* Sender, qint64 Bytes, qint64 Max)> OnProgress;

    void Start();
    void Stop();
    bool Running() const { return bool(m_Run); }
    // The last run ended complete with a valid signature.
    bool Verified() const { return m_Verified; }

    // Connection, stall and total time-outs of every later download, in seconds; a file of
    // a known size has its total time-out lengthened by its size.
    static constexpr long DefaultTotalTimeout = 120;
    static void SetTimeouts(long ConnectSeconds, long StallSeconds, long TotalSeconds = DefaultTotalTimeout);

protected:
    virtual void DoAfterRead();
    virtual void DoError();
    virtual void DoProgress(qint64 Bytes, qint64 Max);

private:
    struct Run;
    void Finished(int Status, const QString& Text, const QByteArray& Bytes);
    std::shared_ptr<Run> m_Run;
    bool m_Verified = false;
    std::unique_ptr<QObject> m_Context;
};

// The installer download: what was fetched and verified is kept under a name of the
// program's own in the folder "Aktualizacje" of the user's documents folder; the user is
// told the program will close and start it. Only a file whose signature verified is ever
// written or started.
class TActualSelfApplication : public TInetFileReader {
public:
    TActualSelfApplication();
    ~TActualSelfApplication() override;
    // The file written by the last complete download; empty before.
    QString TargetFile() const { return m_Target; }
    void StartDownload();
    // Ends the program once the installer runs; a queued quit unless set (tests).
    std::function<void()> OnTerminate;

protected:
    void DoAfterRead() override;
    void DoError() override;

private:
    QString m_Target;
};

// The folder a verified package is kept in: "Aktualizacje" in the user's documents folder
// (made when missing); empty when it cannot be made.
QString UpdateKeepFolder();
// Starts FileName with Parameters (split at blanks) as a process of its own, its folder as
// working folder. False when it did not start.
bool StartInstaller(const QString& FileName, const QString& Parameters);
// The name the installer is kept under: ours, with the extension of the address's last
// segment when it is one of the package and archive kinds, else ".bin".
QString InstallerFileName(const QString& URL);
// The text after the last "/" of URL.
QString LastUrlSegment(const QString& URL);
