#pragma once
// Reading rw.txt back: the file holds one record per arrival of the server's LIST reply, each
// record a double quote, the arrived bytes, a double quote and CR LF. GroupListParser takes the
// records off by the sizes the writer noted (ListFileWriter::recordSizes), so exactly the bytes
// that arrived remain, and gives the list's lines whole again, however the arrivals were cut;
// groupName() takes the group name out of one such line. No widgets, no database.
#include "catalogue/ListLineLimit.h"
#include "catalogue/RecordSizes.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>

// Splits a stream of bytes into lines, a line ending at CR LF or at a lone CR (a lone LF is an
// ordinary byte of the line). The bytes come in pieces; the stream is never held whole.
class ListFileLineReader {
public:
    // The next piece of the stream; empty when the stream has ended.
    using Source = std::function<QByteArray()>;
    explicit ListFileLineReader(Source source) : source_(std::move(source)) {}

    // The next line without its line end, valid until the next call; false when no line
    // remains.
    bool readLine(QByteArrayView& line);

private:
    bool fill();

    Source source_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
};

// The arrived bytes of a list file, record after record, without their framing. The file must
// hold exactly the records whose sizes are given; where it does not, intact() turns false and
// no more bytes come.
class ListFileRecords {
public:
    ListFileRecords(QIODevice& file, RecordSizes& recordSizes);
    // The next piece of arrived bytes; empty when none remain (or the file does not match).
    QByteArray next();
    bool intact() const { return intact_; }

private:
    QIODevice& file_;
    RecordSizes& sizes_;
    qint64 left_ = -1; // bytes of the current record still to read; -1 before its opening quote
    bool intact_ = true;
};

class GroupListParser {
public:
    // `recordSizes`: the writer's sizes of the records of `device` (a list file).
    GroupListParser(QIODevice& device, RecordSizes& recordSizes);
    GroupListParser(const GroupListParser&) = delete;
    GroupListParser& operator=(const GroupListParser&) = delete;

    // The next line of the list as the server sent it, with the dot-stuffing of NNTP undone (a
    // line beginning with ".." loses its first "."), valid until the next call. A line longer
    // than kLongestListLine (the download cut it) comes back empty: it gives no group. False
    // when no line remains.
    bool nextLine(QByteArrayView& line);
    // False when the file does not hold the records it should (changed since it was written).
    bool intact() const { return records_.intact(); }

    // The group name of one list line: the text before the first blank (blanks in front of it
    // skipped); empty when the line has no blank after the name. Nothing else is removed: a
    // name is exactly what the server listed ("_under.start" stays as it is). `firstChar`
    // receives the code of the line's first character (0 when the line is empty).
    static QByteArray groupName(QByteArrayView line, int* firstChar = nullptr);

private:
    ListFileRecords records_;
    ListFileLineReader reader_;
};
