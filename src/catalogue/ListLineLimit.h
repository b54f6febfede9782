#pragma once
// The longest line of a server's LIST reply the catalogue takes. No group name comes near it
// (news servers refuse names of more than a few hundred bytes), so a longer line is junk or an
// attack: it is cut as it arrives, never held whole, and counted.
#include <QByteArray>
#include <QtGlobal>

constexpr qsizetype kLongestListLine = 1024;

// Follows the lines of the list across arrivals (a line ends at CR LF or a lone CR, as the
// import reads them: a lone LF is an ordinary byte of the line) and cuts every line
// longer than kLongestListLine bytes: its first kLongestListLine + 1 bytes stay, so that the
// import still sees it is too long and leaves it out; the rest up to its line end is dropped.
class ListLineLimit {
public:
    // The bytes of the arrival to keep.
    QByteArray pass(const QByteArray& arrival);
    // The lines cut so far.
    qint32 cutLines() const { return cutLines_; }
    void reset()
    {
        lineLength_ = 0;
        cutLines_ = 0;
        afterCr_ = false;
    }

private:
    qsizetype lineLength_ = 0; // bytes of the current line so far, line end not included
    qint32 cutLines_ = 0;
    bool afterCr_ = false; // the last byte was a CR: an LF now ends that same line
};
