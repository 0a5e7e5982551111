#pragma once
// A small HTTP server on 127.0.0.1 for the update tests: each path answers with a status
// and a body; a route may stop after some bytes and hold the connection open, or never
// answer at all, or drip its body.
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

struct LocalRoute {
    int Status = 200;
    QByteArray Body;
    qint64 StallAfter = -1;   // send this many body bytes, then hold the connection
    qint64 Announce = -1;     // a Content-Length other than the body's, then close
    bool Silent = false;      // read the request, answer nothing
    bool NoLength = false;    // no Content-Length: the body ends when the connection closes
    qint64 Drip = 0;          // send the body this many bytes at a time, every DripMs
    int DripMs = 0;
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets << s;
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] { serve(s, *buffer); });
            }
        });
    }
    ~LocalHttpServer() override
    {
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s)
                s->abort();
    }
    QString Url(const QString& Path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(Path);
    }
    void Route(const QString& Path, const LocalRoute& R) { m_routes.insert(Path, R); }
    // Path answers 302 with Location.
    void Redirect(const QString& Path, const QByteArray& Location)
    {
        m_routes.insert(Path, LocalRoute{302, {}});
        m_redirects.insert(Path, Location);
    }
    // Every connection so far has been closed, by either side.
    bool AllClosed() const
    {
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s && s->state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    }
    QStringList Requested;
    QStringList Heads;   // request line and headers of every request

private:
    void serve(QTcpSocket* S, QByteArray& buffer)
    {
        buffer += S->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        Heads << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n\r\n")));
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        Requested << path;
        const LocalRoute r = m_routes.value(path, LocalRoute{404, "not found"});
        if (r.Silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + (r.Status == 200 ? " OK" : " Error")
                          + "\r\nContent-Type: application/octet-stream\r\n";
        if (!r.NoLength)
            head += "Content-Length: " + QByteArray::number(r.Announce >= 0 ? r.Announce : r.Body.size()) + "\r\n";
        if (m_redirects.contains(path))
            head += "Location: " + m_redirects.value(path) + "\r\n";
        if (r.StallAfter < 0)
            head += "Connection: close\r\n";
        head += "\r\n";
        S->write(head);
        if (r.StallAfter >= 0) {
            S->write(r.Body.left(r.StallAfter));
            S->flush();
            return;
        }
        if (r.Drip > 0) {
            auto* timer = new QTimer(S);
            auto sent = std::make_shared<qint64>(0);
            QObject::connect(timer, &QTimer::timeout, S, [S, timer, sent, body = r.Body, drip = r.Drip] {
                if (S->state() != QAbstractSocket::ConnectedState || *sent >= body.size()) {
                    timer->stop();
                    S->disconnectFromHost();
                    return;
                }
                S->write(body.mid(*sent, drip));
                *sent += drip;
            });
            timer->start(r.DripMs);
            return;
        }
        S->write(r.Body);
        S->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, LocalRoute> m_routes;
    QHash<QString, QByteArray> m_redirects;
    QList<QPointer<QTcpSocket>> m_sockets;
};
