#include "engine/ArticleWriter.h"

#include "common/EventPump.h"
#include "engine/NntpConversation.h"

void ArticleWriter::write(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    // Each line that begins with "." (after the last line end, even one in an earlier piece)
    // gets a second "." in front of it. Only the places of "\n." are looked for, so the
    // text between them is copied in whole spans (or not at all when there is none).
    const bool leadingDot = atLineStart_ && text.startsWith('.');
    qsizetype hit = text.indexOf("\n.");
    atLineStart_ = text.endsWith('\n');
    waitForRoom();
    if (!leadingDot && hit < 0) {
        conv_.send(text);
        return;
    }
    QByteArray out;
    out.reserve(text.size() + 64);
    if (leadingDot)
        out += '.';
    qsizetype from = 0;
    while (hit >= 0) {
        out.append(text.constData() + from, hit + 1 - from);
        out += '.';
        from = hit + 1;
        hit = text.indexOf("\n.", from);
    }
    out.append(text.constData() + from, text.size() - from);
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
