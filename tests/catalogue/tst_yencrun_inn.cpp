// yEnc runs as a user makes them: the real progress window, the real steady clock and a real
// INN on 127.0.0.1. Three files (empty, 1 MiB and 5 MiB of random bytes, the last in eight
// parts) go out as yEnc parts; Debian's nzbget downloads the run's NZB file from the same INN
// and writes the files byte for byte, and Python's sabyenc3 decodes every part read back from
// the spool with its CRC32 right.
#include "CatalogueFixture.h"
#include "InnServer.h"
#include "SpoolArticle.h"
#include "TestFiles.h"
#include "TestPostingSettings.h"

#include "engine/PostingSettings.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kGroup = QStringLiteral("rw.yenc.files");
constexpr qint64 kPartSize = 655360; // 5 MiB in eight parts

// Decodes each file named on the command line (one part's body) with sabyenc3 and prints its
// file name, its size and whether the CRC32 of the part matched, one line a part; the bytes go
// to the file's name with ".out" added.
const char* kSabyencCheck = R"(
import sabyenc3, sys, zlib, re
for path in sys.argv[1:]:
    body = open(path, 'rb').read()
    data, name, crc_ok = sabyenc3.decode_usenet_chunks([body])
    pcrc = re.search(rb'pcrc32=([0-9a-f]{8})', body).group(1)
    own = int(pcrc, 16) == zlib.crc32(data)
    open(path + '.out', 'wb').write(data)
    print(name, len(data), crc_ok and own)
)";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestYencRunInn : public QObject {
    Q_OBJECT
    InnServer inn_;

