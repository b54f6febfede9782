#include "common/modNP.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

QString withBackslash(const QString& path)
{
    const QChar sep = QDir::separator();
    if (path.isEmpty() || !path.endsWith(sep))
        return path + sep;
    return path;
}

void LineEndNormaliser::feed(const char* data, qsizetype size, QByteArray& out)
{
    out.reserve(out.size() + size + size / 16);
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n' && !lastWasCr_)
            out.append('\r');
        out.append(c);
        lastWasCr_ = (c == '\r');
    }
}

QByteArray LineEndNormaliser::feed(const QByteArray& chunk)
{
    QByteArray out;
    feed(chunk.constData(), chunk.size(), out);
    return out;
}

bool readTextFile(QByteArray& text, const QString& path)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    LineEndNormaliser normaliser;
    char block[64 * 1024];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        normaliser.feed(block, n, text);
    }
}

QString textFromFileBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QString randomUserName(int length)
{
    QString name;
    name.reserve(qMax(0, length));
    for (int i = 0; i < length; ++i)
        name.append(QChar(char16_t('b' + QRandomGenerator::global()->bounded(25))));
    return name;
}

QStringList listPlainFiles(const QString& dir, const QString& pattern)
{
    QDir d(dir);
    if (dir.isEmpty() || !d.exists())
        return {};
    // Name filters are matched without regard to case unless QDir::CaseSensitive is given.
    // Symbolic links are left out: a link may lead to a file outside the folder (a private key
    // named holiday.txt), and only what the folder itself holds is posted.
    return d.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                       QDir::Name | QDir::IgnoreCase);
}

int countAttachmentFiles(const QString& dir)
{
    return int(qMin<qsizetype>(listPlainFiles(dir, QStringLiteral("*")).size(), 32767));
}
