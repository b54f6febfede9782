#include "engine/ArticleWriter.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"

#include <QByteArray>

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

void ArticleWriter::write(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    written_ += text.size();
    // Each line that begins with "." (after the last line end, even one in an earlier piece)
    // gets a second "." in front of it. The text between such lines is copied in whole spans;
    // text without such a line goes to the socket as it stands.
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const bool leadingDot = atLineStart_ && *begin == '.';
    const char* hit = nextDotLine(begin, end);
    atLineStart_ = text.endsWith('\n');
    if (!waitForRoom())
        return;
    if (!leadingDot && !hit) {
        conv_.send(text);
        return;
    }
    QByteArray out;
    out.reserve(text.size() + 64);
    if (leadingDot)
        out += '.';
    const char* from = begin;
    for (; hit; hit = nextDotLine(hit, end)) {
        out.append(from, hit - from);
        out += '.';
        from = hit;
    }
    out.append(from, end - from);
    conv_.send(out);
}

void ArticleWriter::sendRaw(QByteArrayView bytes)
{
    if (bytes.isEmpty() || !waitForRoom())
        return;
    conv_.send(bytes);
    atLineStart_ = bytes.endsWith('\n');
}

bool ArticleWriter::waitForRoom()
{
    if (stalled_)
        return false;
    // The time runs from the last byte the socket took, not from the start of the wait.
    qint64 unsent = conv_.ws().bytesToWrite();
    qint64 lastTaken = conv_.clock().nowMs();
    while (unsent > kMaxUnsent && !conv_.s.aborted && conv_.isConnected()) {
        conv_.pump().idle();
        const qint64 now = conv_.clock().nowMs();
        const qint64 left = conv_.ws().bytesToWrite();
        if (left < unsent) {
            unsent = left;
            lastTaken = now;
        } else if (now - lastTaken >= stallMs_) {
            stalled_ = true;
            return false;
        }
    }
    return true;
}
