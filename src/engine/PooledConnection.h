#pragma once
// One connection of a run over several. It carries one article at a time from POST to the
// server's answer to its text, a step whenever its socket has news, and never waits in the event
// loop itself: the pool drives every connection from one loop, on the one thread.
#include "engine/ArticleStream.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class NntpConversation;

class PooledConnection {
public:
    enum class State {
        Closed,       // not logged on (yet, or any more)
        AwaitingModeReader, // logged on, MODE READER sent and its answer not yet in
        Idle,         // logged on, no article in hand
        AwaitingPost, // POST sent, its answer not yet in
        SendingText,  // the server asked for the text: it goes out as the socket takes it
        AwaitingEnd   // the whole text is out: the answer to it is awaited
    };
    // How an article's exchange ended.
    enum class Outcome {
        Accepted, // the server took the article
        Refused,  // the server answered, and did not take it
        Missing,  // no answer within the wait, the connection still open
        Lost,     // the connection closed before the answer came
        Stalled   // the server stopped taking the text
    };
    // Makes the article's text, with the Message-ID given (none when empty).
    using TextMaker = std::function<void(ArticleStream& text, const QByteArray& messageId)>;

    // `replyWaitSeconds`: how long an answer may take; `stallSeconds`: how long the socket may
    // take no byte of the text.
    PooledConnection(int number, NntpConversation& conv, int replyWaitSeconds, int stallSeconds);

    int number() const { return number_; }
    NntpConversation& conversation() { return conv_; }
    State state() const { return state_; }
    // An article is in hand.
    bool busy() const
    {
        return state_ == State::AwaitingPost || state_ == State::SendingText
               || state_ == State::AwaitingEnd;
    }

    // The connection is logged on and takes articles.
    void loggedOn();
    // The connection is logged on and has sent MODE READER: it takes articles once the answer is
    // in, and closes when none comes in time or the server refuses to take posts.
    void awaitModeReader();
    // Sends POST for an article; `postAnswered` runs once when POST's answer is in (or none
    // came).
    void begin(TextMaker makeText, const QByteArray& messageId, std::function<void()> postAnswered);
    // One step: takes the answers that came, sends what the socket has room for. The outcome
    // once the article's exchange has ended (the connection is Idle again, or Closed after a
    // missing answer, a stall or a loss).
    std::optional<Outcome> step();
    // Whether the exchange just ended brought a failing reply (one counted before the final
    // answer too, such as a group the server does not carry).
    bool failingReplySeen() const { return failingReplySeen_; }
    // Article text given out for the last article, before dot-stuffing (its size for the NZB).
    qint64 textWritten() const { return textWritten_; }
    // Bytes handed to the socket since the connection was made.
    qint64 bytesSent() const { return bytesSent_; }

private:
    std::optional<Outcome> finish(Outcome outcome);
    void sendText();
    // The server has asked for the text: it is made and goes out.
    void takeTextRequest();

    int number_;
    NntpConversation& conv_;
    qint64 replyWaitMs_;
    qint64 stallMs_;
    State state_ = State::Closed;
    TextMaker makeText_;
    QByteArray messageId_;
    std::function<void()> postAnswered_;
    std::unique_ptr<ArticleStream> text_;
    QByteArray piece_;
    qint64 deadlineMs_ = 0;
    qint64 lastUnsent_ = 0;
    qint64 lastTakenMs_ = 0;
    bool failingReplySeen_ = false;
    qint64 textWritten_ = 0;
    qint64 bytesSent_ = 0;
};
