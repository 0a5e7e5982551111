#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// One HTTP(S) GET through libcurl, run on the calling thread (a worker's). Only http
// and https addresses are fetched, redirects too; the system's certificates are checked.
namespace HttpFetch {

struct Proxy {
    bool HttpProxy = false;         // a standard HTTP proxy
    QString HttpHost;
    quint16 HttpPort = 0;
    int HttpAuthMethod = 0;         // 0 none, 1 Basic, 2 NTLM
    QString HttpUser;
    QString HttpPassword;
    int SocksType = 0;              // 0 none, 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5
    QString SocksHost;
    quint16 SocksPort = 0;
    bool SocksAuthorization = false;
    QString SocksUser;
    QString SocksPassword;
};

struct Request {
    QString Url;
    Proxy ProxySettings;
    long ConnectTimeoutSeconds = 30;
    // The transfer is given up when less than one byte a second arrives for this long.
    long StallTimeoutSeconds = 60;
    // The whole transfer, connection included, is given up after this long.
    long TotalTimeoutSeconds = 120;
    // A body larger is refused; what was held of it is given back.
    qint64 MaxBytes = qint64(64) * 1024 * 1024;
    // Bytes so far and the announced total (0 when unknown); called on the worker often,
    // also when nothing new arrived.
    std::function<void(qint64 Received, qint64 Total)> Progress;
    // Set from another thread to end the transfer soon.
    const std::atomic<bool>* Abort = nullptr;
};

enum class Failure {
    None,
    Aborted,
    Resolve,        // the host name could not be resolved
    Connect,        // the connection was refused or failed
    TimedOut,
    Proxy,          // the proxy (HTTP or SOCKS) refused or failed
    ProxyUnreachable,   // the proxy could not be resolved or connected to
    ProxyTimedOut,  // the proxy took the connection but did not let the request through in time
    ProxyAuth,      // the HTTP proxy asked for credentials (407) or refused them
    Redirects,      // too many redirects
    Secure,         // no secure (TLS) connection could be made or verified
    TooLarge,
    Partial,        // fewer bytes than announced
    Protocol,       // not http or https, also where a redirect led
    Other,
};

struct Result {
    int Status = -1;          // the HTTP status, -1 when no status line arrived
    Failure Fail = Failure::None;
    QString ErrorText;        // the client's message of a failure, in English: for the log only
    QByteArray Body;
    qint64 Announced = -1;    // Content-Length, -1 when not given
};

Result Get(const Request& Req);

}
