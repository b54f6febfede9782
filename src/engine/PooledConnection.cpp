#include "engine/PooledConnection.h"

#include "common/Clock.h"
#include "engine/ArticleWriter.h"
#include "engine/NntpConversation.h"

namespace {
// The text goes to the socket in pieces of about this much: each piece is one write the socket
// hands to the system at its next turn, so larger pieces cost fewer turns of the event loop.
constexpr qsizetype kPieceBytes = 256 * 1024;
} // namespace

PooledConnection::PooledConnection(int number, NntpConversation& conv, int replyWaitSeconds,
                                   int stallSeconds)
    : number_(number), conv_(conv), replyWaitMs_(qint64(replyWaitSeconds) * 1000),
      stallMs_(qint64(stallSeconds) * 1000)
{
}

void PooledConnection::loggedOn()
{
    state_ = State::Idle;
    text_.reset();
}

void PooledConnection::awaitModeReader()
{
    state_ = State::AwaitingModeReader;
    deadlineMs_ = conv_.clock().nowMs() + replyWaitMs_;
}

void PooledConnection::begin(TextMaker makeText, const QByteArray& messageId,
                             std::function<void()> postAnswered)
{
    NntpSession& s = conv_.s;
    makeText_ = std::move(makeText);
    messageId_ = messageId;
    postAnswered_ = std::move(postAnswered);
    failingReplySeen_ = false;
    textWritten_ = 0;
    // The reply handler marks a failing reply in the session; the pool counts the post's
    // failures itself, once per post however many connections carry it, so nothing is added to
    // this session's count.
    s.post.inExchange = true;
    s.post.postFailed = false;
    s.post.articleGroups = 0;
    s.post.articleWanted = false;
    s.post.articleAnswered = false;
    s.post.replyFailed = false;
    s.replyReceived = false;
    conv_.send("POST \r\n");
    bytesSent_ += 7;
    state_ = State::AwaitingPost;
    deadlineMs_ = conv_.clock().nowMs() + replyWaitMs_;
}

std::optional<PooledConnection::Outcome> PooledConnection::finish(Outcome outcome)
{
    NntpSession& s = conv_.s;
    failingReplySeen_ = s.post.postFailed;
    s.post.inExchange = false;
    text_.reset();
    if (state_ == State::AwaitingPost && postAnswered_)
        postAnswered_();
    const bool usable = outcome == Outcome::Accepted || outcome == Outcome::Refused;
    state_ = usable ? State::Idle : State::Closed;
    return outcome;
}

void PooledConnection::takeTextRequest()
{
    if (postAnswered_)
        postAnswered_();
    postAnswered_ = {};
    text_ = std::make_unique<ArticleStream>();
    makeText_(*text_, messageId_);
    state_ = State::SendingText;
    lastUnsent_ = conv_.ws().bytesToWrite();
    lastTakenMs_ = conv_.clock().nowMs();
}

void PooledConnection::sendText()
{
    QTcpSocket& socket = conv_.ws();
    const qint64 now = conv_.clock().nowMs();
    qint64 unsent = socket.bytesToWrite();
    // The time runs from the last byte the socket took.
    if (unsent < lastUnsent_)
        lastTakenMs_ = now;
    while (unsent <= ArticleWriter::kMaxUnsent) {
        // The stream gives out each of its items (headers, body, end line) apart; they go to
        // the socket together, so that a small article is one write to the system.
        piece_.resize(0); // keeps its room for the next piece
        bool more = true;
        while (piece_.size() < kPieceBytes
               && (more = text_->next(piece_, kPieceBytes - piece_.size()))) {
        }
        if (!piece_.isEmpty()) {
            conv_.send(piece_);
            bytesSent_ += piece_.size();
            unsent = socket.bytesToWrite();
            lastTakenMs_ = now;
        }
        if (!more) {
            textWritten_ = text_->written();
            text_.reset();
            state_ = State::AwaitingEnd;
            deadlineMs_ = now + replyWaitMs_;
            break;
        }
    }
    lastUnsent_ = unsent;
}

std::optional<PooledConnection::Outcome> PooledConnection::step()
{
    NntpSession& s = conv_.s;
    switch (state_) {
    case State::Closed:
    case State::Idle:
        return std::nullopt;
    case State::AwaitingModeReader:
        if (s.aborted || !conv_.isConnected() || conv_.clock().nowMs() >= deadlineMs_)
            state_ = State::Closed;
        else if (s.replyReceived)
            state_ = State::Idle;
        return std::nullopt;
    case State::AwaitingPost:
        if (s.replyReceived) {
            if (!s.post.articleWanted)
                return finish(Outcome::Refused);
            takeTextRequest();
            break;
        }
        if (!conv_.isConnected())
            return finish(Outcome::Lost);
        if (conv_.clock().nowMs() >= deadlineMs_)
            return finish(Outcome::Missing);
        return std::nullopt;
    case State::SendingText:
    case State::AwaitingEnd:
        break;
    }
    if (!conv_.isConnected())
        return finish(Outcome::Lost);
    if (state_ == State::SendingText) {
        sendText();
        if (state_ == State::SendingText) {
            if (conv_.clock().nowMs() - lastTakenMs_ >= stallMs_)
                return finish(Outcome::Stalled);
            return std::nullopt;
        }
    }
    // An answer that came while the text was still going out ends the exchange now.
    if (s.post.articleAnswered)
        return finish(s.post.replyFailed ? Outcome::Refused : Outcome::Accepted);
    if (conv_.clock().nowMs() >= deadlineMs_)
        return finish(Outcome::Missing);
    return std::nullopt;
}
