// The update's HTTP client (libcurl), its signature check (libcrypto) and the desktop
// secret store (QtKeychain), built as
// a library of their own that the program loads on first use (platform/NetSecretLibrary.h).
#include <QEventLoop>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <qt6keychain/keychain.h>

#include <memory>
#include <mutex>

#include "platform/NetSecretLibrary.h"

namespace {
using namespace HttpFetch;


// Transfers may begin on several threads: call_once lets one of them initialise libcurl while the
// others wait.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The user pointer of both callbacks. It borrows the request and result of the running CurlGet, so
// it is valid only during that call.
struct Transfer {
    const Request* Req = nullptr;
    Result* Res = nullptr;
    // Set by WriteBody so that FailureOf can tell its own stop from another write error.
    bool TooLarge = false;
};

// Any return value other than n makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t WriteBody(char* Data, size_t Size, size_t Count, void* User)
{
    auto* t = static_cast<Transfer*>(User);
    const size_t n = Size * Count;
    // Tested before appending, so the body never grows past MaxBytes. With a limit of 100 and 90
    // bytes held, 10 more are taken and 11 stop the transfer. This also catches answers that
    // announce no length.
    if (t->Res->Body.size() + qint64(n) > t->Req->MaxBytes) {
        t->TooLarge = true;
        t->Res->Body = QByteArray();
        return 0;
    }
    t->Res->Body.append(Data, qsizetype(n));
    return n;
}

// libcurl calls this during the transfer even when no data arrives, so an abort is noticed on a
// stalled connection too. A non-zero return ends it with CURLE_ABORTED_BY_CALLBACK.
int XferInfo(void* User, curl_off_t Total, curl_off_t Now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(User);
    if (t->Req->Abort && t->Req->Abort->load())
        return 1;
    // Runs on the thread that called CurlGet. Total is 0 while the length is unknown.
    if (t->Req->Progress)
        t->Req->Progress(qint64(Now), qint64(Total));
    return 0;
}


// The strings a request's proxy settings give libcurl, kept while the handle lives.
struct ProxyStrings {
    // SetProxy also reads these back: an empty httpProxy or socksProxy means that proxy was not
    // set.
    QByteArray httpProxy, httpUser, httpPassword, socksProxy, socksUser, socksPassword;
};

// The HTTP proxy (with basic or NTLM authentication, reached through a SOCKS server when
// both are set) or the SOCKS proxy alone; none set: no proxy, not even the environment's.
void SetProxy(CURL* curl, const Proxy& p, ProxyStrings& S)
{
    if (p.HttpProxy && !p.HttpHost.isEmpty()) {
        S.httpProxy = QStringLiteral("http://%1:%2").arg(p.HttpHost).arg(p.HttpPort).toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, S.httpProxy.constData());
        // Method 0 sends no credentials, 2 means NTLM, and any other value means basic.
        if (p.HttpAuthMethod != 0) {
            S.httpUser = p.HttpUser.toUtf8();
            S.httpPassword = p.HttpPassword.toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, S.httpUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, S.httpPassword.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, p.HttpAuthMethod == 2 ? CURLAUTH_NTLM : CURLAUTH_BASIC);
        }
        if (p.SocksType != 0 && !p.SocksHost.isEmpty()) {
            // The HTTP proxy itself is reached through the SOCKS server.
            static const char* schemes[] = {"", "socks4", "socks4a", "socks5h"};
            // qBound keeps the type inside the table: 7 is taken as 3, "socks5h".
            S.socksProxy = QStringLiteral("%1://%2:%3")
                               .arg(QString::fromLatin1(schemes[qBound(1, p.SocksType, 3)]), p.SocksHost)
                               .arg(p.SocksPort)
                               .toUtf8();
            curl_easy_setopt(curl, CURLOPT_PRE_PROXY, S.socksProxy.constData());
        }
    } else if (p.SocksType != 0 && !p.SocksHost.isEmpty()) {
        // Same order as the schemes above, so a type means the same in both roles. The elements
        // are long because curl_easy_setopt reads this option as a long.
        static const long types[] = {0, CURLPROXY_SOCKS4, CURLPROXY_SOCKS4A, CURLPROXY_SOCKS5_HOSTNAME};
        S.socksProxy = QStringLiteral("%1:%2").arg(p.SocksHost).arg(p.SocksPort).toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, S.socksProxy.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, types[qBound(1, p.SocksType, 3)]);
    } else {
        // No proxy of ours: neither one from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    if (p.SocksType != 0 && p.SocksAuthorization && !S.socksProxy.isEmpty()) {
        S.socksUser = p.SocksUser.toUtf8();
        S.socksPassword = p.SocksPassword.toUtf8();
        // A SOCKS server used alone is libcurl's main proxy and takes the ordinary proxy login. In
        // front of an HTTP proxy those options belong to the HTTP proxy, so the SOCKS login has to
        // travel in the pre-proxy address.
        if (S.httpProxy.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, S.socksUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, S.socksPassword.constData());
        } else {
            curl_easy_setopt(curl, CURLOPT_PRE_PROXY, nullptr);
            S.socksProxy = QStringLiteral("%1://%2:%3@%4:%5")
                               .arg(p.SocksType == 3 ? QStringLiteral("socks5h") : QStringLiteral("socks4a"),
                                    QString::fromLatin1(QUrl::toPercentEncoding(p.SocksUser)),
                                    QString::fromLatin1(QUrl::toPercentEncoding(p.SocksPassword)),
                                    p.SocksHost)
                               .arg(p.SocksPort)
                               .toUtf8();
            curl_easy_setopt(curl, CURLOPT_PRE_PROXY, S.socksProxy.constData());
        }
    }
}

