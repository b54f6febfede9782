#include "catalogue/GroupListParser.h"

namespace {
constexpr qint64 kBlockSize = 64 * 1024;
const QByteArray kRecordEnd = QByteArrayLiteral("\"\r\n");
} // namespace

bool ListFileLineReader::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray piece = source_();
    if (piece.isEmpty()) {
        eof_ = true;
        return false;
    }
    buffer_ += piece;
    return true;
}

bool ListFileLineReader::readLine(QByteArrayView& line)
{
    qsizetype searchFrom = pos_;
    for (;;) {
        const qsizetype cr = buffer_.indexOf('\r', searchFrom);
        if (cr >= 0) {
            // A CR at the end of the buffer may be the first half of a CR LF pair.
            if (cr + 1 == buffer_.size() && !eof_) {
                const qsizetype offset = cr - pos_;
                fill();
                searchFrom = pos_ + offset;
                continue;
            }
            line = QByteArrayView(buffer_).sliced(pos_, cr - pos_);
            const bool pair = cr + 1 < buffer_.size() && buffer_[cr + 1] == '\n';
            pos_ = cr + (pair ? 2 : 1);
            return true;
        }
        const qsizetype scanned = buffer_.size() - pos_;
        if (!fill()) {
            if (pos_ >= buffer_.size())
                return false;
            line = QByteArrayView(buffer_).sliced(pos_); // the last line has no line end
            pos_ = buffer_.size();
            return true;
        }
        searchFrom = pos_ + scanned;
    }
}

ListFileRecords::ListFileRecords(QIODevice& file, RecordSizes& recordSizes)
    : file_(file), sizes_(recordSizes)
{
    // Each record is its bytes and three more of framing: the file must be exactly that long.
    const qint64 expected = sizes_.total() + sizes_.count() * (1 + kRecordEnd.size());
    intact_ = file_.size() - file_.pos() == expected;
    sizes_.rewind();
}

QByteArray ListFileRecords::next()
{
    while (intact_) {
        if (left_ < 0) {
            if (!sizes_.next(left_)) {
                left_ = -1;
                intact_ = sizes_.atEnd();
                break;
            }
            intact_ = file_.read(1) == "\"";
            continue;
        }
        if (left_ == 0) {
            intact_ = file_.read(kRecordEnd.size()) == kRecordEnd;
            left_ = -1;
            continue;
        }
        const QByteArray piece = file_.read(qMin(left_, kBlockSize));
        if (piece.isEmpty()) {
            intact_ = false;
            break;
        }
        left_ -= piece.size();
        return piece;
    }
    return {};
}

GroupListParser::GroupListParser(QIODevice& device, RecordSizes& recordSizes)
    : records_(device, recordSizes), reader_([this] { return records_.next(); })
{
}

bool GroupListParser::nextLine(QByteArrayView& line)
{
    if (!reader_.readLine(line))
        return false;
    if (line.size() > kLongestListLine)
        line = {};
    else if (line.startsWith(".."))
        line = line.sliced(1);
    return true;
}

QByteArray GroupListParser::groupName(QByteArrayView line, int* firstChar)
{
    if (firstChar)
        *firstChar = line.isEmpty() ? 0 : static_cast<unsigned char>(line[0]);
    // Blanks before the name are no part of it (no server sends them, but a name has none).
    qsizetype begin = 0;
    while (begin < line.size() && line[begin] == ' ')
        ++begin;
    const qsizetype blank = line.indexOf(' ', begin);
    if (blank < 0)
        return {};
    return line.sliced(begin, blank - begin).toByteArray();
}
