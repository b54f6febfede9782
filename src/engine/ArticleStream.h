#pragma once
// (provisional) The text of one article, made a piece at a time.
#include "engine/YencEncoder.h"
#include <QByteArray>
#include <QString>
#include <optional>

class ArticleStream {
public:
    void addText(QByteArray text);
    void addRaw(QByteArray bytes);
    void addUuencodedFile(const QString& path);
    void addTextFile(const QString& path);
    void addYencPart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc);
    bool next(QByteArray& out, qsizetype maxBytes = 64 * 1024);
    qint64 written() const { return written_; }
    bool readFailed() const { return failed_; }

private:
    void stuffed(QByteArrayView text);
    QByteArray all_;
    qsizetype at_ = 0;
    qint64 written_ = 0;
    bool lineStart_ = true;
    bool failed_ = false;
};
