#include "catalogue/ListFileWriter.h"

namespace {
const QByteArray kListEnd = QByteArrayLiteral("\r\n.\r\n");
}

bool ListFileWriter::create(const QString& path)
{
    close();
    file_.setFileName(path);
    length_ = 0;
    recordSizes_.clear();
    lineCount_ = 0;
    limit_.reset();
    // Unbuffered: every record reaches the file at once, and a failing write is seen at once.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return true;
    error_ = file_.errorString();
    return false;
}

void ListFileWriter::close()
{
    if (file_.isOpen())
        file_.close();
}

bool ListFileWriter::appendRecord(const QByteArray& arrived)
{
    if (!file_.isOpen()) {
        error_ = file_.errorString();
        return false;
    }
    const QByteArray arrival = limit_.pass(arrived);
    QByteArray record;
    record.reserve(arrival.size() + 3);
    record += '"';
    record += arrival;
    record += "\"\r\n";
    // A write that fills the disk stores part of the record and reports no error; only the
    // write of the rest fails with the cause.
    qint64 written = 0;
    while (written < record.size()) {
        const qint64 n = file_.write(record.constData() + written, record.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    length_ += written;
    if (written != record.size()) {
        error_ = file_.errorString();
        return false;
    }
    if (!recordSizes_.append(arrival.size())) {
        error_ = recordSizes_.errorString();
        return false;
    }
    lineCount_ += qint32(arrival.count('\r')) + 1;
    return true;
}

bool ListFileWriter::seesListEnd(const QByteArray& arrival)
{
    // Only the last few bytes matter: keep as many as the terminating sequence needs.
    tail_ += arrival.right(kListEnd.size());
    if (tail_.size() > kListEnd.size())
        tail_.remove(0, tail_.size() - kListEnd.size());
    return tail_ == kListEnd;
}
