#pragma once
// The MIME form of article text: which character set a text is in, the header lines that name
// it, subjects as RFC 2047 encoded-words folded onto lines of at most 76 characters, and bodies
// as quoted-printable. Plain functions over bytes and texts; nothing here sends anything.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

enum class Charset {
    Ascii,  // only bytes below 128: no marking is needed
    Utf8,   // valid UTF-8 with at least one byte of 128 or more
    Latin1  // anything else: taken as ISO-8859-1, where every byte is a letter
};

// Finds the character set of a text handed over in pieces (a file read in blocks).
class CharsetCheck {
public:
    void feed(QByteArrayView bytes);
    // The character set of everything fed so far.
    Charset charset() const;

private:
    bool ascii_ = true;
    bool utf8_ = true;
    int pending_ = 0;        // continuation bytes still expected
    uint codePoint_ = 0;     // the character being read
    uint smallest_ = 0;      // the smallest value its length may carry (no overlong forms)
};

Charset charsetOf(QByteArrayView bytes);
// "US-ASCII", "UTF-8" or "ISO-8859-1".
QByteArray charsetName(Charset charset);

// Lines longer than this (without their CR LF) are outside the article format.
constexpr qsizetype kMaxLineBytes = 998;

struct LongLine {
    int number;        // counted from 1
    qsizetype length;  // bytes, without the CR LF that ends it
};
// The lines of `text` longer than kMaxLineBytes, in order.
QList<LongLine> longLines(QByteArrayView text);

// The three MIME header lines, each with its CR LF, for a text/plain body.
QByteArray mimeHeaderLines(Charset charset, bool quotedPrintable);

// The text as quoted-printable: CR LF pairs stay the line ends, every other byte outside the
// printable ASCII letters (a CR or LF alone, "=", a blank at the end of a line) is written as
// "=XX", and no encoded line is longer than 76 characters.
QByteArray quotedPrintable(QByteArrayView text);

// The RFC 2047 encoded-words that carry `text` in UTF-8 with the "Q" or "B" encoding ('Q' or
// 'B'). The first word is at most `firstLimit` characters long, every other at most 75; no
// character is split between two words.
QList<QByteArray> encodedWords(const QString& text, char encoding, int firstLimit);

// The whole Subject header line with its CR LF. An ASCII subject is "Subject: ", the subject
// and `tail`, as it always was. Any other subject goes out as encoded-words ("Q" or "B",
// whichever is shorter), one to a line, each line after the first beginning with a blank, no
// line longer than 76 characters; `tail` (such as "   [1/3]") follows as plain ASCII.
QByteArray subjectLine(const QString& subject, const QByteArray& tail);
