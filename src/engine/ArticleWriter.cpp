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
    put(stuffer_.stuff(text, buffer));
}

void ArticleWriter::sendRaw(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    put(bytes);
    stuffer_.pass(bytes);
}

void ArticleWriter::flush()
{
    if (gathered_.isEmpty())
        return;
    sendNow(gathered_);
    gathered_.resize(0);
}

void ArticleWriter::put(QByteArrayView wire)
{
    if (gathered_.size() + wire.size() > kGatherBytes) {
        flush();
        if (wire.size() >= kGatherBytes) {
            sendNow(wire);
            return;
        }
    }
    gathered_.append(wire);
}

void ArticleWriter::sendNow(QByteArrayView wire)
{
    if (waitForRoom())
        conv_.send(wire);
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
