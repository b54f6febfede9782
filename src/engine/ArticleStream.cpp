#include "engine/ArticleStream.h"
#include "common/modNP.h"
#include "engine/UuEncoder.h"
#include <QFile>

void ArticleStream::stuffed(QByteArrayView text)
{
    for (char ch : text) {
        if (lineStart_ && ch == '.')
            all_ += '.';
        all_ += ch;
        lineStart_ = ch == '\n';
    }
    written_ += text.size();
}
void ArticleStream::addText(QByteArray text) { stuffed(text); }
void ArticleStream::addRaw(QByteArray bytes)
{
    all_ += bytes;
    if (!bytes.isEmpty())
        lineStart_ = bytes.endsWith('\n');
}
void ArticleStream::addUuencodedFile(const QString& path)
{
    if (!uuencodeFile(path, [this](QByteArrayView lines) { stuffed(lines); return true; }))
        failed_ = true;
}
void ArticleStream::addTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) { failed_ = true; return; }
    LineEndNormaliser normaliser;
    QByteArray collected;
    const QByteArray data = file.readAll();
    normaliser.feed(data.constData(), data.size(), collected);
    stuffed(collected);
}
void ArticleStream::addYencPart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc)
{
    if (!yencEncodePart(path, part, fileCrc, [this](QByteArrayView lines) { stuffed(lines); return true; }))
        failed_ = true;
}
bool ArticleStream::next(QByteArray& out, qsizetype maxBytes)
{
    if (at_ >= all_.size())
        return false;
    const qsizetype n = qMin(maxBytes, all_.size() - at_);
    out.append(all_.constData() + at_, n);
    at_ += n;
    return true;
}
