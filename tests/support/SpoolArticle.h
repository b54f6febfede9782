#pragma once
// Reading back what a news server stored: an article in wire format (CR LF line ends, doubled
// dots kept), its Subject, its body as the sender meant it, and an uuencoded body decoded by a
// program of the system (GNU uudecode, or Python's strict binascii decoder).
#include "TestFiles.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The value of the header line `name` ("From", "Subject"), without its CR LF; empty when the
// article has none.
inline QByteArray headerOf(const QByteArray& article, const QByteArray& name)
{
    const QByteArray prefix = name + ": ";
    const qsizetype end = article.indexOf("\r\n\r\n");
    for (const QByteArray& line : article.left(end).split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).chopped(line.endsWith('\r') ? 1 : 0);
    }
    return {};
}

inline QByteArray subjectOf(const QByteArray& article)
{
    return headerOf(article, "Subject");
}

// The body as the sender meant it: after the header block, the terminating line taken off and
// the doubled dots undone.
inline QByteArray bodyOf(const QByteArray& article)
{
    QByteArray body;
    const QByteArray wire = article.mid(article.indexOf("\r\n\r\n") + 4);
    qsizetype at = 0;
    while (at < wire.size()) {
        qsizetype nl = wire.indexOf('\n', at);
        nl = nl < 0 ? wire.size() : nl + 1;
        const QByteArray line = wire.mid(at, nl - at);
        at = nl;
        if (line == ".\r\n")
            break;
        body += line.startsWith('.') ? line.mid(1) : line;
    }
    return body;
}

// Runs a decoding program that writes `out`; the decoded bytes, or why it failed.
inline bool decodeWith(const QString& program, const QStringList& args, const QString& out,
                       QByteArray& bytes, QString& why)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    bytes = readFile(out);
    return true;
}

// Decodes an uuencoded text with GNU uudecode, in the folder `work`.
inline bool gnuUudecode(const QByteArray& text, const QString& work, QByteArray& bytes,
                        QString& why)
{
    const QString in = work + QStringLiteral("/in.uu");
    const QString out = work + QStringLiteral("/gnu.bin");
    if (!writeFile(in, text)) {
        why = QStringLiteral("cannot write ") + in;
        return false;
    }
    return decodeWith(QStringLiteral("uudecode"), {QStringLiteral("-o"), out, in}, out, bytes,
                      why);
}
