#pragma once
// A listening socket on 127.0.0.1 that takes one connection and keeps every byte it receives,
// in the test's own event loop. For checking the exact bytes a client put on the wire.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            if (!s)
                return;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received_ += s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                received_ += s->readAll();
                closed_ = true;
            });
        });
    }

    quint16 port() const { return server_.serverPort(); }
    // Connects `client` to this peer (blocking, bounded); true when connected.
    bool connect(QTcpSocket& client)
    {
        client.connectToHost(QHostAddress::LocalHost, port());
        return client.waitForConnected(5000);
    }
    const QByteArray& received() const { return received_; }
    // True once the client has closed its end and every byte was read.
    bool closed() const { return closed_; }

private:
    QTcpServer server_;
    QByteArray received_;
    bool closed_ = false;
};
