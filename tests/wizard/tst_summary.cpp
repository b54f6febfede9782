// The summary lines, the group count taken from a list entry and the total sends, as tables.
#include "wizard/Summary.h"

#include <QtTest>

namespace {
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

SummaryValues typical()
{
    SummaryValues v;
    v.serverEntry = QStringLiteral("Local news");
    v.listEntry = QStringLiteral("Sports  (25)");
    v.subjects = {QStringLiteral("First"), QStringLiteral("Second")};
    v.messageText = QStringLiteral("Hello");
    v.attachmentPath = QStringLiteral(" ");
    v.postTo = QStringLiteral("25");
    v.crossPostEntry = QStringLiteral(" 2");
    v.totalSends = QStringLiteral("Total Sends: 13");
    v.scramble = true;
    v.waitEntry = QStringLiteral("   5 Seconds");
    return v;
}
} // namespace

Q_DECLARE_METATYPE(SummaryValues)

class TestSummary : public QObject {
    Q_OBJECT
private slots:
    void wholeSummary()
    {
        const QStringList expected{
            "Ravenwire Summary:",
            " ",
            "News Server:",
            blanks(7) + "Local news",
            " ",
            "News Group List:",
            blanks(7) + "Sports  (25)",
            " ",
            "Subject(s): ",
            blanks(7) + "First",
            blanks(7) + "Second",
            blanks(7),
            "Message: ",
            blanks(7) + "Hello",
            blanks(5),
            "Attachment File Path: ",
            blanks(5) + "<None>",
            blanks(5),
            "Post to: ",
            blanks(5) + "25 groups",
            blanks(5),
            "Crosspost in lots of: ",
            blanks(6) + "2",
            blanks(5),
            "Total Sends:",
            blanks(5) + "Total Sends: 13",
            blanks(5),
            "Scramble Email Address: ",
            "     Yes",
            blanks(5),
            "Wait Time: ",
            blanks(6) + "   5 Seconds"};
        QCOMPARE(summaryOfChoices(typical()), expected);
    }

    // The lines that change with the choices, by their place after the heading before them.
    void variableLines_data()
    {
        QTest::addColumn<SummaryValues>("values");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines"); // the lines after the heading
        const QString s45(45, 'a');
        SummaryValues v = typical();
        v.subjects = {s45, s45 + "b", "two\r\nlines"};
        QTest::newRow("subjects cut after 45, on one row each")
            << v << "Subject(s): "
            << QStringList{blanks(7) + s45, blanks(7) + s45 + "...", blanks(7) + "two lines",
                           blanks(7)};
        // The cut counts the row as shown: a line break is one blank.
        v.subjects = {QString(44, 'a') + "\r\n", "one\rtwo\nthree\r\n\r\nfour",
                      QString(40, 'a') + "\r\n" + QString(10, 'b')};
        QTest::newRow("subjects with line breaks")
            << v << "Subject(s): "
            << QStringList{blanks(7) + QString(44, 'a') + " ",
                           blanks(7) + "one two three  four",
                           blanks(7) + QString(40, 'a') + " bbbb...", blanks(7)};
        v = typical();
        v.subjects.clear();
        QTest::newRow("no subject") << v << "Subject(s): " << QStringList{blanks(7), "Message: "};
        v = typical();
        v.bodiesFromFiles = true;
        v.bodyDirectory = "/home/user/bodies";
        QTest::newRow("message folder")
            << v << "Message Directory: " << QStringList{blanks(7) + "/home/user/bodies", blanks(5)};
        v.bodyDirectory = "/" + QString(50, 'd');
        QTest::newRow("long message folder")
            << v << "Message Directory: "
            << QStringList{blanks(7) + "/" + QString(44, 'd') + "...", blanks(5)};
        v.bodyDirectory.clear();
        QTest::newRow("files chosen, no folder")
            << v << "Message Directory:" << QStringList{blanks(6) + "<None>", blanks(5)};
        v = typical();
        v.messageText.clear();
        QTest::newRow("empty message") << v << "Message: " << QStringList{blanks(5) + "<None>"};
        v.messageText = "line one\r\nline two and " + QString(40, 'x');
        QTest::newRow("long message keeps its line break")
            << v << "Message: "
            << QStringList{blanks(7) + ("line one\r\nline two and " + QString(40, 'x')).left(45)
                           + "..."};
        v = typical();
        v.attachmentPath = QString(35, 'p');
        QTest::newRow("attachment path of 35")
            << v << "Attachment File Path: " << QStringList{blanks(7) + QString(35, 'p')};
        v.attachmentPath = QString(36, 'p');
        QTest::newRow("attachment path of 36")
            << v << "Attachment File Path: " << QStringList{blanks(7) + QString(35, 'p') + "..."};
        v = typical();
        v.crossPostEntry = "<None>";
        v.scramble = false;
        QTest::newRow("no cross-posting")
            << v << "Crosspost in lots of: " << QStringList{blanks(5) + "<None>"};
        QTest::newRow("no scrambling") << v << "Scramble Email Address: "
                                       << QStringList{"     No"};
        // One connection is not mentioned; more are, below the server.
        v = typical();
        QTest::newRow("one connection")
            << v << "News Server:"
            << QStringList{blanks(7) + "Local news", " ", "News Group List:"};
        v.connections = 2;
        QTest::newRow("two connections")
            << v << "News Server:"
            << QStringList{blanks(7) + "Local news", blanks(7) + "Connections: 2", " ",
                           "News Group List:"};
        v.connections = 50;
        QTest::newRow("fifty connections")
            << v << "News Server:"
            << QStringList{blanks(7) + "Local news", blanks(7) + "Connections: 50", " "};
    }
    void variableLines()
    {
        QFETCH(SummaryValues, values);
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        const QStringList all = summaryOfChoices(values);
        const qsizetype at = all.indexOf(heading);
        QVERIFY2(at >= 0, qPrintable(heading));
        QCOMPARE(all.mid(at + 1, lines.size()), lines);
    }

