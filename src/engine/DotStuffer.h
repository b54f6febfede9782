#pragma once
// Dot-stuffing of article text: a line that begins with "." gets a second "." in front of it,
// however the text is cut into pieces. It remembers whether the last byte given out ended a
// line, so a "." at the start of the next piece is stuffed too.
#include <QByteArray>
#include <QByteArrayView>

class DotStuffer {
public:
    // The next byte starts a line (the start of an article's text).
    void startArticle() { atLineStart_ = true; }
    // `text` as it goes on the wire: `text` itself when no line of it begins with ".", else its
    // stuffed copy, made in `buffer`.
    QByteArrayView stuff(QByteArrayView text, QByteArray& buffer);
    // Stuffs the bytes of `bytes` from `from` on in place.
    void stuffTail(QByteArray& bytes, qsizetype from);
    // Bytes that go out as they stand (commands, the end line, text known to hold no line that
    // begins with "."): only whether they end a line counts for what follows.
    void pass(QByteArrayView bytes);

private:
    // Whether `text` needs stuffing; its first stuffed line (just after its line end) in `hit`.
    // Takes note of where `text` leaves the line.
    bool scan(QByteArrayView text, bool& leadingDot, const char*& hit);
    static void appendStuffed(QByteArrayView text, bool leadingDot, const char* hit,
                              QByteArray& out);

    bool atLineStart_ = true;
};
