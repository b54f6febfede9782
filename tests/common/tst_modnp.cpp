#include "common/modNP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestModNP : public QObject {
    Q_OBJECT
private slots:
    void withBackslash_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << "/";
        QTest::newRow("plain") << "/tmp/a" << "/tmp/a/";
        QTest::newRow("already") << "/tmp/a/" << "/tmp/a/";
        QTest::newRow("root") << "/" << "/";
    }
    void withBackslash()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(::withBackslash(in), out);
    }

    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("CR LF kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR kept") << QByteArray("a\rb") << QByteArray("a\rb");
        QTest::newRow("LF LF") << QByteArray("\n\n") << QByteArray("\r\n\r\n");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QByteArray("\r\r\n");
        QTest::newRow("binary kept") << QByteArray("\x00\xff\x80", 3) << QByteArray("\x00\xff\x80", 3);
    }
    void readTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        QFile f(dir.filePath("t.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QByteArray got = "junk";
        QVERIFY(::readTextFile(got, f.fileName()));
        QCOMPARE(got, text);
    }
    void readTextFileMissing()
    {
        QByteArray got = "junk";
        QVERIFY(!::readTextFile(got, "/nonexistent/file.txt"));
        QCOMPARE(got, QByteArray());
    }
    void lineEndsSplitAcrossChunks()
    {
        LineEndNormaliser n;
        QByteArray out = n.feed("a\r");
        out += n.feed("\nb\n");
        QCOMPARE(out, QByteArray("a\r\nb\r\n"));
    }

    void textFromFileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Hello") << "Hello";
        QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("Grüß");
        QTest::newRow("latin-1") << QByteArray("Gr\xfc\xdf") << QString::fromUtf8("Grüß");
    }
    void textFromFileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(::textFromFileBytes(bytes), text);
    }

    void randomUserName()
    {
        QSet<QString> seen;
        QSet<QChar> letters;
        for (int i = 0; i < 2000; ++i) {
            const QString name = ::randomUserName(6);
            QCOMPARE(name.size(), 6);
            for (QChar c : name) {
                QVERIFY2(c >= 'b' && c <= 'z', qPrintable(name));
                letters.insert(c);
            }
            seen.insert(name);
        }
        QCOMPARE(letters.size(), 25); // every letter from b to z, never a
        QVERIFY(seen.size() > 1990);  // successive names are independent
        QCOMPARE(::randomUserName(0), QString());
    }

    void listPlainFiles()
    {
        QTemporaryDir dir;
        for (const char* n : {"b.txt", "A.TXT", "c.Txt", "d.doc", ".hidden.txt"}) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir("sub.txt");
        // Links, to a file outside the folder, to one inside it and to a folder, are not listed.
        QTemporaryDir outside;
        QFile secret(outside.filePath("id_rsa"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(secret.fileName(), dir.filePath("holiday.txt")));
        QVERIFY(QFile::link(dir.filePath("b.txt"), dir.filePath("again.txt")));
        QVERIFY(QFile::link(dir.filePath("sub.txt"), dir.filePath("folder.txt")));
        QCOMPARE(::listPlainFiles(dir.path(), "*.txt"), QStringList({"A.TXT", "b.txt", "c.Txt"}));
        QCOMPARE(::listPlainFiles(dir.path(), "*").size(), 4);
        QCOMPARE(::listPlainFiles(dir.filePath("missing"), "*"), QStringList());
        QCOMPARE(::listPlainFiles("", "*"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestModNP)
#include "tst_modnp.moc"