// Must keep the same conditions as SetProxy: FailureOf relies on it to decide whether a failed
// connection was the proxy's.
bool UsesProxy(const Proxy& p)
{
    return (p.HttpProxy && !p.HttpHost.isEmpty()) || (p.SocksType != 0 && !p.SocksHost.isEmpty());
}

// ConnectCode: the HTTP proxy's answer to CONNECT, 0 when there was none. WayOpen: the
// proxy let the request through (answered CONNECT, or the request went out when no CONNECT
// was needed); a time-out before that is the proxy's.
Failure FailureOf(CURLcode code, bool TooLarge, bool ViaProxy, long ConnectCode, bool WayOpen)
{
    // The answer to CONNECT goes before libcurl's code, which does not say why the tunnel was
    // refused. 407 has to be tested first, as the next test covers it too; a 200 falls through to
    // the code.
    if (ConnectCode == 407)
        return Failure::ProxyAuth;
    if (ConnectCode >= 300)
        return Failure::Proxy;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return Failure::Aborted;
    case CURLE_COULDNT_RESOLVE_HOST: return Failure::Resolve;
    case CURLE_COULDNT_RESOLVE_PROXY: return Failure::ProxyUnreachable;
    case CURLE_PROXY: return Failure::Proxy;
    // Through a proxy the only connection made is to the proxy.
    case CURLE_COULDNT_CONNECT: return ViaProxy ? Failure::ProxyUnreachable : Failure::Connect;
    // With an https address behind an HTTP proxy, silence before the CONNECT answer is
    // ProxyTimedOut; silence after a 200 is TimedOut.
    case CURLE_OPERATION_TIMEDOUT: return ViaProxy && !WayOpen ? Failure::ProxyTimedOut : Failure::TimedOut;
    case CURLE_PARTIAL_FILE: return Failure::Partial;
    case CURLE_UNSUPPORTED_PROTOCOL: return Failure::Protocol;
    // Comes from the announced length; a body that outgrows the limit unannounced arrives as the
    // write error below.
    case CURLE_FILESIZE_EXCEEDED: return Failure::TooLarge;
    case CURLE_WRITE_ERROR: return TooLarge ? Failure::TooLarge : Failure::Other;
    case CURLE_TOO_MANY_REDIRECTS: return Failure::Redirects;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return Failure::Secure;
    default: return Failure::Other;
    }
}

