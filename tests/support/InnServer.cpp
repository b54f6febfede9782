#include "InnServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>

namespace {
QString script()
{
    return QStringLiteral(RW_TEST_SUPPORT_DIR "/inn-sandbox.sh");
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

bool InnServer::start(Mode mode, const QStringList& groups, const QString& users)
{
    stop();
    // Short and under /tmp: innd runs as user "news" and keeps Unix sockets in the folder.
    QTemporaryDir parent(QStringLiteral("/tmp/rwinn.XXXXXX"));
    parent.setAutoRemove(false);
    dir_ = parent.path() + QStringLiteral("/n");
    QFile::setPermissions(parent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
    const QString groupsFile = parent.path() + QStringLiteral("/groups");
    QFile f(groupsFile);
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + groupsFile;
        return false;
    }
    f.write(groups.join('\n').toUtf8() + "\n");
    f.close();

    const char* modeName = mode == Mode::Open ? "open" : mode == Mode::Auth ? "auth" : "authpost";
    for (int tries = 0; tries < 3; ++tries) {
        port_ = freePort();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INN_SANDBOX_GROUPS_FILE"), groupsFile);
        env.insert(QStringLiteral("INN_SANDBOX_USERS"), users);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), dir_,
                                         QString::number(port_), QString::fromLatin1(modeName)});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        error_ = QString::fromLocal8Bit(p.readAll());
    }
    port_ = 0;
    return false;
}

bool InnServer::runScript(const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{script()} + args);
    if (p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    error_ = QString::fromLocal8Bit(p.readAll()) + p.errorString();
    return false;
}

bool InnServer::serveCertificate(const QString& certFile, const QString& keyFile)
{
    return !dir_.isEmpty() && runScript({QStringLiteral("tls"), dir_, certFile, keyFile});
}

bool InnServer::removeArticle(const QByteArray& messageId)
{
    return !dir_.isEmpty()
           && runScript({QStringLiteral("ctl"), dir_, QStringLiteral("cancel"),
                         QString::fromLatin1(messageId)});
}

quint16 InnServer::listenTls()
{
    if (dir_.isEmpty())
        return 0;
    for (int tries = 0; tries < 3; ++tries) {
        const quint16 port = freePort();
        if (runScript({QStringLiteral("tls-listen"), dir_, QString::number(port)}))
            return port;
    }
    return 0;
}

void InnServer::stop()
{
    if (dir_.isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("bash"), {script(), QStringLiteral("stop"), dir_, QStringLiteral("--rm"),
                                     QStringLiteral("--fast")});
    p.waitForFinished(30000);
    QDir parent = QFileInfo(dir_).dir();
    parent.removeRecursively();
    dir_.clear();
    port_ = 0;
}

QList<QByteArray> InnServer::articles(const QString& group) const
{
    QDir d(dir_ + QStringLiteral("/spool/articles/") + QString(group).replace('.', '/'));
    QStringList names = d.entryList(QDir::Files);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) {
                                   bool ok = false;
                                   n.toLongLong(&ok);
                                   return !ok;
                               }),
                names.end());
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    QList<QByteArray> out;
    for (const QString& n : names) {
        QFile f(d.filePath(n));
        if (f.open(QIODevice::ReadOnly))
            out.append(f.readAll());
    }
    return out;
}

QList<QByteArray> InnServer::activeGroups() const
{
    QFile active(dir_ + QStringLiteral("/db/active"));
    QList<QByteArray> out;
    if (!active.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : active.readAll().split('\n'))
        if (!line.isEmpty())
            out << line.left(line.indexOf(' '));
    std::sort(out.begin(), out.end());
    return out;
}

QStringList InnServer::activeGroupNames() const
{
    QStringList out;
    for (const QByteArray& name : activeGroups())
        out << QString::fromLatin1(name);
    std::sort(out.begin(), out.end());
    return out;
}
