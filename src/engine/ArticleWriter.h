#pragma once
// Sends the text of an article with dot-stuffing: a line that begins with "." gets a second "."
// in front of it, however the text is cut into pieces. While the socket holds more unsent bytes
// than a small limit, it waits in the event pump, so a large attachment is never buffered whole.
#include <QByteArrayView>

class NntpConversation;

class ArticleWriter {
public:
    static constexpr qint64 kMaxUnsent = 256 * 1024;

    explicit ArticleWriter(NntpConversation& conversation) : conv_(conversation) {}

    // The next byte written starts a line (the start of the article's text).
    void beginArticle() { atLineStart_ = true; }
    // Article text: dot-stuffed. The bytes are copied before this returns.
    void write(QByteArrayView text);
    // Commands and the terminating line, sent as they stand.
    void sendRaw(QByteArrayView bytes);

private:
    void waitForRoom();

    NntpConversation& conv_;
    bool atLineStart_ = true;
};
