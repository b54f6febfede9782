#pragma once
// Writing rw.txt while the server's LIST reply arrives: one record per arrival, a double quote,
// the arrived bytes exactly as received, a double quote and CR LF. It also notices the list's
// terminating "." line, even when that line is split across arrivals. A line longer than
// kLongestListLine is cut as it arrives (ListLineLimit); the records hold what stays of it.
//
// The records cannot always be told apart from the file alone: nothing in an arrival is
// escaped, so a list line that ends in a quote (INN's "215 ..." status line does) looks like a
// record's end. The writer therefore notes the size of every record it writes (RecordSizes, on
// disk), and the import reads the file by those sizes (GroupListParser).
#include "catalogue/ListLineLimit.h"
#include "catalogue/RecordSizes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class ListFileWriter {
public:
    // Creates the file empty (an existing one is overwritten). False when it cannot be created.
    bool create(const QString& path);
    bool isOpen() const { return file_.isOpen(); }
    void close();

    // Appends one record of the arrival, over-long lines cut. False when the file is not open
    // or the record could not be written whole; errorString() then names the cause (a full
    // disk, say).
    bool appendRecord(const QByteArray& arrival);
    // The file's length in bytes.
    qint64 length() const { return length_; }
    // The number of arrived bytes in each record written since create(), in order.
    RecordSizes& recordSizes() { return recordSizes_; }
    // The number of lines of the file, a line ending at CR LF or at a lone CR (the file ends
    // with CR LF, so this is the number of CRs in it).
    qint32 lineCount() const { return lineCount_; }
    // The lines longer than kLongestListLine written since create().
    qint32 cutLines() const { return limit_.cutLines(); }

    // Follows the list data as it arrives (whether or not it is written) and says whether it now
    // ends with the terminating line: CR LF, ".", CR LF.
    bool seesListEnd(const QByteArray& arrival);
    // Forgets the bytes seen so far (at every new list request).
    void resetListEnd() { tail_.clear(); }

    QString errorString() const { return error_; }

private:
    QFile file_;
    qint64 length_ = 0;
    RecordSizes recordSizes_;
    QString error_;
    qint32 lineCount_ = 0;
    QByteArray tail_;
    ListLineLimit limit_;
};
