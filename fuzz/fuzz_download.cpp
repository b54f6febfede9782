// The group download with its rw.txt writer and the import: a news server's LIST reply made of
// group names the input chooses, cut into arrivals where the input chooses, goes through the
// real progress window's reply handler into rw.txt and the database. Whatever the names (any
// bytes but the blank and CR, which end a name and a line) and wherever the cuts fall, the
// server's rows afterwards are exactly the distinct names of the list, byte for byte, the
// closing message counts every name of the list, and rw.txt begins at the "215 " line.
//
// A line longer than 1024 bytes is no group: it is left out of the rows and of the count.
//
// Input: byte 0 chooses the form of the reply (bit 0: a late "200 " reply comes before the
// list, bit 1: INN's status line, which ends in a quote, bit 2: a line of more than 1024 bytes,
// 64 bytes longer for each step of bits 3 to 7, follows the first name); byte 1 the number of
// cuts (up to 31); then two bytes per cut (its place, modulo the reply's length); the rest are
// names, each a length byte (1 to 64) and that many bytes, where a blank becomes "!" and a CR
// "?".
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"

#include "FakeNntpServer.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TestClock.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kServer = 7;
const QString kCheckConnection = QStringLiteral("fuzz-check");

[[noreturn]] void fail(const char* why, const QByteArray& detail = {})
{
    fprintf(stderr, "download invariant broken: %s\n%s\n", why,
            detail.toPercentEncoding(" /.:,\"=").constData());
    std::abort();
}

struct Harness {
    Harness(int& argc, char** argv)
        : app(argc, argv), clock(100), ws(pump), work(ws, prompter, pump, clock, dir.paths())
    {
        ws.setWork(&work);
        if (!createDatabaseFile(dir.paths().databaseFile()))
            fail("cannot make rw.mdb");
        // Held open, so that the import's connection is never the last one: closing the last
        // connection would copy the log into the file after every input.
        check = openConnection(dir.paths().databaseFile(), kCheckConnection);
        wizard.setObjectName(QStringLiteral("frmMain"));
        ws.setWizard(&wizard);
        // The window opens and closes as for a user, but is never drawn: painting its texts
        // would take most of each input's time and has no part in what is checked.
        ws.setAttribute(Qt::WA_DontShowOnScreen);
        wizard.setAttribute(Qt::WA_DontShowOnScreen);
        connection.port = server.port();
    }

    QApplication app;
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump{1};
    TestClock clock;
    QWidget wizard;
    frmWS ws;
    ServerWork work;
    FakeNntpServer server;
    ServerConnection connection;
    QSqlDatabase check;
};

// Made once and never destroyed: by the time static objects go, Qt's platform plugin has gone,
// and the window could not be taken down.
Harness* harness = nullptr;
int currentInput = 0;

struct Input {
    QByteArray reply;
    QList<QByteArray> arrivals;
    QList<QByteArray> names; // in list order, duplicates kept
};

Input parse(const uint8_t* data, size_t size)
{
    Input in;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int form = bytes.size() > 0 ? uchar(bytes[0]) : 0;
    const int cutCount = bytes.size() > 1 ? uchar(bytes[1]) % 32 : 0;
    qsizetype at = 2 + 2 * qsizetype(cutCount);
    QList<int> cutValues;
    for (int i = 0; i < cutCount && 3 + 2 * i < bytes.size(); ++i)
        cutValues << (uchar(bytes[2 + 2 * i]) << 8 | uchar(bytes[3 + 2 * i]));
    while (at < bytes.size()) {
        const int length = 1 + uchar(bytes[at]) % 64;
        QByteArray name = bytes.mid(at + 1, length);
        at += 1 + length;
        if (name.isEmpty())
            break;
        name.replace(' ', '!').replace('\r', '?');
        in.names << name;
    }

    if (form & 1)
        in.reply += "200 reader mode\r\n";
    in.reply += (form & 2) ? QByteArray("215 Newsgroups in form \"group high low status\"\r\n")
                           : QByteArray("215 list of newsgroups follows\r\n");
    for (qsizetype i = 0; i < in.names.size(); ++i) {
        const QByteArray line = in.names[i] + " 0000000010 0000000001 y\r\n";
        // A data line that begins with a dot goes out with the dot doubled, as NNTP wants.
        in.reply += (line.startsWith('.') ? "." : "") + line;
        if (i == 0 && (form & 4))
            in.reply += "alt.long " + QByteArray(1016 + 64 * (form >> 3), 'x') + "\r\n";
    }
    in.reply += ".\r\n";

    QList<qsizetype> cuts;
    for (int value : cutValues)
        cuts << value % in.reply.size();
    std::sort(cuts.begin(), cuts.end());
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        if (cut > from)
            in.arrivals << in.reply.mid(from, cut - from);
        from = qMax(from, cut);
    }
    in.arrivals << in.reply.mid(from);
    return in;
}

QList<QByteArray> storedNames()
{
    QList<QByteArray> out;
    QSqlQuery q(harness->check);
    q.prepare(QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster WHERE ServerID = ?"));
    q.addBindValue(kServer);
    if (!q.exec())
        fail("cannot read the rows");
    while (q.next())
        out << q.value(0).toByteArray();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program folder in memory: no disk waits between inputs.
    if (QFile::exists(QStringLiteral("/dev/shm")))
        qputenv("TMPDIR", "/dev/shm");
    harness = new Harness(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = *harness;
    const Input in = parse(data, size);
    QSqlQuery(h.check).exec(QStringLiteral("DELETE FROM tblMaster"));
    h.prompter.calls.clear();
    // The server answers LIST with nothing of its own: the reply is handed to the handler in
    // the chosen arrivals, as the socket would bring them.
    const int input = ++currentInput;
    const QList<QByteArray> arrivals = in.arrivals;
    h.server.onCommand = [&h, input, arrivals](FakeNntpServer&, const QByteArray& line) {
        if (line.toUpper().startsWith("MODE"))
            return true;
        if (!line.toUpper().startsWith("LIST"))
            return false;
        QTimer::singleShot(0, &h.ws, [&h, input, arrivals] {
            // A download that ended before this ran leaves nothing for a later input.
            for (const QByteArray& arrival : arrivals)
                if (input == currentInput && !h.work.session().aborted)
                    h.work.conversation().groupDataHandler(arrival);
        });
        return true;
    };
    h.wizard.hide();
    h.ws.show();
    h.work.downloadGroups(QStringLiteral("127.0.0.1"), h.connection, {}, {}, kServer, 30);
    for (int round = 0; round < 200 && h.prompter.calls.isEmpty(); ++round)
        h.pump.idle();

    if (h.prompter.calls.size() != 1)
        fail("not exactly one message", h.prompter.calls.isEmpty()
                                            ? QByteArray("none")
                                            : h.prompter.calls.first().text.toUtf8());
    const QString done = QStringLiteral("Done updating the RW Database with  %1 news groups.")
                             .arg(in.names.size());
    if (h.prompter.calls.first().text != done)
        fail("the closing message", h.prompter.calls.first().text.toUtf8());
    QList<QByteArray> expected = in.names;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const QList<QByteArray> stored = storedNames();
    if (stored != expected)
        fail("the stored names are not the names of the list", stored.join('|') + "\nexpected\n"
                                                                    + expected.join('|'));
    QFile list(h.dir.paths().listFile());
    if (!list.open(QIODevice::ReadOnly) || !list.read(5).startsWith("\"215 "))
        fail("rw.txt does not begin at the 215 line");
    return 0;
}
