#include "engine/NzbWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {
bool hasAcceptedPart(const PostedFile& file)
{
    for (const PostedSegment& segment : file.segments)
        if (segment.accepted)
            return true;
    return false;
}

QString bareMessageId(const QByteArray& id)
{
    QByteArray bare = id;
    if (bare.startsWith('<'))
        bare.remove(0, 1);
    if (bare.endsWith('>'))
        bare.chop(1);
    return QString::fromLatin1(bare);
}
} // namespace

QByteArray nzbDocument(const QList<PostedFile>& files)
{
    QByteArray doc;
    QXmlStreamWriter xml(&doc);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE nzb PUBLIC \"-//newzBin//DTD NZB 1.1//EN\" "
                                "\"http://www.newzbin.com/DTD/nzb/nzb-1.1.dtd\">"));
    xml.writeStartElement(QStringLiteral("nzb"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.newzbin.com/DTD/2003/nzb"));
    for (const PostedFile& file : files) {
        if (!hasAcceptedPart(file))
            continue;
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("poster"), file.poster);
        xml.writeAttribute(QStringLiteral("date"), QString::number(file.date));
        xml.writeAttribute(QStringLiteral("subject"), file.subject);
        xml.writeStartElement(QStringLiteral("groups"));
        for (const QString& group : file.groups)
            xml.writeTextElement(QStringLiteral("group"), group);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("segments"));
        for (const PostedSegment& segment : file.segments) {
            if (!segment.accepted)
                continue;
            xml.writeStartElement(QStringLiteral("segment"));
            xml.writeAttribute(QStringLiteral("bytes"), QString::number(segment.bytes));
            xml.writeAttribute(QStringLiteral("number"), QString::number(segment.number));
            xml.writeCharacters(bareMessageId(segment.messageId));
            xml.writeEndElement();
        }
        xml.writeEndElement(); // segments
        xml.writeEndElement(); // file
    }
    xml.writeEndElement(); // nzb
    xml.writeEndDocument();
    return doc;
}

QString nzbFilePath(const QString& folder, const QDateTime& when)
{
    const QString stem = QDir(folder).filePath(
        QStringLiteral("ravenwire-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".nzb");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".nzb");
    return path;
}

QString writeNzbFile(const QString& folder, const QList<PostedFile>& files,
                     const QDateTime& when, QString& error)
{
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("the folder ") + QDir::toNativeSeparators(folder)
                + QStringLiteral(" cannot be made");
        return {};
    }
    const QString path = nzbFilePath(folder, when);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(nzbDocument(files)) < 0 || !out.commit()) {
        error = out.errorString();
        return {};
    }
    return path;
}
