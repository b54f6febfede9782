#pragma once
// The text of one article, made a piece at a time as the socket takes it: a connection that
// shares the thread with others pulls the next piece when its socket has room, instead of
// waiting in a writer. The article is a list of items (text, raw bytes, files in their
// encodings); each piece reads and encodes only what it gives out, so a large file is never held
// whole. The text is dot-stuffed as ArticleWriter stuffs it, across pieces and items alike.
#include "engine/DotStuffer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

struct YencPart;

class ArticleStream {
public:
    ArticleStream();
    ~ArticleStream();
    // A stream moves (a connection hands its article on) but is not copied.
    ArticleStream(ArticleStream&&) noexcept;
    ArticleStream& operator=(ArticleStream&&) noexcept;

    // Article text: dot-stuffed when given out.
    void addText(QByteArray text);
    // Bytes sent as they stand (the end line ".\r\n" and the like).
    void addRaw(QByteArray bytes);
    // The file uuencoded, as uuencodeFile gives it.
    void addUuencodedFile(const QString& path);
    // The file as text, as SendFile sends it (a lone LF made CR LF).
    void addTextFile(const QString& path);
    // Part `part` of the file yEnc-encoded, as yencEncodePart gives it: header, lines, and the
    // trailer with the part's CRC worked out while encoding.
    void addYencPart(const QString& path, const YencPart& part, std::optional<quint32> fileCrc);

    // Appends the next piece to `out`: at most `maxBytes` bytes of the article before
    // dot-stuffing (a stuffed piece is a little longer), at least one. False when everything has
    // been given out; nothing is appended then.
    bool next(QByteArray& out, qsizetype maxBytes = 64 * 1024);
    // The bytes of article text given out so far, before dot-stuffing (raw items not counted).
    qint64 written() const { return written_; }
    // A file could not be opened or read, or was shorter than its part; the stream went on with
    // the next item.
    bool readFailed() const { return readFailed_; }

    // One item of the article, giving out its bytes in order (its kinds are private to the
    // stream's code).
    class Item;

private:
    void add(std::unique_ptr<Item> item);
    // Stuffs (or passes) the bytes of `out` from `from` on, made by `item`, and counts them.
    void giveOut(QByteArray& out, qsizetype from, const Item& item);

    std::vector<std::unique_ptr<Item>> items_;
    size_t current_ = 0;
    // Bytes the current item made beyond the last piece's limit, given out first by the next.
    QByteArray carry_;
    DotStuffer stuffer_;
    qint64 written_ = 0;
    bool readFailed_ = false;
};
