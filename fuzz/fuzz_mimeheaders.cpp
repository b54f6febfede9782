// The MIME form of any bytes: the quoted-printable form decodes back to exactly those bytes with
// no encoded line over 76 characters; the bytes read as text make a Subject line whose lines stay
// within 76 characters and whose encoded-words carry the text's UTF-8 bytes in order, each word
// whole letters; and the character set found is UTF-8 exactly when Qt decodes the bytes without
// loss.
#include "engine/MimeHeaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "MIME invariant broken: %s\n", why);
    std::abort();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    fail("an escape that is not upper-case hex");
}

// Strict quoted-printable decoding: "=XX" escapes, "=" CR LF soft breaks, CR LF hard breaks,
// nothing else outside the printable letters, no blank before a line end.
QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                fail("a CR without its LF");
            if (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
                fail("a blank before a line end");
            if (column > 76)
                fail("an encoded line over 76 characters");
            out += "\r\n";
            ++i;
            column = 0;
            continue;
        }
        ++column;
        if (c == '=') {
            if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
                if (column > 76)
                    fail("a soft-broken line over 76 characters");
                i += 2;
                column = 0;
                continue;
            }
            if (i + 2 >= text.size())
                fail("an escape cut short");
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
            column += 2;
            continue;
        }
        if ((uchar(c) < 33 || uchar(c) > 126) && c != ' ' && c != '\t')
            fail("a byte that should have been escaped");
        out += c;
    }
    if (column > 76)
        fail("the last encoded line over 76 characters");
    if (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('\t')))
        fail("a blank at the very end");
    return out;
}

QByteArray wordPayload(const QByteArray& word)
{
    if (!word.startsWith("=?UTF-8?") || !word.endsWith("?=") || word.size() < 12
        || word[9] != '?')
        fail("not an encoded-word");
    const QByteArray text = word.mid(10, word.size() - 12);
    if (word[8] == 'B')
        return QByteArray::fromBase64(text);
    if (word[8] != 'Q')
        fail("an encoding other than Q or B");
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '_')
            out += ' ';
        else if (text[i] == '=' && i + 2 < text.size()) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '=' || text[i] == '?' || uchar(text[i]) <= 32
                   || uchar(text[i]) > 126)
            fail("a letter a Q word may not carry");
        else
            out += text[i];
    }
    return out;
}

void checkSubject(const QString& subject)
{
    const QByteArray tail = "   [1/2]";
    const QByteArray line = subjectLine(subject, tail);
    if (!line.endsWith(tail + "\r\n"))
        fail("the tail is not at the end");
    if (charsetOf(subject.toUtf8()) == Charset::Ascii) {
        if (line != "Subject: " + subject.toUtf8() + tail + "\r\n")
            fail("an ASCII subject changed");
        return;
    }
    const QByteArray body = line.mid(9, line.size() - 9 - tail.size() - 2);
    QByteArray carried;
    bool first = true;
    for (QByteArray part : body.split('\n')) {
        if (part.endsWith('\r'))
            part.chop(1);
        if (part.size() + (first ? 9 : 0) > 76)
            fail("a header line over 76 characters");
        if (!first && !part.startsWith(' ') && !part.isEmpty())
            fail("a folded line that does not begin with a blank");
        first = false;
        for (const QByteArray& word : part.split(' ')) {
            if (word.isEmpty())
                continue;
            if (word.size() > 75)
                fail("an encoded-word over 75 characters");
            const QByteArray bytes = wordPayload(word);
            if (charsetOf(bytes) == Charset::Latin1)
                fail("a word that splits a letter");
            carried += bytes;
        }
    }
    if (carried != subject.toUtf8())
        fail("the words do not carry the subject");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const Charset charset = charsetOf(bytes);
    const bool lossless = QString::fromUtf8(bytes).toUtf8() == bytes;
    if ((charset == Charset::Utf8) != (lossless && charset != Charset::Ascii))
        fail("the character set disagrees with Qt's decoder");

    if (decodeQuotedPrintable(quotedPrintable(bytes)) != bytes)
        fail("quoted-printable does not decode to the bytes");

    // A subject is one line: line breaks are made blanks before it is written.
    QString subject = QString::fromUtf8(bytes.left(400));
    subject.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    checkSubject(subject);
    return 0;
}
