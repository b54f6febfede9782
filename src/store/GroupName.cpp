#include "store/GroupName.h"

#include <QVariant>

bool isUtf8GroupName(QByteArrayView name)
{
    return name.isValidUtf8();
}

QString groupNameText(QByteArrayView name)
{
    return isUtf8GroupName(name) ? QString::fromUtf8(name) : QString::fromLatin1(name);
}

QByteArray groupNameKey(QByteArrayView name)
{
    QByteArray key = groupNameText(name).toCaseFolded().toUtf8();
    if (isUtf8GroupName(name) && key == name)
        return {};
    return key;
}

QString groupLineText(QByteArrayView line)
{
    QString text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = line.indexOf(',', from);
        text += groupNameText(line.sliced(from, (comma < 0 ? line.size() : comma) - from));
        if (comma < 0)
            return text;
        text += QLatin1Char(',');
        from = comma + 1;
    }
}

QByteArray groupNameBytes(const QVariant& value)
{
    // A text value comes back from the driver decoded; its bytes are its UTF-8 form.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}
