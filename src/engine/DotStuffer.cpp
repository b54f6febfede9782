#include "engine/DotStuffer.h"

#include <cstring>

namespace {
// The place just after the next line end that is followed by ".", or nullptr. The dots are
// looked for, not the line ends: most text has far fewer of them.
const char* nextDotLine(const char* from, const char* end)
{
    for (const char* p = from + 1; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '.', size_t(end - p)));
        if (!p)
            return nullptr;
        if (p[-1] == '\n')
            return p;
    }
    return nullptr;
}
} // namespace

bool DotStuffer::scan(QByteArrayView text, bool& leadingDot, const char*& hit)
{
    if (text.isEmpty())
        return false;
    // Each line that begins with "." (after the last line end, even one in an earlier piece)
    // gets a second "." in front of it.
    const char* begin = text.constData();
    leadingDot = atLineStart_ && *begin == '.';
    hit = nextDotLine(begin, begin + text.size());
    atLineStart_ = text.endsWith('\n');
    return leadingDot || hit;
}

void DotStuffer::appendStuffed(QByteArrayView text, bool leadingDot, const char* hit,
                               QByteArray& out)
{
    // The text between stuffed lines is copied in whole spans.
    const char* end = text.constData() + text.size();
    out.reserve(out.size() + text.size() + 64);
    if (leadingDot)
        out += '.';
    const char* from = text.constData();
    for (; hit; hit = nextDotLine(hit, end)) {
        out.append(from, hit - from);
        out += '.';
        from = hit;
    }
    out.append(from, end - from);
}

QByteArrayView DotStuffer::stuff(QByteArrayView text, QByteArray& buffer)
{
    bool leadingDot = false;
    const char* hit = nullptr;
    if (!scan(text, leadingDot, hit))
        return text;
    buffer.clear();
    appendStuffed(text, leadingDot, hit, buffer);
    return buffer;
}

void DotStuffer::stuffTail(QByteArray& bytes, qsizetype from)
{
    bool leadingDot = false;
    const char* hit = nullptr;
    if (!scan(QByteArrayView(bytes).sliced(from), leadingDot, hit))
        return;
    const QByteArray tail = bytes.sliced(from);
    const qsizetype offset = hit ? hit - (bytes.constData() + from) : 0;
    bytes.truncate(from);
    appendStuffed(tail, leadingDot, hit ? tail.constData() + offset : nullptr, bytes);
}

void DotStuffer::pass(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        atLineStart_ = bytes.endsWith('\n');
}
