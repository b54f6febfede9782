// The posting run with its reply handler, against a server on 127.0.0.1 whose every answer the
// input chooses: the greeting of each connection, the reply to each command and to each
// article's end. An answer may be the ordinary one, a reply of the protocol (or two in one
// arrival), a few raw bytes, silence, a reply held back until the next event, or a closed
// connection; what is sent is cut into arrivals at chosen points. Whatever the server does, the
// run ends with 0 <= failures <= attempts and its flags cleared.
//
// Input: byte 0 chooses the list (0 to 4 groups) and the lot of groups per article, byte 1 the
// attachments (none, one or two per post; binary or text) and whether the server has a user
// name; the rest is read an answer at a time (an exhausted input answers as a good server does).
// A test clock that moves 5 s a reading keeps every run short: a 45-second wait is 9 rounds.
#include "engine/NntpConversation.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"

#include "FakeNntpServer.h"
#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TestClock.h"
#include "TestFiles.h"

#include "common/EventPump.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString kPostDB = QStringLiteral("rwPostDB");

// The application lives until the process ends: destroying it among the exit handlers would
// outlast Qt's own globals. It keeps a reference to its argc, so that one outlives main too.
int appArgc = 1;
QCoreApplication* app = nullptr;
std::unique_ptr<TempProgramDir> programDir;
std::unique_ptr<QTemporaryDir> attachmentDir;

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "posting run invariant broken: %s\n", why);
    std::abort();
}

// List k (1 to 5) of server 1 holds k - 1 groups.
bool makeDatabase(const ProgramPaths& paths)
{
    if (!createDatabaseFile(paths.databaseFile()))
        return false;
    bool ok = true;
    {
        QSqlDatabase db = openConnection(paths.databaseFile(), QStringLiteral("fuzzsetup"));
        QSqlQuery q(db);
        for (int list = 2; list <= 5; ++list) {
            for (int g = 1; g < list; ++g) {
                ok = ok && q.prepare(QStringLiteral("INSERT INTO tblMaster (Details, ServerID, "
                                                    "List%1) VALUES (?, 1, 'Y')")
                                         .arg(list));
                q.addBindValue(QStringLiteral("fuzz.list%1.g%2").arg(list).arg(g));
                ok = ok && q.exec();
            }
        }
    }
    closeConnection(QStringLiteral("fuzzsetup"));
    return ok;
}

const QByteArray kReplies[] = {
    "200 ready (posting ok)\r\n", "201 no posting\r\n", "240 article posted\r\n",
    "340 send article\r\n",       "381 PASS required\r\n", "281 accepted\r\n",
    "411 no such group\r\n",      "400 bye\r\n",            "435 not wanted\r\n",
    "437 rejected\r\n",           "440 posting not allowed\r\n", "441 posting failed\r\n",
    "500 what?\r\n",              "501 syntax\r\n",         "502 access denied\r\n",
    "503 timeout\r\n",            "205 bye\r\n",            "480 authentication required\r\n",
    "x 240 y\r\n",                "\r\n",
};
constexpr int kReplyCount = int(sizeof kReplies / sizeof kReplies[0]);

// The server's side, an answer at a time from the input.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool exhausted() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // What the server does at one event (a greeting, a command, an article's end). True when
    // it answered itself; false leaves the ordinary answer to the fake server.
    bool act(FakeNntpServer& srv, bool isPost)
    {
        if (!late_.isEmpty()) {
            srv.send(late_);
            late_.clear();
        }
        if (exhausted())
            return false;
        switch (byte() % 8) {
        case 0:
            return false;
        case 1:
            sendCut(srv, reply(), isPost);
            return true;
        case 2: {
            const int n = byte() % 32;
            QByteArray raw;
            for (int i = 0; i < n; ++i)
                raw += char(byte());
            sendCut(srv, raw, isPost);
            return true;
        }
        case 3:
            return true; // silence
        case 4:
            sendCut(srv, reply() + reply(), isPost);
            return true;
        case 5:
            srv.closeClient();
            return true;
        case 6:
            late_ = reply(); // held back until the next event
            return true;
        default:
            sendCut(srv, reply(), isPost);
            late_ = reply(); // and a stray reply after it
            return true;
        }
    }