    // Marking character sets adds its heading and line at the end; without it the summary ends
    // with the wait time, as it always did.
    void charsetLines_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("quotedPrintable");
        QTest::addColumn<QStringList>("tail");
        const QString wait = blanks(6) + "   5 Seconds";
        QTest::newRow("not marked") << false << false << QStringList{"Wait Time: ", wait};
        QTest::newRow("not marked, long-line choice ignored")
            << false << true << QStringList{"Wait Time: ", wait};
        QTest::newRow("marked") << true << false
                                << QStringList{"Wait Time: ", wait, blanks(5),
                                               "Character Sets (MIME): ",
                                               "     Marked; long lines as they are"};
        QTest::newRow("marked, quoted-printable")
            << true << true
            << QStringList{"Wait Time: ", wait, blanks(5), "Character Sets (MIME): ",
                           "     Marked; long lines as quoted-printable"};
    }
    void charsetLines()
    {
        QFETCH(bool, mark);
        QFETCH(bool, quotedPrintable);
        QFETCH(QStringList, tail);
        SummaryValues v = typical();
        v.markCharset = mark;
        v.longLinesQuotedPrintable = quotedPrintable;
        const QStringList all = summaryOfChoices(v);
        QCOMPARE(all.mid(all.size() - tail.size()), tail);
    }

    // A yEnc run adds its part size, and the arrival check its tries, after the lines before
    // them; with both off nothing is added.
    void binaryLines_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::addColumn<qint64>("partSize");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QStringList>("tail");
        const QString wait = blanks(6) + "   5 Seconds";
        const QStringList part{blanks(5), "yEnc Part Size: ", "     716,800 bytes"};
        QTest::newRow("both off") << false << qint64(0) << 0 << QStringList{"Wait Time: ", wait};
        QTest::newRow("yEnc") << false << qint64(716800) << 0
                              << QStringList{"Wait Time: ", wait} + part;
        QTest::newRow("check, one try")
            << false << qint64(0) << 1
            << QStringList{"Wait Time: ", wait, blanks(5), "Check Arrival: ",
                           "     Yes, up to 1 try"};
        QTest::newRow("both, after the character sets")
            << true << qint64(716800) << 3
            << QStringList{"     Marked; long lines as they are"} + part
                   + QStringList{blanks(5), "Check Arrival: ", "     Yes, up to 3 tries"};
    }
    void binaryLines()
    {
        QFETCH(bool, mark);
        QFETCH(qint64, partSize);
        QFETCH(int, tries);
        QFETCH(QStringList, tail);
        SummaryValues v = typical();
        v.markCharset = mark;
        v.yencPartSize = partSize;
        v.arrivalTries = tries;
        const QStringList all = summaryOfChoices(v);
        QCOMPARE(all.mid(all.size() - tail.size()), tail);
    }

    // A cut never splits a character: it goes back to the last character boundary at or
    // below 45 (subjects, messages, message folders) or 35 (the attachment folder).
    void cutsKeepWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept"); // UTF-16 units kept before "..."
        const QString emoji = QStringLiteral("\U0001F600");               // two units
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");      // four units, one character
        const QString accented = QStringLiteral("e\u0301");                // two units, one character
        QTest::newRow("emoji across the cut") << QString(44, 'a') + emoji + "b" << 44;
        QTest::newRow("emoji ending at the cut") << QString(43, 'a') + emoji + "bc" << 45;
        QTest::newRow("emoji after the cut") << QString(45, 'a') + emoji << 45;
        QTest::newRow("flag across the cut") << QString(42, 'a') + flag + "z" << 42;
        QTest::newRow("accent across the cut") << QString(44, 'a') + accented + "x" << 44;
        QTest::newRow("only emoji") << QString(emoji).repeated(30) << 44;
    }
    void cutsKeepWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        const QString expected = blanks(7) + text.left(kept) + "...";
        SummaryValues v = typical();
        v.subjects = {text};
        QCOMPARE(summaryOfChoices(v).value(9), expected);
        v.messageText = text;
        const QStringList message = summaryOfChoices(v);
        QCOMPARE(message.value(message.indexOf("Message: ") + 1), expected);
        v.bodiesFromFiles = true;
        v.bodyDirectory = text;
        const QStringList folder = summaryOfChoices(v);
        QCOMPARE(folder.value(folder.indexOf("Message Directory: ") + 1), expected);
        // The attachment folder is cut 10 units earlier: the same text with 10 fewer in front.
        v.attachmentPath = text.mid(10);
        const QStringList attachments = summaryOfChoices(v);
        QCOMPARE(attachments.value(attachments.indexOf("Attachment File Path: ") + 1),
                 blanks(7) + text.mid(10).left(kept - 10) + "...");
    }

    void groupCounts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("count"); // "-" for none
        QTest::newRow("name and count") << "Sports  (25)" << "25";
        QTest::newRow("a bracket in the name") << "A (b) list  (7)" << "7";
        QTest::newRow("an empty count") << "Never counted  ()" << "";
        QTest::newRow("no bracket") << "Sports" << "-";
        QTest::newRow("nothing selected") << "" << "-";
    }
    void groupCounts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, count);
        const std::optional<QString> got = groupCountOfEntry(entry);
        QCOMPARE(got.value_or(QStringLiteral("-")), count);
    }

    void totalSends_data()
    {
        QTest::addColumn<QString>("postTo");
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no cross-posting") << "25" << 0 << "Total Sends: 25";
        QTest::newRow("no cross-posting keeps the caption") << " 7 " << 0 << "Total Sends:  7 ";
        QTest::newRow("25 in lots of 4") << "25" << 4 << "Total Sends: 7";
        QTest::newRow("24 in lots of 4") << "24" << 4 << "Total Sends: 6";
        QTest::newRow("25 in lots of 2") << "25" << 2 << "Total Sends: 13";
        QTest::newRow("0 groups") << "0" << 4 << "Total Sends: 0";
        QTest::newRow("no number") << "" << 3 << "Total Sends: 0";
    }
    void totalSends()
    {
        QFETCH(QString, postTo);
        QFETCH(int, lot);
        QFETCH(QString, caption);
        QCOMPARE(totalSendsCaption(postTo, lot), caption);
    }
};

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
