#include "catalogue/ListLineLimit.h"

QByteArray ListLineLimit::pass(const QByteArray& arrival)
{
    constexpr qsizetype kKept = kLongestListLine + 1;
    const char* bytes = arrival.constData();
    QByteArray kept;
    bool cutHere = false; // some byte of this arrival is dropped: `kept` holds what stays
    for (qsizetype i = 0; i < arrival.size(); ++i) {
        const char c = bytes[i];
        const bool lineEnd = c == '\r' || (c == '\n' && afterCr_);
        afterCr_ = c == '\r';
        if (lineEnd)
            lineLength_ = 0;
        else if (++lineLength_ > kKept) {
            if (!cutHere) {
                kept = arrival.left(i);
                cutHere = true;
            }
            continue;
        } else if (lineLength_ == kKept)
            ++cutLines_;
        if (cutHere)
            kept += c;
    }
    return cutHere ? kept : arrival;
}
