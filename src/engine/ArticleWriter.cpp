#include "engine/ArticleWriter.h"

#include "common/EventPump.h"
#include "engine/NntpConversation.h"

void ArticleWriter::write(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype from = 0;
    // Each line that begins with "." (after the last line end, even one in an earlier piece)
    // gets a second "." in front of it.
    if (atLineStart_ && text.startsWith('.'))
        out += '.';
    for (;;) {
        const qsizetype nl = text.indexOf('\n', from);
        if (nl < 0 || nl + 1 >= text.size()) {
            out.append(text.constData() + from, text.size() - from);
            break;
        }
        out.append(text.constData() + from, nl + 1 - from);
        if (text.at(nl + 1) == '.')
            out += '.';
        from = nl + 1;
    }
    atLineStart_ = text.endsWith('\n');
    waitForRoom();
    conv_.send(out);
}

void ArticleWriter::sendRaw(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    waitForRoom();
    conv_.send(bytes);
    atLineStart_ = bytes.endsWith('\n');
}

void ArticleWriter::waitForRoom()
{
    while (conv_.ws().bytesToWrite() > kMaxUnsent && !conv_.s.aborted && conv_.isConnected())
        conv_.pump().idle();
}
