#pragma once
// The conversation with a news server: the socket, the shared state, the connection and log-on
// sequence (encrypted with TLS from the first byte or after STARTTLS when the server's
// settings say so), the wait for one reply, the failure clean-up and the reply handler. The
// posting run and the group download both begin with connectAndLogOn().
#include "engine/NntpSession.h"
#include "engine/ServerAddress.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class EventPump;
class NntpDisplay;
class Prompter;

class NntpConversation : public QObject {
    Q_OBJECT
public:
    NntpConversation(NntpDisplay& display, Prompter& prompter, EventPump& pump, const Clock& clock,
                     QObject* parent = nullptr);
    ~NntpConversation() override;

    NntpSession s;

    // The socket: a QSslSocket, which speaks in the clear until it is encrypted.
    QTcpSocket& ws() { return *ws_; }
    // Replaces the socket (tests use one that fails in a chosen way; one that is not a
    // QSslSocket cannot encrypt, so only servers of security None are reached with it).
    void setSocket(std::unique_ptr<QTcpSocket> socket);
    // Certificate authorities to trust besides the system's. The program uses the system's
    // store alone; tests add the authority that signed their servers' certificates.
    void addCaCertificates(const QList<QSslCertificate>& authorities);
    const QList<QSslCertificate>& caCertificates() const { return extraAuthorities_; }

    // While a download runs (s.gettingGroups), arrived data goes here.
    std::function<void(const QByteArray&)> groupDataHandler;
    // The user chose to trust a certificate that did not verify: keeps its fingerprint with
    // the server. False, with the cause in `error`, when it could not be kept.
    using TrustKeeper = std::function<bool(const QString& fingerprint, QString& error)>;
    TrustKeeper trustCertificate;
    // The other connections of the work in hand (a run over several connections): Cancel stops
    // them at once through this, when it is set.
    std::function<void()> stopCompanions;

    enum class LogOnKind { Posting, Download };
    enum class LogOnOutcome {
        LoggedOn,    // connected, and logged on when a user name was given
        Aborted,     // aborted while waiting for the connection: end at once, no clean-up
        NetworkDown, // the connection request failed at once, network down; message shown
        GaveUp,      // No to the question after every third attempt
        LogOnFailed  // the log-on failed, or the connection could not be encrypted (or the
                     // user did not trust its certificate); message shown unless aborted or
                     // the user said No; the caller cleans up
    };
    // The connection and log-on sequence up to and including the password, on the server's
    // port and with its security. With a user name, or for STARTTLS, it waits for the server's
    // greeting before the first command. Nothing but STARTTLS is sent before a connection that
    // is to be encrypted is encrypted with a certificate that is accepted; when the user
    // trusts a certificate, its fingerprint goes into `connection` (and to trustCertificate)
    // and the connection is made afresh.
    LogOnOutcome connectAndLogOn(const QString& host, ServerConnection& connection,
                                 const QString& user, const QString& pass, int timeout,
                                 LogOnKind kind);
    // Waits for one reply: until replyReceived or aborted is set, or `seconds` have passed.
    // Like every wait of the conversation it also ends when the connection is gone.
    void wait(int seconds);
    // Pumps until `flag` or aborted is set, `seconds` have passed or the connection is gone.
    void waitFor(const bool& flag, int seconds);
    // Pumps until aborted is set, `seconds` have passed or `done` holds; meanwhile the status
    // shows `caption`, the whole seconds gone by (none at first) and " seconds".
    void waitShowingSeconds(const QString& caption, const std::function<bool()>& done,
                            int seconds);
    // Queues a copy of the bytes for sending; ignored when the connection is not open, or is
    // to be encrypted and is not yet. The caller's buffer may change or go as soon as this
    // returns.
    void send(QByteArrayView bytes);
    // Connected, and encrypted when the connection is to be.
    bool isConnected() const;
    // Set aborted, send QUIT, pump `pumps` times, close the socket, clear postNews, show the
    // wizard and close the progress window.
    void failureCleanup(int pumps = 4);

    NntpDisplay& display() { return *display_; }
    // Shows what the conversation does through another display from now on (a run over several
    // connections marks each connection's lines).
    void setDisplay(NntpDisplay& display) { display_ = &display; }
    Prompter& prompter() { return prompter_; }
    EventPump& pump() { return pump_; }
    const Clock& clock() const { return clock_; }

public slots:
    // The reply handler, on every arrival of data.
    void ws_DataArrival();
    // The certificate did not verify: the handshake goes on only for the certificate trusted
    // for the server; otherwise it fails, and the certificate and the reasons are kept.
    void ws_SslErrors(const QList<QSslError>& errors);

private:
    enum class Secured {
        Yes,        // encrypted, with a certificate that is accepted
        TrustedNow, // the user trusts the certificate now: connect afresh
        No          // not encrypted: the connection is closed; the user has been told
    };

    // Issues a connection request. False when it failed at once because the network is down
    // (the message has been shown then).
    bool requestConnection(const QString& host, quint16 port);
    // The connection attempts, with their log lines and question. Nothing when connected.
    std::optional<LogOnOutcome> reachServer(const QString& host, const ServerConnection& connection,
                                            const QString& user, const QString& pass,
                                            int timeout, LogOnKind kind);
    // AUTHINFO USER and PASS, when there is a user name.
    LogOnOutcome logOn(const QString& host, ConnectionSecurity security, const QString& user,
                       const QString& pass, int timeout);
    // Encrypts the connection (after STARTTLS when the security says so) and judges the
    // server's certificate.
    Secured secureConnection(const QString& host, ServerConnection& connection, int timeout);
    // The STARTTLS exchange: true when the server answered "382 ".
    bool startTls(const QString& host, int timeout);
    void takeStartTlsAnswer();
    // Ends a connection that could not be encrypted, with a message naming the cause.
    Secured notEncrypted(const QString& host, const QString& cause);
    // Pumps until `done` holds, aborted is set, `seconds` have passed or the socket is no
    // longer connected (encrypted or not).
    void awaitSocket(const std::function<bool()>& done, int seconds);
    // Applies the reply table to one complete reply line (with its line end).
    void handleReplyLine(const QByteArray& line);
    // Appends what has arrived on the socket to `pending`.
    void readArrivalOnto(QByteArray& pending);
    // Judges a line by at most its first 64 KiB, logging when it was longer.
    void judgeStartOfLine(QByteArrayView line);
    void attachSocket();

    NntpDisplay* display_;
    Prompter& prompter_;
    EventPump& pump_;
    const Clock& clock_;
    std::unique_ptr<QTcpSocket> ws_;
    QList<QSslCertificate> extraAuthorities_;
    // The connection is to be encrypted: nothing is sent until it is.
    bool encryptionRequired_ = false;
    // STARTTLS has been sent: the next reply line is its answer, and nothing after it counts.
    bool awaitingStartTls_ = false;
    QByteArray startTlsReply_;
    bool startTlsAnswered_ = false;
    // The handshake under way: the certificate trusted for the server, and what the
    // verification found.
    QString trustedInHandshake_;
    QSslCertificate handshakeCertificate_;
    QList<QSslError> handshakeErrors_;
};
