#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace {
QString nameOf(TestCertificates::Kind kind)
{
    switch (kind) {
    case TestCertificates::Kind::Trusted:
        return QStringLiteral("trusted");
    case TestCertificates::Kind::WrongHost:
        return QStringLiteral("wronghost");
    case TestCertificates::Kind::SelfSigned:
        return QStringLiteral("selfsigned");
    case TestCertificates::Kind::Changed:
        return QStringLiteral("changed");
    case TestCertificates::Kind::WeakKey:
        return QStringLiteral("weakkey");
    case TestCertificates::Kind::Sha1Signed:
        return QStringLiteral("sha1signed");
    }
    return {};
}
} // namespace

bool TestCertificates::openssl(const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QStringLiteral("openssl ") + args.join(' ') + QStringLiteral(": ")
                 + QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return false;
    }
    return true;
}

bool TestCertificates::serverCertificate(const QString& name, const QString& subjectName,
                                         const QString& altNames, bool selfSigned, int keyBits,
                                         const QString& digest)
{
    const QString newKey = QStringLiteral("rsa:") + QString::number(keyBits);
    const QString key = name + QStringLiteral(".key");
    const QString cert = name + QStringLiteral(".pem");
    const QString ext = name + QStringLiteral(".ext");
    QFile f(dir_.filePath(ext));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("subjectAltName=" + altNames.toLatin1() + "\n");
    f.close();
    const QString subject = QStringLiteral("/CN=") + subjectName;
    if (selfSigned)
        return openssl({"req", "-x509", "-newkey", newKey, "-nodes", "-keyout", key, "-out",
                        cert, "-days", "2", "-subj", subject, "-addext",
                        "subjectAltName=" + altNames});
    const QString csr = name + QStringLiteral(".csr");
    // OpenSSL 3 makes a 1024-bit key and a SHA-1 signature when asked; only their use is
    // refused by the security level.
    return openssl({"req", "-newkey", newKey, "-nodes", "-keyout", key, "-out", csr, "-subj",
                    subject})
           && openssl({"x509", "-req", "-in", csr, "-" + digest, "-CA", "ca.pem", "-CAkey",
                       "ca.key", "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext});
}

bool TestCertificates::make()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // INN runs as news and reads the files from here.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup);
    const QString local = QStringLiteral("DNS:localhost,IP:127.0.0.1,IP:::1");
    return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                    "ca.pem", "-days", "2", "-subj", "/CN=Ravenwire Test CA", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"})
           && serverCertificate(nameOf(Kind::Trusted), QStringLiteral("localhost"), local, false)
           && serverCertificate(nameOf(Kind::WrongHost), QStringLiteral("wrong.example"),
                                QStringLiteral("DNS:wrong.example"), false)
           && serverCertificate(nameOf(Kind::SelfSigned), QStringLiteral("localhost"), local, true)
           && serverCertificate(nameOf(Kind::Changed), QStringLiteral("localhost"), local, false)
           && serverCertificate(nameOf(Kind::WeakKey), QStringLiteral("localhost"), local, false,
                                1024)
           && serverCertificate(nameOf(Kind::Sha1Signed), QStringLiteral("localhost"), local,
                                false, 2048, QStringLiteral("sha1"));
}

TestCertificates::Files TestCertificates::files(Kind kind) const
{
    const QString name = nameOf(kind);
    return {dir_.filePath(name + QStringLiteral(".pem")),
            dir_.filePath(name + QStringLiteral(".key"))};
}

QList<QSslCertificate> TestCertificates::authority() const
{
    return QSslCertificate::fromPath(dir_.filePath(QStringLiteral("ca.pem")));
}

QSslCertificate TestCertificates::certificate(Kind kind) const
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(files(kind).cert);
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}
