#pragma once
// The conversation with a news server: the socket, the shared state, the connection and log-on
// sequence, the wait for one reply, the failure clean-up and the reply handler. The posting run
// and the group download both begin with connectAndLogOn().
#include "engine/NntpSession.h"

#include <QByteArrayView>
#include <QObject>
#include <QTcpSocket>
#include <functional>
#include <memory>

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
    // The program never changes the port; tests set the port of the server they started.
    quint16 remotePort = 119;

    QTcpSocket& ws() { return *ws_; }
    // Replaces the socket (tests use one that fails in a chosen way).
    void setSocket(std::unique_ptr<QTcpSocket> socket);

    // While a download runs (s.gettingGroups), arrived data goes here.
    std::function<void(const QByteArray&)> groupDataHandler;

    enum class LogOnKind { Posting, Download };
    enum class LogOnOutcome {
        LoggedOn,    // connected, and logged on when a user name was given
        Aborted,     // aborted while waiting for the connection: end at once, no clean-up
        NetworkDown, // the connection request failed at once, network down; message shown
        GaveUp,      // No to the question after every third attempt
        LogOnFailed  // the log-on failed; message shown unless aborted; the caller cleans up
    };
    // The connection and log-on sequence up to and including the password. With a user name it
    // waits for the server's greeting before the first command.
    LogOnOutcome connectAndLogOn(const QString& host, const QString& user, const QString& pass,
                                 int timeout, LogOnKind kind);
    // Waits for one reply: until replyReceived or aborted is set, or `seconds` have passed.
    // Like every wait of the conversation it also ends when the connection is gone.
    void wait(int seconds);
    // Pumps until `flag` or aborted is set, `seconds` have passed or the connection is gone.
    void waitFor(const bool& flag, int seconds);
    // Queues a copy of the bytes for sending; ignored when the connection is not open. The
    // caller's buffer may change or go as soon as this returns.
    void send(QByteArrayView bytes);
    bool isConnected() const;
    // Set aborted, send QUIT, pump `pumps` times, close the socket, clear postNews, show the
    // wizard and close the progress window.
    void failureCleanup(int pumps = 4);

    NntpDisplay& display() { return display_; }
    Prompter& prompter() { return prompter_; }
    EventPump& pump() { return pump_; }
    const Clock& clock() const { return clock_; }

public slots:
    // The reply handler, on every arrival of data.
    void ws_DataArrival();

private:
    // Issues a connection request. False when it failed at once because the network is down
    // (the message has been shown then).
    bool requestConnection(const QString& host);
    // Applies the reply table to one complete reply line (with its line end).
    void handleReplyLine(const QByteArray& line);
    void attachSocket();

    NntpDisplay& display_;
    Prompter& prompter_;
    EventPump& pump_;
    const Clock& clock_;
    std::unique_ptr<QTcpSocket> ws_;
};
