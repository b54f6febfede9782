#include "engine/MimeHeaders.h"

#include <QStringView>

namespace {

constexpr int kMaxHeaderLine = 76;   // RFC 2047's limit for a line that holds encoded-words
constexpr int kMaxEncodedWord = 75;
const QByteArray kSubjectName = "Subject: ";

char hexDigit(uint v)
{
    return "0123456789ABCDEF"[v & 15];
}

void appendEscaped(QByteArray& out, uchar c)
{
    out += '=';
    out += hexDigit(c >> 4);
    out += hexDigit(c);
}

// Letters a "Q" encoded-word may carry as they are, wherever it stands in a header.
bool isPlainInQ(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!'
           || c == '*' || c == '+' || c == '-' || c == '/';
}

QByteArray qPayload(QByteArrayView utf8)
{
    QByteArray out;
    for (const char ch : utf8) {
        const auto c = uchar(ch);
        if (isPlainInQ(c))
            out += char(c);
        else if (c == ' ')
            out += '_';
        else
            appendEscaped(out, c);
    }
    return out;
}

qsizetype qLength(QByteArrayView utf8)
{
    qsizetype n = 0;
    for (const char ch : utf8)
        n += (isPlainInQ(uchar(ch)) || ch == ' ') ? 1 : 3;
    return n;
}

QByteArray encodedWord(QByteArrayView utf8, char encoding)
{
    const QByteArray payload = encoding == 'Q' ? qPayload(utf8) : utf8.toByteArray().toBase64();
    return "=?UTF-8?" + QByteArray(1, encoding) + '?' + payload + "?=";
}

qsizetype encodedLength(QByteArrayView utf8, char encoding)
{
    const qsizetype overhead = 12; // "=?UTF-8?Q?" and "?="
    return overhead + (encoding == 'Q' ? qLength(utf8) : 4 * ((utf8.size() + 2) / 3));
}

qsizetype totalSize(const QList<QByteArray>& words)
{
    qsizetype n = 0;
    for (const QByteArray& w : words)
        n += w.size();
    return n;
}

} // namespace

void CharsetCheck::feed(QByteArrayView bytes)
{
    for (const char ch : bytes) {
        if (!ascii_ && !utf8_)
            return;
        const auto c = uchar(ch);
        if (pending_ == 0) {
            if (c < 0x80)
                continue;
            ascii_ = false;
            if (c >= 0xC2 && c <= 0xDF) {
                pending_ = 1;
                codePoint_ = c & 0x1F;
                smallest_ = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending_ = 2;
                codePoint_ = c & 0x0F;
                smallest_ = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending_ = 3;
                codePoint_ = c & 0x07;
                smallest_ = 0x10000;
            } else {
                utf8_ = false;
            }
            continue;
        }
        if ((c & 0xC0) != 0x80) {
            utf8_ = false;
            continue;
        }
        codePoint_ = (codePoint_ << 6) | (c & 0x3F);
        if (--pending_ == 0
            && (codePoint_ < smallest_ || codePoint_ > 0x10FFFF
                || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF)))
            utf8_ = false;
    }
}

Charset CharsetCheck::charset() const
{
    if (ascii_)
        return Charset::Ascii;
    return utf8_ && pending_ == 0 ? Charset::Utf8 : Charset::Latin1;
}

Charset charsetOf(QByteArrayView bytes)
{
    CharsetCheck check;
    check.feed(bytes);
    return check.charset();
}

QByteArray charsetName(Charset charset)
{
    switch (charset) {
    case Charset::Ascii:
        return "US-ASCII";
    case Charset::Utf8:
        return "UTF-8";
    case Charset::Latin1:
        return "ISO-8859-1";
    }
    return "US-ASCII";
}

QList<LongLine> longLines(QByteArrayView text)
{
    QList<LongLine> out;
    int number = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        ++number;
        qsizetype nl = text.indexOf('\n', at);
        qsizetype length = (nl < 0 ? text.size() : nl) - at;
        if (nl >= 0 && length > 0 && text[nl - 1] == '\r')
            --length;
        if (length > kMaxLineBytes)
            out.append({number, length});
        at = nl < 0 ? text.size() : nl + 1;
    }
    return out;
}

QByteArray mimeHeaderLines(Charset charset, bool quotedPrintable)
{
    return "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=" + charsetName(charset)
           + "\r\nContent-Transfer-Encoding: " + (quotedPrintable ? "quoted-printable" : "8bit")
           + "\r\n";
}

QByteArray quotedPrintable(QByteArrayView text)
{
    constexpr int kMaxEncodedLine = 76; // "=" of a soft line break included
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf("\r\n", lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = text.size();
        int column = 0;
        for (qsizetype i = lineStart; i < lineEnd; ++i) {
            const auto c = uchar(text[i]);
            const bool blankInside = (c == ' ' || c == '\t') && i + 1 < lineEnd;
            const bool plain = (c >= 33 && c <= 126 && c != '=') || blankInside;
            const int width = plain ? 1 : 3;
            if (column + width > kMaxEncodedLine - 1) {
                out += "=\r\n";
                column = 0;
            }
            if (plain)
                out += char(c);
            else
                appendEscaped(out, c);
            column += width;
        }
        if (last)
            break;
        out += "\r\n";
        lineStart = lineEnd + 2;
    }
    return out;
}

QList<QByteArray> encodedWords(const QString& text, char encoding, int firstLimit)
{
    QList<QByteArray> words;
    QByteArray chunk;
    qsizetype limit = firstLimit;
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        // One character: a surrogate pair stays whole.
        const qsizetype n =
            (view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate())
                ? 2
                : 1;
        const QByteArray character = view.mid(i, n).toUtf8();
        i += n;
        if (!chunk.isEmpty() && encodedLength(chunk + character, encoding) > limit) {
            words.append(encodedWord(chunk, encoding));
            chunk.clear();
            limit = kMaxEncodedWord;
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words.append(encodedWord(chunk, encoding));
    return words;
}

QByteArray subjectLine(const QString& subject, const QByteArray& tail)
{
    if (charsetOf(subject.toUtf8()) == Charset::Ascii)
        return kSubjectName + subject.toUtf8() + tail + "\r\n";
    const int firstLimit = kMaxHeaderLine - int(kSubjectName.size());
    const QList<QByteArray> q = encodedWords(subject, 'Q', firstLimit);
    const QList<QByteArray> b = encodedWords(subject, 'B', firstLimit);
    const QList<QByteArray>& words = totalSize(b) < totalSize(q) ? b : q;

    QByteArray out = kSubjectName + words.first();
    qsizetype lineLength = out.size();
    for (qsizetype i = 1; i < words.size(); ++i) {
        out += "\r\n " + words[i];
        lineLength = 1 + words[i].size();
    }
    // The tail begins with blanks, so the line may be folded in front of it.
    if (lineLength + tail.size() > kMaxHeaderLine && tail.startsWith(' '))
        out += "\r\n";
    return out + tail + "\r\n";
}
