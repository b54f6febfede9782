#pragma once
// Certificates made with openssl for one test: a certificate authority of the test's own and
// server certificates of several kinds, as PEM files in a temporary folder that news (the INN
// user) can read.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

class TestCertificates {
public:
    enum class Kind {
        Trusted,    // signed by the test's CA for localhost and 127.0.0.1
        WrongHost,  // signed by the test's CA for another host name
        SelfSigned, // signed by nobody the client knows, for localhost and 127.0.0.1
        Changed,    // another certificate signed by the test's CA for localhost and 127.0.0.1
        WeakKey,    // signed by the test's CA for localhost and 127.0.0.1, a 1024-bit RSA key
        Sha1Signed  // signed by the test's CA for localhost and 127.0.0.1 with SHA-1
    };
    struct Files {
        QString cert;
        QString key;
    };

    // Makes the CA and one certificate of every kind. On false, error() says why.
    bool make();
    QString error() const { return error_; }

    Files files(Kind kind) const;
    // The test's CA, for a client that is to trust it.
    QList<QSslCertificate> authority() const;
    // The certificate of a kind, as a client would see it.
    QSslCertificate certificate(Kind kind) const;

private:
    bool openssl(const QStringList& args);
    // `keyBits` is the RSA key's length; `digest` the signature's hash.
    bool serverCertificate(const QString& name, const QString& subjectName,
                           const QString& altNames, bool selfSigned, int keyBits = 2048,
                           const QString& digest = QStringLiteral("sha256"));

    QTemporaryDir dir_{QStringLiteral("/tmp/rwcert.XXXXXX")};
    QString error_;
};
