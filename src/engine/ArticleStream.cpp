#include "engine/ArticleStream.h"

#include "common/modNP.h"
#include "engine/Crc32.h"
#include "engine/FileReads.h"
#include "engine/UuEncoder.h"
#include "engine/YencEncoder.h"

#include <QFile>


class ArticleStream::Item {
public:
    virtual ~Item() = default;
    // Appends the next bytes, about `budget` of them (possibly none while it moves on to its
    // next stage); false when it has nothing more (nothing appended then).
    virtual bool produce(QByteArray& out, qsizetype budget) = 0;
    // Sent as it stands: neither stuffed nor counted as article text.
    virtual bool raw() const { return false; }
    // No line of its text can begin with "." (so stuffing it would change nothing).
    virtual bool withoutDotLines() const { return false; }
    // The item's file could not be read whole.
    virtual bool failed() const { return false; }
};

namespace {

// Text or raw bytes held whole.
class BytesItem : public ArticleStream::Item {
public:
    BytesItem(QByteArray bytes, bool raw) : bytes_(std::move(bytes)), raw_(raw) {}
    bool produce(QByteArray& out, qsizetype budget) override
    {
        if (at_ >= bytes_.size())
            return false;
        const qsizetype n = qMin(budget, bytes_.size() - at_);
        out.append(bytes_.constData() + at_, n);
        at_ += n;
        return true;
    }
    bool raw() const override { return raw_; }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
    bool raw_;
};

// An item read from a file, opened when its first bytes are wanted.
class FileItem : public ArticleStream::Item {
public:
    explicit FileItem(const QString& path) : file_(path) {}
    bool failed() const override { return failed_; }

protected:
    // Opens the file the first time; false (and failed) when it cannot be opened.
    bool opened(QIODevice::OpenMode mode = QIODevice::ReadOnly)
    {
        if (file_.isOpen())
            return true;
        return file_.open(mode) || fail();
    }
    bool fail()
    {
        failed_ = true;
        done_ = true;
        file_.close();
        return false;
    }
    bool finish()
    {
        done_ = true;
        file_.close();
        return true;
    }

