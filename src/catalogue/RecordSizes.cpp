#include "catalogue/RecordSizes.h"

void RecordSizes::clear()
{
    if (file_.isOpen()) {
        file_.seek(0);
        file_.resize(0);
    }
    count_ = 0;
    total_ = 0;
    read_ = 0;
    reading_ = false;
}

bool RecordSizes::append(qint64 size)
{
    if (!file_.isOpen() && !file_.open())
        return false;
    if (reading_) {
        file_.seek(file_.size());
        reading_ = false;
    }
    char bytes[10];
    int n = 0;
    quint64 rest = quint64(size);
    do {
        bytes[n] = char(rest & 0x7F);
        rest >>= 7;
        if (rest)
            bytes[n] = char(bytes[n] | 0x80); // more bytes follow
        ++n;
    } while (rest);
    if (file_.write(bytes, n) != n)
        return false;
    ++count_;
    total_ += size;
    return true;
}

void RecordSizes::rewind()
{
    read_ = 0;
    reading_ = true;
    if (file_.isOpen()) {
        file_.flush();
        file_.seek(0);
    }
}

bool RecordSizes::next(qint64& size)
{
    if (read_ >= count_ || !reading_)
        return false;
    quint64 value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        char c = 0;
        if (!file_.getChar(&c))
            return false;
        value |= quint64(uchar(c) & 0x7F) << shift;
        if (!(uchar(c) & 0x80)) {
            ++read_;
            size = qint64(value);
            return true;
        }
    }
    return false;
}
