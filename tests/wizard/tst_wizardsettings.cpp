// The settings store: keys without regard to case, the number forms, values that hold line
// breaks, a hand-edited file, and removing the section.
#include "store/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestWizardSettings : public QObject {
    Q_OBJECT
    QTemporaryDir config_;

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        // A file written by hand (or by an earlier version) before the program first reads it.
        QVERIFY(QDir(config_.path()).mkpath("VantorelQuillet"));
        QFile ini(config_.filePath("VantorelQuillet/VantorelQuillet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nSUBJECTCOUNT=\" 2\"\nsubject1=Hello, world\ncmbwait=3\n"
                  "[Other]\nSubject1=elsewhere\n");
    }

    void readsAHandWrittenFileWithoutRegardToCase()
    {
        SettingsStore store;
        QCOMPARE(store.read("SubjectCount"), QStringLiteral(" 2"));
        QCOMPARE(store.read("Subject1"), QStringLiteral("Hello, world"));
        QCOMPARE(store.read("cmbWait"), QStringLiteral("3"));
        QCOMPARE(store.read("Subject2"), QString());
        QCOMPARE(store.read("Other/Subject1"), QString());
    }

    void writeReplacesAKeyOfOtherCase()
    {
        SettingsStore store;
        store.write("cmbWait", " 4");
        QCOMPARE(store.read("CMBWAIT"), QStringLiteral(" 4"));
        QVERIFY(store.keys().contains("cmbWait"));
        QVERIFY(!store.keys().contains("cmbwait"));
    }

    // Keys this store wrote itself are found without regard to case too, and a key written
    // after the section was removed is the only one of its name.
    void ownWritesAreFoundWithoutRegardToCase()
    {
        SettingsStore store;
        store.write("NewKey", "1");
        QCOMPARE(store.read("NEWKEY"), QStringLiteral("1"));
        store.write("newkey", "2");
        QCOMPARE(store.read("NewKey"), QStringLiteral("2"));
        QCOMPARE(store.keys().filter("newkey", Qt::CaseInsensitive), QStringList({"newkey"}));
        store.removeSection();
        QCOMPARE(store.read("newkey"), QString());
        store.write("NEWKEY", "3");
        QCOMPARE(store.keys(), QStringList({"NEWKEY"}));
        QCOMPARE(store.read("NewKey"), QStringLiteral("3"));
        store.sync();
        QCOMPARE(SettingsStore().read("newKey"), QStringLiteral("3"));
    }

    void valuesKeepEveryCharacter()
    {
        const QString text = QStringLiteral("a\r\nb\rc\nd\t\"e\" 'f', g; h=i [j] @k %l \u00e9");
        {
            SettingsStore store;
            store.write("Subject9", text);
            store.sync();
        }
        QCOMPARE(SettingsStore().read("subject9"), text);
        // What the file itself holds, parsed afresh (settings of one file share a cache within
        // a process, so a copy is read): every character and the number's blank are there.
        {
            SettingsStore store;
            store.write("SubjectCount", SettingsStore::blankNumber(3));
            store.sync();
        }
        const QString copy = config_.filePath("copy.ini");
        QFile::remove(copy);
        QVERIFY(QFile::copy(config_.filePath("VantorelQuillet/VantorelQuillet.ini"), copy));
        QSettings fresh(copy, QSettings::IniFormat);
        fresh.beginGroup("Settings");
        QCOMPARE(fresh.value("Subject9").toString(), text);
        QCOMPARE(fresh.value("SubjectCount").toString(), QStringLiteral(" 3"));
    }

    void removeSectionLeavesOtherSections()
    {
        {
            SettingsStore store;
            store.removeSection();
            store.sync();
            QVERIFY(store.keys().isEmpty());
        }
        QFile ini(config_.filePath("VantorelQuillet/VantorelQuillet.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray bytes = ini.readAll();
        QVERIFY(!bytes.contains("[Settings]"));
        QVERIFY(bytes.contains("elsewhere"));
    }

    void numberForms_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("plain");
        QTest::newRow("0") << 0 << " 0" << "0";
        QTest::newRow("3") << 3 << " 3" << "3";
        QTest::newRow("1500") << 1500 << " 1500" << "1500";
        QTest::newRow("-1") << -1 << "-1" << "-1";
    }
    void numberForms()
    {
        QFETCH(int, n);
        QFETCH(QString, blank);
        QFETCH(QString, plain);
        QCOMPARE(SettingsStore::blankNumber(n), blank);
        QCOMPARE(SettingsStore::plainNumber(n), plain);
        QCOMPARE(SettingsStore::readNumber(blank), std::optional<int>(n));
        QCOMPARE(SettingsStore::readNumber(plain), std::optional<int>(n));
    }

    void unusableNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " ";
        QTest::newRow("text") << "three";
        QTest::newRow("trailing text") << " 3x";
        QTest::newRow("fraction") << "2.5";
        QTest::newRow("too big") << "99999999999";
    }
    void unusableNumbers()
    {
        QFETCH(QString, value);
        QVERIFY(!SettingsStore::readNumber(value));
    }
};

QTEST_MAIN(TestWizardSettings)
#include "tst_wizardsettings.moc"
