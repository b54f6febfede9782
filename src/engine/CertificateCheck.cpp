#include "engine/CertificateCheck.h"

#include <QCryptographicHash>
#include <QSslKey>
#include <QStringList>

namespace {
// One element of DER: its tag, and where its content starts and ends. False when the bytes do
// not hold a whole element at `pos`.
struct DerElement {
    uchar tag = 0;
    qsizetype content = 0;
    qsizetype end = 0;
};
bool readDer(const QByteArray& der, qsizetype pos, DerElement& element)
{
    if (pos + 2 > der.size())
        return false;
    element.tag = uchar(der[pos]);
    qsizetype length = uchar(der[pos + 1]);
    pos += 2;
    if (length & 0x80) {
        const int bytes = int(length & 0x7f);
        if (bytes < 1 || bytes > 4 || pos + bytes > der.size())
            return false;
        length = 0;
        for (int i = 0; i < bytes; ++i)
            length = (length << 8) | uchar(der[pos++]);
    }
    if (length > der.size() - pos)
        return false;
    element.content = pos;
    element.end = pos + length;
    return true;
}

// The object identifier of the algorithm the certificate is signed with (the content of the
// OID in the second element of the certificate's SEQUENCE); empty when it cannot be read.
QByteArray signatureAlgorithm(const QByteArray& der)
{
    DerElement certificate, toBeSigned, algorithm, oid;
    if (!readDer(der, 0, certificate) || certificate.tag != 0x30
        || !readDer(der, certificate.content, toBeSigned)
        || !readDer(der, toBeSigned.end, algorithm) || algorithm.tag != 0x30
        || !readDer(der, algorithm.content, oid) || oid.tag != 0x06)
        return {};
    return der.mid(oid.content, oid.end - oid.content);
}

bool signedWithSha1(const QSslCertificate& certificate)
{
    static const QByteArray sha1Algorithms[] = {
        QByteArray::fromHex("2a864886f70d010105"), // sha1WithRSAEncryption
        QByteArray::fromHex("2a8648ce3d0401"),     // ecdsa-with-SHA1
        QByteArray::fromHex("2a8648ce380403"),     // dsa-with-sha1
        QByteArray::fromHex("2b0e03021d"),         // sha1WithRSASignature (OIW)
    };
    const QByteArray used = signatureAlgorithm(certificate.toDer());
    for (const QByteArray& sha1 : sha1Algorithms)
        if (used == sha1)
            return true;
    return false;
}
} // namespace

QString policyShortfall(const QSslCertificate& certificate)
{
    const QSslKey key = certificate.publicKey();
    const int leastBits = key.algorithm() == QSsl::Ec ? 224 : 2048;
    if (!key.isNull() && key.length() < leastBits)
        return QStringLiteral("the key is too weak");
    if (signedWithSha1(certificate))
        return QStringLiteral("signed with SHA-1");
    return {};
}

QString certificateFingerprint(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return {};
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

CertificateVerdict judgeCertificate(const QSslCertificate& certificate,
                                    const QList<QSslError>& errors, const QString& trusted)
{
    if (certificate.isNull())
        return CertificateVerdict::Refuse;
    if (!policyShortfall(certificate).isEmpty())
        return CertificateVerdict::BelowPolicy;
    // Compared as bytes: the stored text may differ in case or separators, never in digits.
    if (!trusted.trimmed().isEmpty())
        return QByteArray::fromHex(trusted.toLatin1())
                       == certificate.digest(QCryptographicHash::Sha256)
                   ? CertificateVerdict::Accept
                   : CertificateVerdict::Refuse;
    return errors.isEmpty() ? CertificateVerdict::Accept : CertificateVerdict::Ask;
}

QString trustQuestion(const QString& host, const QSslCertificate& certificate,
                      const QList<QSslError>& errors)
{
    QStringList reasons;
    for (const QSslError& e : errors)
        if (!reasons.contains(e.errorString()))
            reasons << e.errorString();
    return QStringLiteral("The certificate of the news server ") + host
           + QStringLiteral(" could not be verified:\r\r")
           + QStringLiteral("- ") + reasons.join(QStringLiteral("\r- "))
           + QStringLiteral("\r\rSHA-256 fingerprint of the certificate:\r")
           + certificateFingerprint(certificate)
           + QStringLiteral("\r\rDo you want to trust this certificate for this server?  If you "
                            "click Yes, Ravenwire connects, and from now on accepts exactly this "
                            "certificate from this server without asking.  If you click No, "
                            "Ravenwire ends the connection and sends nothing more.");
}

QString belowPolicyMessage(const QString& host, const QSslCertificate& certificate,
                           const QString& shortfall)
{
    return QStringLiteral("The news server ") + host
           + QStringLiteral(" presented a certificate that is below the security policy of this "
                            "computer: ")
           + shortfall
           + QStringLiteral(".  Such a certificate cannot be trusted, so Ravenwire ended the "
                            "connection and sent nothing more.")
           + QStringLiteral("\r\rSHA-256 fingerprint of the certificate presented:\r")
           + certificateFingerprint(certificate)
           + QStringLiteral("\r\rThe server's administrator has to replace the certificate.");
}

QString untrustedCertificateMessage(const QString& host, const QSslCertificate& certificate,
                                    const QString& trusted)
{
    const QString presented = certificate.isNull() ? QStringLiteral("none")
                                                   : certificateFingerprint(certificate);
    return QStringLiteral("The news server ") + host
           + QStringLiteral(" presented a certificate that is not the one you chose to trust for "
                            "it.  Ravenwire ended the connection and sent nothing more.")
           + QStringLiteral("\r\rSHA-256 fingerprint of the certificate presented:\r") + presented
           + QStringLiteral("\r\rSHA-256 fingerprint of the certificate you trust:\r") + trusted
           + QStringLiteral("\r\rIf the server's certificate was changed on purpose, forget the "
                            "trusted certificate in the server's properties.");
}

QString encryptionLogLine(const QSslCipher& cipher)
{
    return QStringLiteral("  Encrypted: ") + cipher.protocolString() + QStringLiteral(", cipher ")
           + cipher.name();
}

bool passwordGoesUnencrypted(ConnectionSecurity security, const QHostAddress& peer)
{
    return security == ConnectionSecurity::None && !peer.isLoopback();
}
