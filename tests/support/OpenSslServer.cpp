#include "OpenSslServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

OpenSslServer::~OpenSslServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool OpenSslServer::start(const QString& certFile, const QString& keyFile)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("openssl"),
                   {"s_server", "-accept", "127.0.0.1:0", "-cert", certFile, "-key", keyFile,
                    "-cipher", "DEFAULT:@SECLEVEL=0", "-naccept", "1"});
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("openssl s_server: ") + process_.errorString();
        return false;
    }
    // It names the port it listens on: "ACCEPT 127.0.0.1:37415".
    static const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray said;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(100);
        said += process_.readAll();
        const QRegularExpressionMatch m = accept.match(QString::fromLatin1(said));
        if (m.hasMatch()) {
            port_ = quint16(m.captured(1).toUInt());
            return true;
        }
    }
    error_ = QStringLiteral("openssl s_server did not listen: ") + QString::fromLocal8Bit(said);
    return false;
}
