#include "FakeNntpServer.h"

#include <QFile>
#include <QSslSocket>
#include <QTimer>

// Makes the socket of each connection: a QSslSocket with the certificate while TLS is served.
class FakeNntpServer::Listener : public QTcpServer {
public:
    explicit Listener(FakeNntpServer& owner) : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (owner_.tls_ == Tls::None) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(descriptor)) {
            delete s;
            return;
        }
        s->setLocalCertificate(owner_.certificate_);
        s->setPrivateKey(owner_.key_);
        QObject::connect(s, &QSslSocket::encrypted, &owner_,
                         [this] { ++owner_.encryptedConnections; });
        if (owner_.tls_ == Tls::Implicit)
            s->startServerEncryption();
        addPendingConnection(s);
    }

private:
    FakeNntpServer& owner_;
};

FakeNntpServer::FakeNntpServer(QObject* parent)
    : QObject(parent), server_(std::make_unique<Listener>(*this))
{
    connect(server_.get(), &QTcpServer::newConnection, this, &FakeNntpServer::onNewConnection);
    server_->listen(QHostAddress::LocalHost, 0);
}

FakeNntpServer::~FakeNntpServer() = default;

quint16 FakeNntpServer::port() const
{
    return server_->serverPort();
}

bool FakeNntpServer::serveTls(Tls mode, const QString& certFile, const QString& keyFile)
{
    QFile cert(certFile);
    QFile key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    certificate_ = QSslCertificate(&cert, QSsl::Pem);
    key_ = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
    tls_ = mode;
    return !certificate_.isNull() && !key_.isNull();
}

void FakeNntpServer::onNewConnection()
{
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        ++connections;
        client_ = s;
        buffer_.clear();
        inArticle_ = false;
        sendingLong_ = false;
        queued_.clear();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, &FakeNntpServer::onReadyRead);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto* tls = qobject_cast<QSslSocket*>(s);
        if (tls && tls->mode() == QSslSocket::SslServerMode && !tls->isEncrypted())
            connect(tls, &QSslSocket::encrypted, this, &FakeNntpServer::greet);
        else
            greet();
    }
}

void FakeNntpServer::greet()
{
    if (onGreeting && onGreeting(*this))
        return;
    if (!greetingPieces.isEmpty())
        sendInPieces(greetingPieces);
    else if (!greeting.isEmpty())
        send(greeting);
}

void FakeNntpServer::startTls()
{
    auto* tls = qobject_cast<QSslSocket*>(client_.data());
    send("382 Continue with TLS negotiation\r\n" + afterStartTls);
    buffer_.clear();
    tls->startServerEncryption();
}

void FakeNntpServer::send(const QByteArray& bytes)
{
    if (sendingLong_) {
        queued_ += bytes;
        return;
    }
    if (client_ && client_->state() == QAbstractSocket::ConnectedState) {
        client_->write(bytes);
        client_->flush();
    }
}

void FakeNntpServer::sendLong(const QByteArray& head, qint64 size, char fill,
                              const QByteArray& tail)
{
    if (!client_)
        return;
    send(head);
    sendingLong_ = true;
    longLeft_ = size;
    longPiece_ = QByteArray(1024 * 1024, fill);
    longTail_ = tail;
    connect(client_, &QTcpSocket::bytesWritten, this, &FakeNntpServer::continueLong,
            Qt::UniqueConnection);
    continueLong();
}

void FakeNntpServer::continueLong()
{
    if (!sendingLong_ || !client_ || client_->state() != QAbstractSocket::ConnectedState)
        return;
    while (longLeft_ > 0 && client_->bytesToWrite() < longPiece_.size()) {
        const qint64 n = qMin<qint64>(longLeft_, longPiece_.size());
        client_->write(longPiece_.constData(), n);
        longLeft_ -= n;
    }
    if (longLeft_ > 0)
        return;
    sendingLong_ = false;
    longPiece_.clear();
    if (closeAfterLong) {
        send(longTail_);
        closeClient();
    } else {
        send(longTail_ + queued_);
    }
    queued_.clear();
}

void FakeNntpServer::sendInPieces(const QList<QByteArray>& pieces, int gapMs)
{
    splitsWanted_ = int(pieces.size()) - 1;
    piecesSplit_ = 0;
    if (pieces.isEmpty())
        return;
    if (watched_) {
        pendingPieces_ = pieces.mid(1);
        pieceGapMs_ = gapMs;
        awaitingArrival_ = true;
        send(pieces.first());
        return;
    }
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i];
        if (i == 0)
            send(piece);
        else
            QTimer::singleShot(gapMs * i, this, [this, piece] { send(piece); });
    }
}

