#include "engine/MessageIds.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>

QByteArray messageIdDomain(const QString& email)
{
    static const QByteArray fallback = QByteArrayLiteral("ravenwire.invalid");
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    const QString domain = email.mid(at + 1).trimmed();
    if (at < 0 || domain.size() > 253)
        return fallback;
    // Labels of letters, digits and inner hyphens, at least two of them; the last not all
    // digits (that would be an address, not a name).
    static const QRegularExpression name(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+"
        "(?=[A-Za-z0-9-]*[A-Za-z])[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (!name.match(domain).hasMatch())
        return fallback;
    return domain.toLatin1();
}

QByteArray newMessageId(const QByteArray& domain)
{
    static std::atomic<quint64> count{0};
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    const QByteArray random(reinterpret_cast<const char*>(bits), sizeof bits);
    return '<' + random.toHex() + '.' + QByteArray::number(++count) + '@' + domain + '>';
}