private slots:
    void initTestCase()
    {
        QVERIFY2(inn_.start(InnServer::Mode::Open, {kGroup}), qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }

    void nzbgetAndSabyencGetTheFilesBack()
    {
        QTemporaryDir att;
        QTemporaryDir nzbDir;
        const QMap<QString, QByteArray> files = {{"empty.bin", {}},
                                                 {"one MiB.bin", randomBytes(1 << 20, 7)},
                                                 {"five.bin", randomBytes(5 << 20, 8)}};
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY(writeFile(att.path() + "/" + it.key(), it.value()));

        CatalogueFixture f; // the steady clock
        f.sql("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')", {kGroup});
        PostingSettings settings = testPostingSettings();
        settings.subjectList = {"Three files"};
        settings.messageText = "The files follow.";
        settings.attachFromDirectory = true;
        settings.attachmentDirectory = att.path();
        settings.attachmentsPerPostChoice = 3;
        settings.binaryAttachments = true;
        settings.yencAttachments = true;
        settings.yencPartSize = kPartSize;
        settings.nzbFolder = nzbDir.path();
        settings.connection.port = inn_.port();
        f.work.doPosts(settings);
        QCOMPARE(f.work.session().failCount, 0);

        // The post, then 1 + 8 + 2 parts in the order of the file names.
        const QList<QByteArray> stored = inn_.articles(kGroup);
        QCOMPARE(stored.size(), 12);
        QCOMPARE(subjectOf(stored[0]), QByteArray("Three files   [1/4]"));
        QCOMPARE(subjectOf(stored[1]), QByteArray("Three files   [2/4] - \"empty.bin\" yEnc (1/1)"));
        QCOMPARE(subjectOf(stored[2]), QByteArray("Three files   [3/4] - \"five.bin\" yEnc (1/8)"));
        QCOMPARE(subjectOf(stored[9]), QByteArray("Three files   [3/4] - \"five.bin\" yEnc (8/8)"));
        QCOMPARE(subjectOf(stored[11]),
                 QByteArray("Three files   [4/4] - \"one MiB.bin\" yEnc (2/2)"));
        QSet<QByteArray> ids;
        for (const QByteArray& article : stored)
            ids.insert(headerOf(article, "Message-ID"));
        QCOMPARE(ids.size(), 12);

        // sabyenc3 finds no data in the empty file's part and refuses it: that part is checked
        // line by line. It decodes every other part, its CRC32 right and its bytes the file's.
        QCOMPARE(bodyOf(stored[1]), QByteArray("=ybegin part=1 total=1 line=128 size=0 "
                                               "name=empty.bin\r\n=ypart begin=1 end=0\r\n"
                                               "=yend size=0 part=1 pcrc32=00000000 "
                                               "crc32=00000000\r\n"));
        QTemporaryDir work;
        QStringList parts;
        for (int i = 2; i < stored.size(); ++i) {
            parts << work.filePath(QString::number(i));
            QVERIFY(writeFile(parts.last(), bodyOf(stored[i])));
        }
        QProcess python;
        python.start("/usr/bin/python3", QStringList{"-c", kSabyencCheck} + parts);
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QStringList lines =
            QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        QMap<QString, QByteArray> joined = {{"empty.bin", {}}};
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].endsWith(" True"), qPrintable(lines[i]));
            const QString name = lines[i].section(' ', 0, -3);
            joined[name] += readFile(parts[i] + ".out");
        }
        QCOMPARE(joined.keys(), files.keys());
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY2(joined.value(it.key()) == it.value(), qPrintable(it.key()));

        // The NZB file is in the chosen folder and named in the log.
        const QStringList nzbs = QDir(nzbDir.path()).entryList({"*.nzb"}, QDir::Files);
        QCOMPARE(nzbs.size(), 1);
        const QString nzb = nzbDir.filePath(nzbs.first());
        QVERIFY(f.logLines().contains("NZB file: " + QDir::toNativeSeparators(nzb)));
        QVERIFY(QDir(att.path()).entryList({"*.nzb"}, QDir::Files).isEmpty());

        // nzbget downloads it from the same INN.
        QTemporaryDir d;
        for (const char* sub : {"nzb", "dst", "inter", "tmp", "queue"})
            QVERIFY(QDir(d.path()).mkpath(sub));
        const QString control = QString::number(freePort());
        const QStringList controlArgs = {"-o", "ControlIP=127.0.0.1", "-o", "ControlPort=" + control,
                                         "-o", "ControlUsername=nzbget", "-o",
                                         "ControlPassword=x"};
        QStringList serverArgs = {"-n"};
        for (const QString& o :
             {"MainDir=" + d.path(), "DestDir=" + d.path() + "/dst",
              "InterDir=" + d.path() + "/inter", "NzbDir=" + d.path() + "/nzb",
              "TempDir=" + d.path() + "/tmp", "QueueDir=" + d.path() + "/queue",
              "LockFile=" + d.path() + "/nzbget.lock", "LogFile=" + d.path() + "/nzbget.log",
              QString("WebDir="), QString("ConfigTemplate="), QString("Server1.Active=yes"),
              QString("Server1.Host=127.0.0.1"), "Server1.Port=" + QString::number(inn_.port()),
              QString("Server1.Connections=2"), QString("Server1.Level=0"),
              QString("ParCheck=manual"), QString("Unpack=no"), QString("OutputMode=log"),
              QString("DaemonUsername=root"), QString("UMask=022")})
            serverArgs << "-o" << o;
        serverArgs << controlArgs << "-s";
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start("nzbget", serverArgs);
        QVERIFY(server.waitForStarted(10000));
        // The server takes the NZB once its control port listens.
        bool added = false;
        QElapsedTimer clock;
        clock.start();
        while (!added && clock.elapsed() < 20000) {
            QProcess add;
            add.start("nzbget", QStringList{"-n"} + controlArgs + QStringList{"-A", nzb});
            QVERIFY(add.waitForFinished(10000));
            added = add.readAllStandardOutput().contains("added to queue");
            if (!added)
                QTest::qWait(200);
        }
        QVERIFY(added);
        const QString dest = d.path() + "/dst/" + QFileInfo(nzb).completeBaseName();
        const auto allThere = [&] {
            for (auto it = files.begin(); it != files.end(); ++it)
                if (QFileInfo(dest + "/" + it.key()).size() != it.value().size()
                    || !QFileInfo::exists(dest + "/" + it.key()))
                    return false;
            return true;
        };
        clock.restart();
        while (!allThere() && clock.elapsed() < 60000)
            QTest::qWait(200);
        server.terminate();
        server.waitForFinished(10000);
        const QString log = QString::fromUtf8(readFile(d.path() + "/nzbget.log"));
        QVERIFY2(allThere(), qPrintable(QDir(d.path() + "/dst").entryList().join(", ") + "\n" + log.right(3000)));
        for (auto it = files.begin(); it != files.end(); ++it)
            QVERIFY2(readFile(dest + "/" + it.key()) == it.value(), qPrintable(it.key()));
    }
};

QTEST_MAIN(TestYencRunInn)
#include "tst_yencrun_inn.moc"
