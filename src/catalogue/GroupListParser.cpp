#include "catalogue/GroupListParser.h"

namespace {
constexpr qint64 kBlockSize = 64 * 1024;

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

QByteArray trimBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

bool ListFileLineReader::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray block = device_.read(kBlockSize);
    if (block.isEmpty()) {
        eof_ = true;
        return false;
    }
    buffer_ += block;
    return true;
}

bool ListFileLineReader::readLine(QByteArray& line)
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
            line = buffer_.mid(pos_, cr - pos_);
            const bool pair = cr + 1 < buffer_.size() && buffer_[cr + 1] == '\n';
            pos_ = cr + (pair ? 2 : 1);
            return true;
        }
        const qsizetype scanned = buffer_.size() - pos_;
        if (!fill()) {
            if (pos_ >= buffer_.size())
                return false;
            line = buffer_.mid(pos_); // the last line has no line end
            pos_ = buffer_.size();
            return true;
        }
        searchFrom = pos_ + scanned;
    }
}

bool GroupListParser::peek()
{
    if (!haveNext_)
        haveNext_ = reader_.readLine(next_);
    return haveNext_;
}

bool GroupListParser::nextLine(QByteArray& line)
{
    if (!peek())
        return false;
    line = next_;
    haveNext_ = false;
    while (line.endsWith('"') && peek() && next_.startsWith('"')) {
        line.chop(1);
        line.append(next_.constData() + 1, next_.size() - 1);
        haveNext_ = false;
    }
    return true;
}

qint32 GroupListParser::countLines(QIODevice& device)
{
    ListFileLineReader reader(device);
    QByteArray line;
    qint32 count = 0;
    while (reader.readLine(line))
        ++count;
    return count;
}

QByteArray GroupListParser::groupName(QByteArray line, int* firstChar)
{
    if (firstChar)
        *firstChar = line.isEmpty() ? 0 : static_cast<unsigned char>(line[0]);
    if (!line.isEmpty() && !isAsciiLetterOrDigit(line[0]))
        line.remove(0, 1);
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return {};
    return trimBlanks(line.left(blank));
}