private:
    QByteArray reply() { return kReplies[byte() % kReplyCount]; }

    // Sends the text in up to three arrivals, cut at chosen points.
    void sendCut(FakeNntpServer& srv, const QByteArray& text, bool isPost)
    {
        // A server that asks for the article reads what follows as its text.
        if (isPost && text.startsWith("340 "))
            srv.beginArticle();
        QList<QByteArray> pieces;
        qsizetype from = 0;
        for (int cuts = byte() % 3; cuts > 0 && from < text.size(); --cuts) {
            const qsizetype at = from + 1 + byte() % (text.size() - from);
            pieces << text.mid(from, at - from);
            from = at;
        }
        if (from < text.size())
            pieces << text.mid(from);
        if (pieces.size() <= 1)
            srv.send(text);
        else
            srv.sendInPieces(pieces, 0);
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    QByteArray late_;
};

PostingSettings settingsFor(uint8_t shape, uint8_t options)
{
    PostingSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.email = QStringLiteral("fuzz@example.com");
    s.serverID = 1;
    s.listID = 1 + shape % 5;
    s.crossPostLot = qint16((shape / 5) % 3);
    s.timeout = 30;
    s.subjectList = {QStringLiteral("Fuzz")};
    s.messageText = QStringLiteral("Body\n.dot line\n");
    const int perPost = options % 3;
    s.attachFromDirectory = perPost > 0;
    s.attachmentDirectory = attachmentDir->path();
    s.attachmentsPerPostChoice = qint16(qMax(1, perPost));
    s.binaryAttachments = (options & 4) != 0;
    if (options & 8) {
        s.user = QStringLiteral("fuzz");
        s.pass = QStringLiteral("secret");
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    app = new QCoreApplication(appArgc, *argv);
    programDir = std::make_unique<TempProgramDir>();
    attachmentDir = std::make_unique<QTemporaryDir>();
    if (!makeDatabase(programDir->paths())
        || !writeFile(attachmentDir->filePath(QStringLiteral("a.bin")), randomBytes(100, 1))
        || !writeFile(attachmentDir->filePath(QStringLiteral("b.txt")), "text\n.dot\n"))
        fail("cannot set up the program folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    const uint8_t shape = script.byte();
    const uint8_t options = script.byte();
    PostingSettings settings = settingsFor(shape, options);
    {
        RecordingDisplay display;
        ScriptedPrompter prompter;
        EventPump pump(1);
        TestClock clock(5000);
        NntpConversation conv(display, prompter, pump, clock);
        FakeNntpServer server;
        server.watchClient(&conv.ws());
        server.onGreeting = [&](FakeNntpServer& srv) { return script.act(srv, false); };
        server.onCommand = [&](FakeNntpServer& srv, const QByteArray& line) {
            return script.act(srv, line.toUpper().startsWith("POST"));
        };
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray&) {
            return script.act(srv, false);
        };
        settings.connection.port = server.port();

        doPosts(conv, settings, programDir->paths());

        const NntpSession& s = conv.s;
        if (qEnvironmentVariableIsSet("RW_FUZZ_VERBOSE"))
            std::fprintf(stderr, "%s\n  attempts %d, failures %d\n",
                         qPrintable(display.log.join(QStringLiteral("\n  "))), s.postCount,
                         s.failCount);
        if (s.failCount < 0 || s.failCount > s.postCount)
            fail("failures outside 0 .. attempts");
        // Only a run stopped while connecting ends at once, without any clean-up.
        if (s.postNews && !(s.aborted && display.windowClosed == 0))
            fail("postNews left set");
        if (s.inPostLoop || s.post.inExchange || s.post.postFailed || s.post.articleGroups != 1)
            fail("the posting loop's state left set");
        conv.ws().abort();
    }
    closeConnection(kPostDB);
    // Sockets closed meanwhile are deleted later: let that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