void FakeNntpServer::watchClient(QTcpSocket* client)
{
    if (watched_)
        watched_->disconnect(this);
    watched_ = client;
    if (client)
        connect(client, &QTcpSocket::readyRead, this, &FakeNntpServer::clientArrival);
}

void FakeNntpServer::clientArrival()
{
    // Only an arrival after the piece has left this end can be that piece.
    if (!awaitingArrival_ || pendingPieces_.isEmpty() || !client_ || client_->bytesToWrite() > 0)
        return;
    awaitingArrival_ = false;
    QTimer::singleShot(pieceGapMs_, this, [this] {
        if (pendingPieces_.isEmpty())
            return;
        ++piecesSplit_;
        awaitingArrival_ = true;
        send(pendingPieces_.takeFirst());
    });
}

void FakeNntpServer::closeClient()
{
    if (client_)
        client_->disconnectFromHost();
}

void FakeNntpServer::stopReading()
{
    if (!client_)
        return;
    disconnect(client_, &QTcpSocket::readyRead, this, &FakeNntpServer::onReadyRead);
    // A full read buffer stops the socket reading from the system; a small receive buffer
    // there makes the client's side fill soon.
    client_->setReadBufferSize(1);
    client_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

void FakeNntpServer::holdListOpen()
{
    onCommand = [](FakeNntpServer& f, const QByteArray& line) {
        if (!line.toUpper().startsWith("LIST"))
            return false;
        f.send("215 list of newsgroups follows\r\nalt.test 0000000010 0000000001 y\r\n");
        return true;
    };
}

void FakeNntpServer::streamListWithoutEnd()
{
    onCommand = [](FakeNntpServer& f, const QByteArray& line) {
        if (!line.toUpper().startsWith("LIST"))
            return false;
        f.send("215 list of newsgroups follows\r\n");
        if (!f.endlessTimer_) {
            f.endlessTimer_ = new QTimer(&f);
            connect(f.endlessTimer_, &QTimer::timeout, &f, [&f] {
                if (!f.client_ || f.client_->state() != QAbstractSocket::ConnectedState) {
                    f.endlessTimer_->stop();
                    return;
                }
                // Keep a little queued, never more: the stream goes as fast as it is read.
                if (f.client_->bytesToWrite() > 256 * 1024)
                    return;
                QByteArray lines;
                while (lines.size() < 64 * 1024)
                    lines += "alt.endless.g" + QByteArray::number(f.endlessGroups_++)
                             + " 0000000010 0000000001 y\r\n";
                f.endlessListBytes += lines.size();
                f.client_->write(lines);
            });
        }
        f.endlessTimer_->start(1);
        return true;
    };
}

void FakeNntpServer::onReadyRead()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (!s)
        return;
    const QByteArray data = s->readAll();
    received += data;
    buffer_ += data;
    for (;;) {
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end < 0)
            break;
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 2);
        handleLine(line);
    }
}

void FakeNntpServer::handleLine(const QByteArray& line)
{
    if (inArticle_) {
        if (line == ".") {
            inArticle_ = false;
            articles.append(article_);
            if (!(onArticle && onArticle(*this, article_)))
                send("240 article posted ok\r\n");
        } else {
            article_ += line + "\r\n";
        }
        return;
    }
    commands.append(line);
    if (onCommand && onCommand(*this, line))
        return;
    answerDefault(line);
}

void FakeNntpServer::answerDefault(const QByteArray& line)
{
    const QByteArray upper = line.toUpper();
    if (upper.startsWith("AUTHINFO USER")) {
        send("381 PASS required\r\n");
    } else if (upper.startsWith("AUTHINFO PASS")) {
        send("281 authentication accepted\r\n");
    } else if (upper.startsWith("MODE READER")) {
        send("200 reader mode\r\n");
    } else if (upper.startsWith("POST")) {
        beginArticle();
        send("340 send article\r\n");
    } else if (upper.startsWith("LIST")) {
        QByteArray reply = "215 list of newsgroups follows\r\n";
        for (const QByteArray& g : groups)
            reply += g + " 0000000001 0000000001 y\r\n";
        reply += ".\r\n";
        send(reply);
    } else if (upper == "STARTTLS" && tls_ == Tls::StartTls
               && qobject_cast<QSslSocket*>(client_.data())) {
        startTls();
    } else if (upper.startsWith("QUIT")) {
        send("205 bye\r\n");
        closeClient();
    } else {
        send("500 command not recognized\r\n");
    }
}
