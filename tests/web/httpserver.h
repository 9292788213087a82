#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velmora::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for the browser tests: fixed pages by
// path, 404 for the rest, one request per connection. A held path is answered
// only once released, so a test can look at the window while a load is still
// under way. Requests larger than 64 KiB are dropped.
class HttpServer : public QObject {
public:
    HttpServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, &HttpServer::accept);
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return server_.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    void page(const QString &path, const QByteArray &html) { pages_.insert(path, html); }
    void hold(const QString &path) { held_.insert(path); }
    void release(const QString &path)
    {
        held_.remove(path);
        const auto waiting = waiting_.values(path);
        waiting_.remove(path);
        for (const QPointer<QTcpSocket> &socket : waiting) {
            if (socket)
                answer(socket, path);
        }
    }

    // Decoded paths, in the order the requests arrived.
    QStringList requests;
    bool requested(const QString &path) const { return requests.contains(path); }

private:
    void accept()
    {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { buffers_.remove(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers_[socket];
        buffer += socket->readAll();
        if (buffer.size() > 64 * 1024) {
            buffers_.remove(socket);
            socket->abort();
            return;
        }
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(socket);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        const QString path = requestLine.size() >= 2
                                 ? QUrl::fromEncoded(requestLine[1]).path(QUrl::FullyDecoded)
                                 : QString();
        requests.append(path);
        if (held_.contains(path))
            waiting_.insert(path, socket);
        else
            answer(socket, path);
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        const auto found = pages_.constFind(path);
        const QByteArray body = found != pages_.constEnd() ? *found : QByteArray("not found");
        QByteArray response = found != pages_.constEnd() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        response += "Content-Type: text/html; charset=utf-8\r\n";
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
        response += body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QHash<QString, QByteArray> pages_;
    QSet<QString> held_;
    QMultiHash<QString, QPointer<QTcpSocket>> waiting_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    // Last, so that it and its sockets go first: a socket closed on the way
    // out still reaches the members above.
    QTcpServer server_;
};

} // namespace velmora::test
