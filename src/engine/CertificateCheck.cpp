#include "engine/CertificateCheck.h"

#include <QCryptographicHash>
#include <QStringList>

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