    QFile file_;
    bool done_ = false;
    bool failed_ = false;
};

// A file as text: each lone LF made CR LF.
class TextFileItem : public FileItem {
public:
    using FileItem::FileItem;
    bool produce(QByteArray& out, qsizetype budget) override
    {
        if (done_ || !opened())
            return false;
        block_.resize(qMin<qsizetype>(budget, kBlock));
        const qint64 n = file_.read(block_.data(), block_.size());
        if (n < 0)
            return fail();
        if (n == 0) {
            finish();
            return false;
        }
        normaliser_.feed(block_.constData(), n, out);
        return true;
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    QByteArray block_;
    LineEndNormaliser normaliser_;
};

// A file uuencoded: the begin line, lines of 45 bytes, the shorter last line, the end lines.
class UuFileItem : public FileItem {
public:
    using FileItem::FileItem;
    bool produce(QByteArray& out, qsizetype budget) override
    {
        if (done_)
            return false;
        if (!file_.isOpen()) {
            if (!opened())
                return false;
            out += uuencodeBeginLine(uuencodeName(file_.fileName()));
            return true;
        }
        // As many whole lines as the budget holds (one at least).
        constexpr qsizetype kLineChars = 1 + kUuLineBytes / 3 * 4 + 2;
        const qint64 want = qMax<qint64>(1, budget / kLineChars) * kUuLineBytes;
        block_.resize(want);
        qint64 got = 0;
        while (got < want) {
            const qint64 n = file_.read(block_.data() + got, want - got);
            if (n < 0)
                return fail();
            if (n == 0)
                break;
            got += n;
        }
        uuencodeLines(QByteArrayView(block_.constData(), got), out);
        if (got < want) {
            out += kUuEndLines;
            finish();
        }
        return true;
    }

private:
    QByteArray block_;
};

// Part of a file yEnc-encoded: the header, the lines, the trailer with the part's CRC. The part
// is read in windows, each read once, its CRC worked out on the pool while it is encoded.
class YencPartItem : public FileItem {
public:
    YencPartItem(const QString& path, const YencPart& part, std::optional<quint32> fileCrc)
        : FileItem(path), part_(part), fileCrc_(fileCrc), left_(part.size)
    {
    }
    // The encoder escapes a "." at the start of a line, and the header and trailer lines begin
    // with "=": the search for lines to stuff would only cost time.
    bool withoutDotLines() const override { return true; }
    bool produce(QByteArray& out, qsizetype budget) override
    {
        if (done_)
            return false;
        if (!file_.isOpen()) {
            if (!opened(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file_.seek(part_.begin))
                return fail();
            out += yencHeader(part_, file_.size(), uuencodeName(file_.fileName()));
            return true;
        }
        if (at_ == window_.size()) {
            window_.truncate(0); // its room serves the next window
            at_ = 0;
            if (left_ == 0) {
                const quint32 partCrc = crc_;
                const std::optional<quint32> known = fileCrc_ ? fileCrc_
                                                     : part_.total == 1 ? std::optional(partCrc)
                                                                        : std::nullopt;
                out += yencTrailer(part_, partCrc, known);
                finish();
                return true;
            }
            if (!readWindow())
                return fail();
        }
        // The escapes and line ends make the lines about 3% longer than the bytes they hold.
        const qsizetype n =
            qMin<qsizetype>(window_.size() - at_, qMax<qsizetype>(1, budget - budget / 16));
        const bool last = left_ == 0 && at_ + n == window_.size();
        const qsizetype from = out.size();
        out.resize(from + YencLineEncoder::maxEncodedSize(n));
        const auto* data = reinterpret_cast<const uchar*>(window_.constData());
        const char* end = encoder_.encode(data + at_, n, out.data() + from, last);
        out.resize(end - out.constData());
        // The CRC of the bytes just encoded, while they are in the cache.
        crc_ = crc32Update(crc_, data + at_, size_t(n));
        at_ += n;
        return true;
    }

private:
    static constexpr qint64 kWindow = 1024 * 1024;

    bool readWindow()
    {
        const qint64 n = qMin(left_, kWindow);
        window_.resize(n);
        if (!readFully(file_, window_.data(), n))
            return false;
        left_ -= n;
        at_ = 0;
        return true;
    }

    YencPart part_;
    std::optional<quint32> fileCrc_;
    qint64 left_;
    YencLineEncoder encoder_;
    QByteArray window_;
    qsizetype at_ = 0;
    quint32 crc_ = 0;
};

} // namespace

ArticleStream::ArticleStream() = default;
ArticleStream::~ArticleStream() = default;
ArticleStream::ArticleStream(ArticleStream&&) noexcept = default;
ArticleStream& ArticleStream::operator=(ArticleStream&&) noexcept = default;

void ArticleStream::add(std::unique_ptr<Item> item) { items_.push_back(std::move(item)); }

void ArticleStream::addText(QByteArray text)
{
    add(std::make_unique<BytesItem>(std::move(text), false));
}

void ArticleStream::addRaw(QByteArray bytes)
{
    add(std::make_unique<BytesItem>(std::move(bytes), true));
}

void ArticleStream::addUuencodedFile(const QString& path)
{
    add(std::make_unique<UuFileItem>(path));
}

void ArticleStream::addTextFile(const QString& path) { add(std::make_unique<TextFileItem>(path)); }

void ArticleStream::addYencPart(const QString& path, const YencPart& part,
                                std::optional<quint32> fileCrc)
{
    add(std::make_unique<YencPartItem>(path, part, fileCrc));
}

bool ArticleStream::next(QByteArray& out, qsizetype maxBytes)
{
    maxBytes = qMax<qsizetype>(1, maxBytes);
    const qsizetype start = out.size();
    while (out.size() == start) {
        if (current_ == items_.size())
            return false;
        Item& item = *items_[current_];
        if (!carry_.isEmpty()) {
            const qsizetype n = qMin(maxBytes, carry_.size());
            out.append(carry_.constData(), n);
            carry_.remove(0, n);
        } else if (!item.produce(out, maxBytes)) {
            readFailed_ = readFailed_ || item.failed();
            items_[current_++].reset(); // its file and buffers go at once
            continue;
        } else if (out.size() - start > maxBytes) {
            // An item may make more than the piece takes (a whole line for a small piece): the
            // rest waits for the next piece.
            carry_ = out.sliced(start + maxBytes);
            out.truncate(start + maxBytes);
        }
        giveOut(out, start, item);
    }
    return true;
}

void ArticleStream::giveOut(QByteArray& out, qsizetype from, const Item& item)
{
    const QByteArrayView bytes = QByteArrayView(out).sliced(from);
    if (!item.raw())
        written_ += bytes.size();
    if (item.raw() || item.withoutDotLines())
        stuffer_.pass(bytes);
    else
        stuffer_.stuffTail(out, from);
}
