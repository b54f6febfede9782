#include "engine/Attachments.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "common/modNP.h"
#include "engine/ArticleWriter.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "engine/PostingSettings.h"
#include "engine/UuEncoder.h"
#include "engine/YencEncoder.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace {

// Text attachments go out in pieces of a little more than 800 characters.
constexpr qsizetype kTextPiece = 801;
// While a file is encoded, pending events (replies, Cancel) run after a piece of lines whenever
// this much time has passed since the last pump. A pump after every single line would cost far
// more than the encoding itself (100 MiB: about 35 s instead of 0.3 s). The writer's wait for
// room in the socket pumps as well.
constexpr qint64 kPumpIntervalMs = 5;

// Why the attachment folder cannot be listed, in the system's words; empty when it can.
QString folderFailure(const QString& dir)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(QFile::encodeName(dir).toStdString(), ec);
    return ec ? QString::fromLocal8Bit(ec.message()) : QString();
}

// Whether more of the file can go out: the run goes on, the connection is open and the server
// still takes what is sent.
bool textGoesOut(NntpConversation& conv, const ArticleWriter& out)
{
    return !conv.s.aborted && conv.isConnected() && !out.stalled();
}

// Runs `encode` with a sink that writes each piece of lines to `out` and pumps on the clock.
template <typename Encode>
bool sendPumped(NntpConversation& conv, ArticleWriter& out, Encode encode)
{
    const Clock& clock = conv.clock();
    qint64 lastPump = clock.nowMs();
    return encode([&](QByteArrayView lines) {
        out.write(lines);
        const qint64 now = clock.nowMs();
        if (now - lastPump >= kPumpIntervalMs) {
            conv.pump().pump();
            lastPump = now;
        }
        // After Cancel the connection is closed and the remaining lines would be lost anyway.
        return textGoesOut(conv, out);
    });
}

void sendEncoded(NntpConversation& conv, ArticleWriter& out, const QString& path)
{
    sendPumped(conv, out, [&](const UuSink& sink) { return uuencodeFile(path, sink); });
}

} // namespace

bool setupAttachments(NntpConversation& conv, const PostingSettings& settings)
{
    NntpSession& s = conv.s;
    conv.pump().pump();
    conv.display().addLogLine(QStringLiteral("Verifying Attachments..."));
    conv.display().setStatus(QStringLiteral("Verifying Attachments..."));

    s.attachments.attachmentsPerPost = settings.attachmentsPerPostChoice;
    s.attachments.haveAttachments = false;
    s.attachments.encodeAttachments = settings.binaryAttachments;
    s.attachments.yencParts = settings.yencAttachments;
    s.attachments.yencPartSize = qMax<qint64>(1, settings.yencPartSize);
    s.attachments.postedFiles.clear();
    if (!settings.attachFromDirectory || settings.attachmentDirectory.isEmpty())
        return true;

    s.attachments.attachmentCount = 0;
    s.attachments.attachOptionSet = true;
    s.attachments.attachmentPaths = {QString()};
    const QString dir = withBackslash(settings.attachmentDirectory);
    const QString failure = folderFailure(dir);
    if (!failure.isEmpty()) {
        conv.prompter().info(QStringLiteral("Ravenwire"),
                             failure
                                 + QStringLiteral(" in setupAttachments()  Please make sure you "
                                                  "have enough disk space to encode attachments."));
        return false;
    }
    const QStringList names = listPlainFiles(dir, QStringLiteral("*"));
    for (const QString& name : names) {
        s.attachments.haveAttachments = true;
        ++s.attachments.attachmentCount;
        s.attachments.attachmentPaths.append(dir + name);
        conv.pump().pump();
    }
    return true;
}

void SendFile(NntpConversation& conv, ArticleWriter& out, const QString& pathandfile)
{
    QFile file(pathandfile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    LineEndNormaliser normaliser;
    QByteArray collected;
    char block[64 * 1024];
    while (textGoesOut(conv, out)) {
        const qint64 n = file.read(block, sizeof block);
        if (n <= 0)
            break;
        normaliser.feed(block, n, collected);
        qsizetype at = 0;
        for (; collected.size() - at > kTextPiece - 1; at += kTextPiece)
            out.write(collected.mid(at, kTextPiece));
        collected.remove(0, at);
    }
    if (!collected.isEmpty())
        out.write(collected);
}

void sendAttachment(NntpConversation& conv, ArticleWriter& out, int att)
{
    const NntpSession& s = conv.s;
    if (att < 1 || att >= s.attachments.attachmentPaths.size())
        return;
    const QString path = s.attachments.attachmentPaths.at(att);
    if (s.attachments.encodeAttachments)
        sendEncoded(conv, out, path);
    else
        SendFile(conv, out, path);
}

bool sendYencPart(NntpConversation& conv, ArticleWriter& out, const QString& path,
                  const YencPart& part, std::optional<quint32> fileCrc)
{
    return sendPumped(conv, out, [&](const YencSink& sink) {
        return yencEncodePart(path, part, fileCrc, sink);
    });
}
