// The import's checkpoints beside it: while the checkpointer runs, the writer leaves its own
// checkpoints to it; when it stops, every committed page is in the file and the writer
// checkpoints by itself again.
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "store/WalCheckpointer.h"

#include "TempProgramDir.h"

#include <QSqlQuery>
#include <QTest>
#include <QVariant>

namespace {
const QString kConnection = QStringLiteral("tst-checkpointer");

int autoCheckpoint(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && q.next() ? q.value(0).toInt()
                                                                           : -1;
}
} // namespace

class TestStoreWalCheckpointer : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeConnection(kConnection); }

    void checkpointsBesideTheWriter()
    {
        TempProgramDir dir;
        const QString path = dir.paths().databaseFile();
        QVERIFY(createDatabaseFile(path));
        QSqlDatabase db = openConnection(path, kConnection);
        QVERIFY(db.isOpen());
        QCOMPARE(autoCheckpoint(db), 1000);
        {
            const WalCheckpointer checkpointer(path, db);
            QVERIFY(checkpointer.running());
            QCOMPARE(autoCheckpoint(db), 0);
            GroupAppender appender(db, 1);
            for (int batch = 0; batch < 200; ++batch) {
                QVERIFY(db.transaction());
                QList<QByteArray> names;
                for (int i = 0; i < 101; ++i)
                    names << "alt.batch" + QByteArray::number(batch) + ".g" + QByteArray::number(i);
                qint32 stored = 0;
                QVERIFY(appender.appendAll(names, stored));
                QCOMPARE(stored, 101);
                QVERIFY(db.commit());
            }
        }
        QCOMPARE(autoCheckpoint(db), 1000);
        // Every frame of the log has been copied into the file by the last checkpoint.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);                  // not blocked
        QCOMPARE(q.value(2).toInt(), q.value(1).toInt()); // all frames in the file
        q.finish();
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblMaster")) && q.next());
        QCOMPARE(q.value(0).toInt(), 200 * 101);
    }

    // A file it cannot open: the writer keeps its own checkpoints.
    void withoutAFile()
    {
        TempProgramDir dir;
        const QString path = dir.paths().databaseFile();
        QVERIFY(createDatabaseFile(path));
        QSqlDatabase db = openConnection(path, kConnection);
        const WalCheckpointer checkpointer(dir.paths().inProgramDir("missing.mdb"), db);
        QVERIFY(!checkpointer.running());
        QCOMPARE(autoCheckpoint(db), 1000);
    }
};

QTEST_GUILESS_MAIN(TestStoreWalCheckpointer)
#include "tst_store_walcheckpointer.moc"
