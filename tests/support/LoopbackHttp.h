#pragma once
// A tiny HTTP server on loopback for tests of web fetches. It answers on
// the test's own event loop, which the fetching code keeps turning: a path
// given a body gets it, a stalled path is accepted and never answered, a
// path given a raw answer gets those bytes, anything else gets 404.

#include <QHash>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace kest::test {

class LoopbackHttp {
public:
    LoopbackHttp()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void serve(const QString& path, const QByteArray& body) { raw_.insert(path, ok(body)); }
    void answer(const QString& path, const QByteArray& response) { raw_.insert(path, response); }
    void stall(const QString& path) { stalled_.insert(path); }
    // Called with each request's path when it arrives.
    std::function<void(const QString& path)> OnRequest;
    // A port that refuses connections.
    static quint16 refusedPort()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        return port;
    }

private:
    static QByteArray ok(const QByteArray& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QString path = QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")).split(' ').value(1));
        pending_.remove(socket);
        if (OnRequest) {
            OnRequest(path);
        }
        if (stalled_.contains(path)) {
            return;
        }
        socket->write(raw_.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QString, QByteArray> raw_;
    QSet<QString> stalled_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

} // namespace kest::test
