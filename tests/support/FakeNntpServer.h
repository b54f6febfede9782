#pragma once
// A scriptable NNTP server on 127.0.0.1 for the cases a real server cannot show (a 281 reply to
// the user name, a reply split across two arrivals, a connection closed mid-run). It runs in the
// test's own event loop, so it answers whenever the code under test pumps events.
//
// By default it behaves like a small news server: greeting 200, AUTHINFO USER 381,
// AUTHINFO PASS 281, MODE READER 200, POST 340, article 240, LIST 215 with `groups`, QUIT 205.
// onCommand and onArticle may answer instead (return true when they did). With serveTls it
// speaks TLS, from the first byte or after STARTTLS (which it then answers 382; without TLS,
// STARTTLS is a command it does not know).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

class FakeNntpServer : public QObject {
    Q_OBJECT
public:
    explicit FakeNntpServer(QObject* parent = nullptr);
    ~FakeNntpServer() override;
    quint16 port() const;

    enum class Tls { None, Implicit, StartTls };
    // Speaks TLS on the connections that follow, with this certificate and key (PEM files);
    // false when they cannot be read.
    bool serveTls(Tls mode, const QString& certFile, const QString& keyFile);
    // Sent right after the "382 " answer to STARTTLS, in the same write, before the encryption
    // (what someone on the way could slip in).
    QByteArray afterStartTls;
    int encryptedConnections = 0; // connections whose TLS handshake completed

    // Sent when a client connects; empty sends nothing.
    QByteArray greeting = "200 fake news server ready (posting ok)\r\n";
    // When not empty, sent instead of `greeting` as sendInPieces sends pieces.
    QList<QByteArray> greetingPieces;
    // A client connected; return true when the handler greeted it (or chose not to), instead
    // of `greeting` and `greetingPieces`.
    std::function<bool(FakeNntpServer&)> onGreeting;
    // Answered to LIST, one group name a line.
    QList<QByteArray> groups;
    // A command line arrived (without its CR LF); return true when the handler answered it.
    std::function<bool(FakeNntpServer&, const QByteArray& line)> onCommand;
    // An article arrived (the lines between the 340 reply and the terminating ".", wire format,
    // each with its CR LF); return true when the handler answered it.
    std::function<bool(FakeNntpServer&, const QByteArray& article)> onArticle;

    // Send to the connected client at once.
    void send(const QByteArray& bytes);
    // Sends head, then `size` bytes of `fill`, then tail, a piece at a time as the client takes
    // them, so that a reply of any length is never held whole here. What is sent meanwhile
    // follows the tail.
    void sendLong(const QByteArray& head, qint64 size, char fill, const QByteArray& tail);
    // The connection is closed once a long reply has gone out (and nothing queued after it is
    // sent).
    bool closeAfterLong = false;
    // Send each piece as an arrival of its own, gapMs apart. With a watched client, each piece
    // after the first goes out only once the piece before it has arrived at the client (gapMs
    // after that arrival), so the pieces can never merge into one arrival; splitsConfirmed()
    // then tells that every split of the last sendInPieces really happened.
    void sendInPieces(const QList<QByteArray>& pieces, int gapMs = 50);
    // The socket of the code under test. Connect its own reading first: the arrival is noticed
    // after the code under test has read it.
    void watchClient(QTcpSocket* client);
    bool splitsConfirmed() const { return piecesSplit_ > 0 && piecesSplit_ == splitsWanted_; }
    // Close the client's connection.
    void closeClient();
    // From now on nothing more is read from the client: the connection's buffers fill and the
    // client's writes stay unsent (a server that stopped reading). The next connection is read
    // as usual.
    void stopReading();
    // From now on LIST gets its first reply line and one group, and never its end: a group
    // download stays in progress for as long as the test wants.
    void holdListOpen();
    // From now on LIST gets its first reply line and then groups without end, as fast as the
    // client reads them, until the client's connection goes.
    void streamListWithoutEnd();
    qint64 endlessListBytes = 0; // bytes of groups streamed so far
    // Treat the following lines as an article (for a handler that answers POST itself).
    void beginArticle()
    {
        inArticle_ = true;
        article_.clear();
    }

    QList<QByteArray> commands; // every command line received, in order
    QList<QByteArray> articles; // every article received, in order
    QByteArray received;        // every byte received
    int connections = 0;

private:
    class Listener;
    void onNewConnection();
    void greet();
    void startTls();
    void onReadyRead();
    void handleLine(const QByteArray& line);
    void answerDefault(const QByteArray& line);
    void clientArrival();
    void continueLong();

    std::unique_ptr<Listener> server_;
    Tls tls_ = Tls::None;
    QSslCertificate certificate_;
    QSslKey key_;
    QPointer<QTcpSocket> client_;
    QByteArray buffer_;
    bool inArticle_ = false;
    QByteArray article_;
    // The pieces of the last sendInPieces still to go, and how its splits went.
    QPointer<QTcpSocket> watched_;
    QList<QByteArray> pendingPieces_;
    int pieceGapMs_ = 50;
    bool awaitingArrival_ = false;
    int splitsWanted_ = 0;
    int piecesSplit_ = 0;
    // The long reply under way: what is left of its fill, its tail, and what waits behind it.
    bool sendingLong_ = false;
    qint64 longLeft_ = 0;
    QByteArray longPiece_;
    QByteArray longTail_;
    QByteArray queued_;
    QTimer* endlessTimer_ = nullptr;
    qint64 endlessGroups_ = 0;
};
