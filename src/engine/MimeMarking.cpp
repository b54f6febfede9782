#include "engine/MimeMarking.h"

#include "engine/MimeHeaders.h"
#include "engine/NntpDisplay.h"
#include "engine/PostingSettings.h"

#include <QFile>

MimeMarking::MimeMarking(const PostingSettings& settings)
    : on_(settings.markCharset),
      quotedPrintable_(settings.longLinesQuotedPrintable)
{
}

QByteArray MimeMarking::subjectLine(const QString& subject, const QByteArray& tail) const
{
    if (!on_)
        return "Subject: " + subject.toUtf8() + tail + "\r\n";
    return ::subjectLine(subject, tail);
}

QString MimeMarking::subjectAsSent(const QString& subject, const QByteArray& tail) const
{
    QByteArray value = subjectLine(subject, tail).mid(int(sizeof("Subject: ")) - 1);
    value.chop(2);
    // A fold is CR LF before a blank: unfolding takes the CR LF away and keeps the blank.
    return QString::fromUtf8(value.replace("\r\n", ""));
}

MimeMarking::Body MimeMarking::body(const QByteArray& text) const
{
    if (!on_)
        return {QByteArray(), text};
    const Charset charset = charsetOf(text);
    // Quoted-printable needs its headers even for an ASCII body.
    if (quotedPrintable_ && !longLines(text).isEmpty())
        return {mimeHeaderLines(charset, true), quotedPrintable(text)};
    if (charset == Charset::Ascii)
        return {QByteArray(), text};
    return {mimeHeaderLines(charset, false), text};
}

void MimeMarking::reportLongLines(const QList<QByteArray>& bodies, NntpDisplay& display) const
{
    if (!on_)
        return;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const QList<LongLine> lines = longLines(bodies[i]);
        if (lines.isEmpty())
            continue;
        QString text = QStringLiteral("WARNING [LONG LINE]: message ") + QString::number(i + 1)
                       + QStringLiteral(": line ") + QString::number(lines.first().number)
                       + QStringLiteral(" is ") + QString::number(lines.first().length)
                       + QStringLiteral(" bytes long, more than ")
                       + QString::number(kMaxLineBytes);
        if (lines.size() > 1)
            text += QStringLiteral(" (and ") + QString::number(lines.size() - 1)
                    + QStringLiteral(" more lines)");
        text += quotedPrintable_ ? QStringLiteral("; the message is sent as quoted-printable")
                                 : QStringLiteral("; it is sent as it is");
        display.addLogLine(text);
    }
}

QByteArray MimeMarking::textAttachmentLines(const QString& path,
                                            const std::function<void()>& pump)
{
    if (!on_)
        return {};
    const auto known = attachmentLines_.constFind(path);
    if (known != attachmentLines_.constEnd())
        return *known;
    CharsetCheck check;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        char block[64 * 1024];
        for (qint64 n; (n = file.read(block, sizeof block)) > 0;) {
            check.feed(QByteArrayView(block, n));
            pump();
        }
    }
    const Charset charset = check.charset();
    const QByteArray lines =
        charset == Charset::Ascii ? QByteArray() : mimeHeaderLines(charset, false);
    attachmentLines_.insert(path, lines);
    return lines;
}
