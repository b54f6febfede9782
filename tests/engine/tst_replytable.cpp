// The posting branch of the reply handler as a table of lines and what each one means, judged
// without a socket: which rule acts, the flags it sets, whether it ends the wait or counts as a
// failure, the log line and the effect.
#include "engine/ReplyTable.h"

#include <QtTest>

using namespace ReplyTable;

Q_DECLARE_METATYPE(ReplyTable::Effect)

class TestReplyTable : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("inPostLoop");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("endsWait");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("log");
        QTest::addColumn<Effect>("effect");
        const Effect none = Effect::None;
        QTest::newRow("200 greeting") << QByteArray("200 news ready\r\n") << false << unsigned(PostingAllowed)
                            << true << false << "" << none;
        QTest::newRow("200 only at the start") << QByteArray("x 200 y\r\n") << false << 0u << false << false
                                     << "" << none;
        QTest::newRow("201 stops the run") << QByteArray("201 no posting\r\n") << false << unsigned(Aborted)
                                 << false << false << "WARNING [CONNECTED, BUT NO POSTING ALLOWED]"
                                 << Effect::PumpEvents;
        QTest::newRow("240 anywhere") << QByteArray("ok 240 stored\r\n") << true << 0u << true << false << ""
                            << none;
        QTest::newRow("340 asks for the article") << QByteArray("340 send it\r\n") << true
                                        << unsigned(ArticleWanted) << true << false << "" << none;
        QTest::newRow("340 wins over a 441 later in the line")
            << QByteArray("340 go 441 \r\n") << true << unsigned(ArticleWanted) << true << false
            << "" << none;
        QTest::newRow("381 asks for the password") << QByteArray("381 PASS required\r\n") << false
                                         << unsigned(PassRequested) << false << false << ""
                                         << none;
        QTest::newRow("411 fails without ending the wait")
            << QByteArray("411 no such group\r\n") << true << 0u << false << true
            << "WARNING [NO SUCH NEWS GROUP]: 411 no such group" << none;
        QTest::newRow("400") << QByteArray("400 bye\r\n") << true << 0u << true << true
                   << "WARNING [SERVICE DISCONTINUES]: 400 bye" << none;
        QTest::newRow("435") << QByteArray("435 no\r\n") << true << 0u << true << true
                   << "WARNING [ARTICLE NOT WANTED - DO NOT SEND IT]: 435 no" << none;
        QTest::newRow("437") << QByteArray("437 rejected\r\n") << true << 0u << true << true
                   << "WARNING [ARTICLE REJECTED]: 437 rejected" << none;
        QTest::newRow("440") << QByteArray("440 not allowed\r\n") << true << 0u << true << true
                   << "WARNING [POSTING NOT ALLOWED]: 440 not allowed" << none;
        QTest::newRow("441, no separator") << QByteArray("441 bad\r\n") << true << 0u << true << true
                                 << "WARNING: [POSTING FAILED]441 bad" << none;
        QTest::newRow("500, logged without its line end")
            << QByteArray("500 what?\r\n") << false << 0u << true << true
            << "WARNING [COMMAND NOT RECOGNIZED]: 500 what?" << none;
        QTest::newRow("501") << QByteArray("501 syntax\r\n") << true << 0u << true << true << "" << none;
        QTest::newRow("502 stops the run with a box")
            << QByteArray("502 denied\r\n") << true << unsigned(Aborted) << false << false
            << "WARNING [ACCESS RESTRICTION - ACCESS DENIED]: 502 denied" << Effect::ShowReplyText;
        QTest::newRow("503 stops the run with a box") << QByteArray("503 gone\r\n") << true
                                            << unsigned(Aborted) << false << false << ""
                                            << Effect::ShowReplyText;
        QTest::newRow("281 anywhere") << QByteArray("x 281 ok\r\n") << false << unsigned(AuthAccepted)
                            << false << false << "" << none;
        QTest::newRow("481 refuses the log-on") << QByteArray("481 Authentication failed\r\n")
                                                << false << unsigned(AuthRefused) << true << true
                                                << "" << none;
        QTest::newRow("482 refuses the log-on") << QByteArray("482 out of sequence\r\n") << false
                                                << unsigned(AuthRefused) << true << true << ""
                                                << none;
        QTest::newRow("481 further on is no refusal")
            << QByteArray("999 see 481 \r\n") << false << 0u << false << false << "" << none;
        QTest::newRow("anything else in the posting loop") << QByteArray("999 strange\r\n") << true << 0u
                                                 << true << true << "" << none;
        QTest::newRow("anything else outside it") << QByteArray("999 strange\r\n") << false << 0u << false
                                        << false << "" << none;
        QTest::newRow("a line without its line end") << QByteArray("441 cut") << true << 0u << true << true
                                           << "WARNING: [POSTING FAILED]441 cut" << none;
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, inPostLoop);
        QFETCH(unsigned, flags);
        QFETCH(bool, endsWait);
        QFETCH(bool, fails);
        QFETCH(QString, log);
        QFETCH(Effect, effect);
        const Verdict v = judgeReplyLine(line, inPostLoop);
        QCOMPARE(v.flags, flags);
        QCOMPARE(v.endsWait, endsWait);
        QCOMPARE(v.countsFailure, fails);
        QCOMPARE(v.logLine, log);
        QCOMPARE(v.effect, effect);
    }

    // The table's order: each code is looked for once, and the catch-all rule comes last.
    void tableOrder()
    {
        const auto table = rules();
        QCOMPARE(table.size(), size_t(19));
        QCOMPARE(table.back().match, Match::Anything);
        QStringList codes;
        for (const Rule& r : table.first(18))
            codes << QString::fromLatin1(r.code);
        QCOMPARE(codes, (QStringList{"200 ", "201 ", "240 ", "340 ", "381 ", "411 ", "400 ", "435 ",
                                     "437 ", "440 ", "441 ", "500 ", "501 ", "502 ", "503 ",
                                     "281 ", "481 ", "482 "}));
    }
};

QTEST_GUILESS_MAIN(TestReplyTable)
#include "tst_replytable.moc"
