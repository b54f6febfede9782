#include "engine/ArticleWriter.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/NntpConversation.h"

#include <QByteArray>

void ArticleWriter::write(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    written_ += text.size();
    // Text without a line that begins with "." goes to the socket as it stands.
    QByteArray buffer;
    const QByteArrayView wire = stuffer_.stuff(text, buffer);
    if (!waitForRoom())
        return;
    conv_.send(wire);
}

void ArticleWriter::sendRaw(QByteArrayView bytes)
{
    if (bytes.isEmpty() || !waitForRoom())
        return;
    conv_.send(bytes);
    stuffer_.pass(bytes);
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
