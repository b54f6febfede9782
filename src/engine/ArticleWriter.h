#pragma once
// Sends the text of an article with dot-stuffing: a line that begins with "." gets a second "."
// in front of it, however the text is cut into pieces. Small pieces are gathered and handed to
// the socket together at flush(), which comes before every wait for the server: an article of
// headers, body and end line leaves in one write, not in a segment each. While the socket holds
// more unsent bytes than a small limit, it waits in the event pump, so a large attachment is
// never buffered whole. A server that stops reading does not hold it for good: when the socket
// has taken no byte for the stall limit, the writer counts as stalled and sends nothing more.
#include "engine/DotStuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class NntpConversation;

class ArticleWriter {
public:
    static constexpr qint64 kMaxUnsent = 256 * 1024;
    // Pieces are gathered up to this many bytes; a larger piece goes to the socket as it stands.
    static constexpr qsizetype kGatherBytes = 64 * 1024;

    explicit ArticleWriter(NntpConversation& conversation, int stallSeconds = 30)
        : conv_(conversation), stallMs_(qint64(stallSeconds) * 1000)
    {
    }

    // The next byte written starts a line (the start of the article's text).
    void beginArticle()
    {
        stuffer_.startArticle();
        written_ = 0;
    }
    // The bytes of article text written since beginArticle, before dot-stuffing.
    qint64 written() const { return written_; }
    // Article text: dot-stuffed. The bytes are copied before this returns.
    void write(QByteArrayView text);
    // Commands and the terminating line, sent as they stand.
    void sendRaw(QByteArrayView bytes);
    // Hands what is gathered to the socket; before every wait for the server's answer. What is
    // never flushed (an article cut off by Cancel) is dropped with the writer.
    void flush();
    // The socket took no byte for the stall limit while the writer waited for room: what was
    // written since went nowhere, and the connection is of no further use.
    bool stalled() const { return stalled_; }
    int stallSeconds() const { return int(stallMs_ / 1000); }

private:
    // Waits while the socket holds too much unsent text. False when the writer is stalled (now
    // or before).
    bool waitForRoom();
    // Gathers `wire`, or sends it at once when it is too large to gather.
    void put(QByteArrayView wire);
    void sendNow(QByteArrayView wire);

    NntpConversation& conv_;
    qint64 stallMs_;
    DotStuffer stuffer_;
    qint64 written_ = 0;
    bool stalled_ = false;
    QByteArray gathered_;
};
