#pragma once
// The sizes of the records of rw.txt, in the order they were written, kept in an unnamed
// temporary file rather than in memory: a list that arrives a byte at a time has as many
// records as bytes, and memory stays the same whatever their number. A size takes as few bytes
// as it needs (seven bits a byte), so the file is a fraction of rw.txt.
#include <QString>
#include <QTemporaryFile>

class RecordSizes {
public:
    // Forgets every size.
    void clear();
    // False when the temporary file cannot be made or written; errorString() then says why.
    bool append(qint64 size);
    qint64 count() const { return count_; }
    qint64 total() const { return total_; } // the sum of the sizes

    // Reading back: rewind() goes to the first size, next() gives one after the other (false
    // when none remains or the file cannot be read).
    void rewind();
    bool next(qint64& size);
    // Every size has been read back.
    bool atEnd() const { return read_ == count_; }

    QString errorString() const { return file_.errorString(); }

private:
    QTemporaryFile file_;
    qint64 count_ = 0;
    qint64 total_ = 0;
    qint64 read_ = 0;      // sizes read back since rewind()
    bool reading_ = false; // the file's position is somewhere in it, not at its end
};
