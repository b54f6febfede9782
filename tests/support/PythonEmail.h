#pragma once
// Python 3's own e-mail and news modules as the reader of what the program writes: a script run
// through QProcess with `python3`, its input on stdin, its output returned.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs `python3 -c script args...` with `input` on its standard input. False, with `why` set,
// when python3 cannot be started or the script fails.
inline bool runPython(const QString& script, const QStringList& args, const QByteArray& input,
                      QByteArray& output, QString& why)
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-W"), QStringLiteral("ignore"),
                                                   QStringLiteral("-c"), script}
                                           + args);
    if (!p.waitForStarted(10000)) {
        why = QStringLiteral("python3 cannot be started");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = QStringLiteral("python3: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    output = p.readAllStandardOutput();
    return true;
}

// The Subject of a header block, decoded by Python's e-mail parser (RFC 2047 words unfolded
// and decoded), as UTF-8.
inline bool pythonDecodedSubject(const QByteArray& headers, QByteArray& subject, QString& why)
{
    const QString script = QStringLiteral(
        "import sys, email, email.policy\n"
        "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)\n"
        "sys.stdout.buffer.write(str(m['subject']).encode('utf-8'))\n");
    return runPython(script, {}, headers + "\r\n", subject, why);
}

// What Python's nntplib and e-mail parser make of one stored article.
struct ReadArticle {
    QString subject;     // decoded
    QString body;        // decoded by its transfer encoding and character set; LF line ends
    bool mimeVersion = false;
    QString contentType; // the header's value as stored; empty when absent
    QString charset;     // the Content-Type's charset, lower case; empty when absent
    QString transferEncoding;
};

// Every article of `group` on the news server at 127.0.0.1:`port`, fetched with ARTICLE by
// nntplib and parsed with the e-mail parser, in article number order.
QList<ReadArticle> pythonReadGroup(quint16 port, const QString& group, QString& why);