// Blocks the calling thread until the transfer ends. Failures are told in the Result, not thrown.
Result CurlGet(const Request& Req)
{
    GlobalInit();
    Result res;
    CURL* curl = curl_easy_init();
    if (!curl) {
        res.Fail = Failure::Other;
        res.ErrorText = QStringLiteral("Nie można utworzyć połączenia HTTP.");
        return res;
    }
    Transfer t{&Req, &res};
    // libcurl writes here until the handle is cleaned up, so the buffer has to live as long as the
    // handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = Req.Url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, so an answer cannot lead on to another protocol such as file
    // or ftp.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Without this libcurl may use signals for time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, Req.ConnectTimeoutSeconds);
    // Together with the next option: less than one byte a second over StallTimeoutSeconds counts
    // as a time-out. The total limit applies even to a transfer that keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Req.StallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, Req.TotalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Req.MaxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this XferInfo would not run and Abort would go
    // unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    // The settings live until curl_easy_cleanup: libcurl copies strings, but keep them anyway.
    ProxyStrings proxy;
    SetProxy(curl, Req.ProxySettings, proxy);

    // An HTTP error such as 404 still gives CURLE_OK here and keeps its body, so the caller has to
    // look at Status as well.
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // No answer at all becomes -1.
    res.Status = status > 0 ? int(status) : -1;
    curl_off_t length = -1;
    // libcurl reports -1 when the server announced no length.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        res.Announced = length;
    long connectCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    const bool viaProxy = UsesProxy(Req.ProxySettings);
    if (code != CURLE_OK) {
        // The buffer stays empty when libcurl has no details; the general text for the code then
        // serves.
        res.ErrorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)).trimmed();
        // An https address through an HTTP proxy goes through a CONNECT tunnel; otherwise the
        // request leaves once the connection (a SOCKS proxy's included) is made.
        const char* scheme = nullptr;
        curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
        // The scheme is that of the last connection, so it follows redirects, and it is null if
        // there was none. Case is ignored because libcurl may give it in capitals.
        const bool tunnel = Req.ProxySettings.HttpProxy && !Req.ProxySettings.HttpHost.isEmpty() && scheme
                            && qstricmp(scheme, "https") == 0;
        curl_off_t sentAfter = 0;
        curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &sentAfter);
        // The pre-transfer time stays 0 until the request is about to be sent.
        const bool wayOpen = tunnel ? connectCode != 0 : sentAfter > 0;
        res.Fail = FailureOf(code, t.TooLarge, viaProxy, connectCode, wayOpen);
        // A tunnel refused with 403 shows 403 as the status.
        if (connectCode >= 300)
            res.Status = int(connectCode);
    } else if (status == 407 && connectCode == 0 && Req.ProxySettings.HttpProxy && !Req.ProxySettings.HttpHost.isEmpty()) {
        // A plain http request: the proxy's refusal comes as the answer itself.
        res.ErrorText = QStringLiteral("The proxy answered 407");
        res.Fail = Failure::ProxyAuth;
    }
    // A body cut short, or the proxy's own refusal page, must not pass for the requested data.
    if (res.Fail != Failure::None)
        res.Body = QByteArray();
    // Last, because scheme points into memory the handle owns.
    curl_easy_cleanup(curl);
    return res;
}


// Turns an asynchronous keychain job into a blocking call. Timers and other events still run in
// the nested loop, so code they trigger can re-enter the caller.
template <typename Job>
bool RunJob(Job& job)
{
    // The jobs live on their callers' stacks and must not delete themselves.
    job.setAutoDelete(false);
    // With no secret store available the job fails instead of keeping the secret in plain text.
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before the start, so that the end of the job cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

bool WriteSecret(const QString& Service, const QString& Key, const QString& Secret)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(Key);
    job.setTextData(Secret);
    return RunJob(job);
}

// On failure Secret is left untouched. A null Secret only asks whether the entry can be read.
bool ReadSecret(const QString& Service, const QString& Key, QString* Secret)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(Key);
    if (!RunJob(job))
        return false;
    if (Secret)
        *Secret = job.textData();
    return true;
}

bool RemoveSecret(const QString& Service, const QString& Key)
{
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(Key);
    return RunJob(job);
}

bool VerifyEd25519(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey)
{
    // The raw sizes of an Ed25519 key and signature. The key call below reads 32 bytes whatever
    // the array holds, so this test has to come first.
    if (PublicKey.size() != 32 || Signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(PublicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; the data must then be passed whole
    // in one EVP_DigestVerify call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // 1 is a match, 0 a wrong signature, and errors may be negative, so only a comparison with 1
    // will do.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
                            size_t(Signature.size()), reinterpret_cast<const unsigned char*>(Data.constData()),
                            size_t(Data.size())) == 1;
}

// Filled by position: the order must follow the fields of NetSecretLibrary::Api.
const NetSecretLibrary::Api kApi{NetSecretLibrary::kVersion, &CurlGet,     &WriteSecret,
                                 &ReadSecret,                &RemoveSecret, &VerifyEd25519};

}   // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as written. The table is
// static: the caller does not free it, and it is valid only while the library stays loaded.
extern "C" Q_DECL_EXPORT const NetSecretLibrary::Api* zefo_netsecret_api()
{
    return &kApi;
}
