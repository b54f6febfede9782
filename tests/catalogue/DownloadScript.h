#pragma once
// What the download tests share, window or not: the list a fake server sends and how it answers
// LIST, the handler fed by hand, the log of a whole download and the message the import ends with.
#include "engine/NntpConversation.h"

#include "FakeNntpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

const QString kDoneTitle = QStringLiteral("Ravenwire.");

inline QString doneText(int n)
{
    return QStringLiteral("Done updating the RW Database with  %1 news groups.").arg(n);
}

// The log of a whole download from 127.0.0.1, time-out 30 seconds, without a user name.
inline QStringList wholeDownloadLog()
{
    return {QStringLiteral("Max timeout... 30 seconds."), QStringLiteral("Attempt Number  1"),
            QStringLiteral("  Connecting to 127.0.0.1"), QStringLiteral("Connected to host"),
            QStringLiteral("Requesting list from 127.0.0.1..."),
            QStringLiteral("Done downloading news groups from server."), QString(48, '-'),
            QStringLiteral(" Importing groups into RW DB...")};
}

// The LIST reply of these groups, as a news server sends it.
inline QByteArray listReply(const QStringList& groups)
{
    QByteArray reply = "215 list of newsgroups follows\r\n";
    for (const QString& g : groups)
        reply += g.toLatin1() + " 0000000010 0000000001 y\r\n";
    return reply + ".\r\n";
}

// Whether the fake server answers MODE READER (when not, a reply the test sends may stand for it).
enum class ModeReader { Answered, Unanswered };

// A fake server that answers LIST by `answer`; everything else as usual, but MODE READER only
// when `mode` says so.
inline void answerList(FakeNntpServer& fake, ModeReader mode,
                       std::function<void(FakeNntpServer&)> answer)
{
    fake.onCommand = [mode, answer](FakeNntpServer& s, const QByteArray& line) {
        const QByteArray upper = line.toUpper();
        if (mode == ModeReader::Unanswered && upper.startsWith("MODE"))
            return true;
        if (!upper.startsWith("LIST"))
            return false;
        answer(s);
        return true;
    };
}

// A fake server that answers LIST with its status line only: the test hands the rest of the
// list to the handler itself, arrival by arrival.
inline void answerListWithStatusOnly(FakeNntpServer& fake)
{
    answerList(fake, ModeReader::Answered,
               [](FakeNntpServer& s) { s.send("215 list of newsgroups follows\r\n"); });
}

// Hands the list (less its status line, which the fake server sent) to the handler.
inline void feedList(NntpConversation& conv, const QList<QByteArray>& arrivals)
{
    for (const QByteArray& a : arrivals)
        conv.groupDataHandler(a);
}
