// The MIME form of article text as tables: character sets found in bytes (also handed over in
// pieces), lines too long for an article, quoted-printable bodies, and Subject lines as folded
// encoded-words, read back by Python's e-mail parser.
#include "engine/MimeHeaders.h"

#include "PythonEmail.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The bytes a single encoded-word carries, decoded by hand.
QByteArray payloadOf(const QByteArray& word)
{
    static const QRegularExpression form(QStringLiteral("^=\\?UTF-8\\?([QB])\\?([^?]*)\\?=$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(word));
    if (!m.hasMatch())
        return "not a word: " + word;
    const QByteArray text = m.captured(2).toLatin1();
    if (m.captured(1) == QLatin1String("B"))
        return QByteArray::fromBase64(text);
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '_')
            out += ' ';
        else if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

// A text of `n` letters drawn from ASCII, Latin-1, Greek, Japanese and beyond the BMP.
QString randomText(QRandomGenerator& gen, int n)
{
    static const char32_t starts[] = {0x20, 0xC0, 0x391, 0x3041, 0x4E00, 0x1F600};
    QString out;
    for (int i = 0; i < n; ++i) {
        const char32_t c = starts[gen.bounded(6)] + gen.bounded(0x40);
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

const QString kGerman = QStringLiteral("Grüße aus Köln: die Straßenbahn fährt über die Brücke");
const QString kGreek = QStringLiteral("Καλημέρα κόσμε, αυτό είναι ένα μακρύ θέμα στα ελληνικά");
const QString kJapanese = QStringLiteral("日本語の件名はとても長くなることがありますので折り返しが必要です");

} // namespace

class TestMimeHeaders : public QObject {
    Q_OBJECT
private slots:
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        const int ascii = int(Charset::Ascii), utf8 = int(Charset::Utf8),
                  latin1 = int(Charset::Latin1);
        QTest::newRow("empty") << QByteArray() << ascii;
        QTest::newRow("ascii with line ends") << QByteArray("Hello\r\nworld\r\n") << ascii;
        QTest::newRow("german utf-8") << kGerman.toUtf8() << utf8;
        QTest::newRow("japanese utf-8") << kJapanese.toUtf8() << utf8;
        QTest::newRow("four-byte letter") << QByteArray("smile \xF0\x9F\x98\x80") << utf8;
        QTest::newRow("latin-1 umlauts") << QByteArray("Gr\xFC\xDF" "e") << latin1;
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << latin1;
        QTest::newRow("overlong in three bytes") << QByteArray("\xE0\x80\xAF") << latin1;
        QTest::newRow("overlong in four bytes") << QByteArray("\xF0\x80\x80\xAF") << latin1;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << latin1;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << latin1;
        QTest::newRow("cut at the end") << QByteArray("price \xE2\x82") << latin1;
        QTest::newRow("lead byte then ascii") << QByteArray("\xC3" "a") << latin1;
    }
    void charsets()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        QCOMPARE(int(charsetOf(bytes)), expected);
        // Handed over one byte at a time, as blocks of a file may cut a letter.
        CharsetCheck pieces;
        for (const char c : bytes)
            pieces.feed(QByteArrayView(&c, 1));
        QCOMPARE(int(pieces.charset()), expected);
    }

    // Against Qt's own UTF-8 decoder: bytes are UTF-8 exactly when decoding them loses nothing.
    void charsetsAgreeWithQt()
    {
        QRandomGenerator gen(2047);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = randomText(gen, int(gen.bounded(1, 12))).toUtf8();
            // Damage some of them: a byte changed, a byte cut off the end.
            if (round % 3 == 1)
                bytes[gen.bounded(int(bytes.size()))] = char(gen.bounded(256));
            if (round % 3 == 2)
                bytes.chop(1);
            const bool lossless = QString::fromUtf8(bytes).toUtf8() == bytes;
            const Charset got = charsetOf(bytes);
            if (got == Charset::Ascii)
                QVERIFY(lossless);
            else
                QCOMPARE(got == Charset::Utf8, lossless);
        }
    }

    void charsetNames()
    {
        QCOMPARE(charsetName(Charset::Ascii), QByteArray("US-ASCII"));
        QCOMPARE(charsetName(Charset::Utf8), QByteArray("UTF-8"));
        QCOMPARE(charsetName(Charset::Latin1), QByteArray("ISO-8859-1"));
        QCOMPARE(mimeHeaderLines(Charset::Utf8, false),
                 QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                            "Content-Transfer-Encoding: 8bit\r\n"));
        QCOMPARE(mimeHeaderLines(Charset::Latin1, true),
                 QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"));
    }

    void tooLongLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // "line:length" pairs
        const QByteArray l998(998, 'a'), l999(999, 'b');
        QTest::newRow("998 bytes is allowed") << l998 + "\r\nx\r\n" << "";
        QTest::newRow("999 bytes") << "x\r\n" + l999 + "\r\n" << "2:999";
        QTest::newRow("last line without its end") << "x\r\ny\r\n" + l999 << "3:999";
        QTest::newRow("a lone LF ends a line") << l998 + "\n" + l999 << "2:999";
        QTest::newRow("an extra CR counts") << l998 + "\r\r\n" << "1:999";
        QTest::newRow("two long lines") << l999 + "\r\n\r\n" + l999 + l999 << "1:999 3:1998";
    }
    void tooLongLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QStringList got;
        for (const LongLine& l : longLines(text))
            got << QString::number(l.number) + ':' + QString::number(l.length);
        QCOMPARE(got.join(' '), expected);
    }

    void quotedPrintableBodies_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain ascii") << QByteArray("Hello\r\nworld") << QByteArray("Hello\r\nworld");
        QTest::newRow("equals sign") << QByteArray("a=b") << QByteArray("a=3Db");
        QTest::newRow("blank at a line end") << QByteArray("end \r\nnext\t\r\n")
                                            << QByteArray("end=20\r\nnext=09\r\n");
        QTest::newRow("blank inside stays") << QByteArray("a b") << QByteArray("a b");
        QTest::newRow("utf-8 letters") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e")
                                       << QByteArray("Gr=C3=BC=C3=9Fe");
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QByteArray("a=0Db=0Ac");
        QTest::newRow("long line broken softly")
            << QByteArray(100, 'a') << QByteArray(75, 'a') + "=\r\n" + QByteArray(25, 'a');
        QTest::newRow("escape kept whole at the break")
            << QByteArray(74, 'a') + "\xFC" << QByteArray(74, 'a') + "=\r\n=FC";
    }
    void quotedPrintableBodies()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(quotedPrintable(text), expected);
    }

    void quotedPrintableReadsBack()
    {
        // A long non-ASCII line and a line beginning with a dot, read back by Python's decoder.
        const QByteArray text = QString(QStringLiteral("äöü ") + QString(700, QLatin1Char('x')))
                                    .repeated(3)
                                    .toUtf8()
                                + "\r\n.dot line \r\nlast";
        const QByteArray encoded = quotedPrintable(text);
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
        QByteArray decoded;
        QString why;
        QVERIFY2(runPython(QStringLiteral("import sys, quopri\n"
                                          "sys.stdout.buffer.write(quopri.decodestring("
                                          "sys.stdin.buffer.read()))\n"),
                           {}, encoded, decoded, why),
                 qPrintable(why));
        QCOMPARE(decoded, text);
    }

    // Subject lines: the exact bytes where they are short enough to write down, and for every
    // row the shape of the folding and what a reader decodes.
    void subjectFolding_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("expected"); // empty: not written down
        const QString a49(49, QLatin1Char('a'));
        QTest::newRow("ascii as always") << "Plain subject" << QByteArray("   [1/3]")
                                         << QByteArray("Subject: Plain subject   [1/3]\r\n");
        QTest::newRow("long ascii as always")
            << QString(120, QLatin1Char('z')) << QByteArray()
            << "Subject: " + QByteArray(120, 'z') + "\r\n";
        QTest::newRow("mostly ascii in Q")
            << "Hallo Müller" << QByteArray()
            << QByteArray("Subject: =?UTF-8?Q?Hallo_M=C3=BCller?=\r\n");
        QTest::newRow("few letters in the shorter B")
            << "Grüße" << QByteArray() << QByteArray("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n");
        QTest::newRow("greek in the shorter B") << "Αλφα" << QByteArray("   [2/2]")
                                                << QByteArray("Subject: =?UTF-8?B?zpHOu8+GzrE=?="
                                                              "   [2/2]\r\n");
        // A word that fills the first line to its 76 characters: the tail goes to a line of
        // its own; one letter more and that letter opens the next word.
        QTest::newRow("word at the fold, tail folded")
            << "ü" + a49 << QByteArray("   [1/3]")
            << "Subject: =?UTF-8?Q?=C3=BC" + a49.toLatin1() + "?=\r\n   [1/3]\r\n";
        QTest::newRow("word at the fold, next word")
            << "ü" + a49 + "a" << QByteArray("   [1/3]")
            << "Subject: =?UTF-8?Q?=C3=BC" + a49.toLatin1()
                   + "?=\r\n =?UTF-8?Q?a?=   [1/3]\r\n";
        QTest::newRow("long german") << kGerman.repeated(3) << QByteArray("   [1/4]")
                                     << QByteArray();
        QTest::newRow("long greek") << kGreek << QByteArray("   [3/7]") << QByteArray();
        QTest::newRow("long japanese") << kJapanese << QByteArray() << QByteArray();
        QTest::newRow("one long german word")
            << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitänsmützenträgerinnen")
                   .repeated(3)
            << QByteArray("   [1/2]") << QByteArray();
        QTest::newRow("one long japanese word") << QString(QStringLiteral("漢字")).repeated(60)
                                                << QByteArray() << QByteArray();
        QTest::newRow("letters outside the BMP") << QStringLiteral("😀🎉").repeated(30)
                                                 << QByteArray("   [1/2]") << QByteArray();
    }
    void subjectFolding()
    {
        QFETCH(QString, subject);
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, expected);
        const QByteArray line = subjectLine(subject, tail);
        if (!expected.isEmpty())
            QCOMPARE(line, expected);
        QVERIFY(line.endsWith("\r\n"));

        const bool ascii = charsetOf(subject.toUtf8()) == Charset::Ascii;
        const QList<QByteArray> lines = line.chopped(2).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray l = i + 1 < lines.size() ? lines[i].chopped(1) : lines[i];
            QVERIFY(i + 1 == lines.size() || lines[i].endsWith('\r'));
            if (!ascii)
                QVERIFY2(l.size() <= 76, l.constData());
            if (i > 0)
                QVERIFY2(l.startsWith(' '), l.constData()); // folded in front of a blank
            for (char c : l)
                QVERIFY(uchar(c) < 128 || ascii);
        }
        if (!ascii) {
            // Every word carries whole letters: its own bytes are valid UTF-8.
            static const QRegularExpression word(QStringLiteral("=\\?[^ ]*\\?="));
            int words = 0;
            for (const QRegularExpressionMatch& m : word.globalMatch(QString::fromLatin1(line))) {
                ++words;
                QVERIFY(m.capturedLength() <= 75);
                QVERIFY(charsetOf(payloadOf(m.captured().toLatin1())) != Charset::Latin1);
            }
            QVERIFY(words >= 1);
        }
        QByteArray decoded;
        QString why;
        QVERIFY2(pythonDecodedSubject(line, decoded, why), qPrintable(why));
        QCOMPARE(QString::fromUtf8(decoded), subject + QString::fromLatin1(tail));
    }

    // Random subjects of every script: the folding holds its limits and the words carry the
    // subject's bytes in order.
    void randomSubjectsFoldAndCarryTheirBytes()
    {
        QRandomGenerator gen(5322);
        static const QRegularExpression word(QStringLiteral("=\\?[^ ]*\\?="));
        for (int round = 0; round < 500; ++round) {
            const QString subject = randomText(gen, int(gen.bounded(1, 120)));
            const QByteArray tail = round % 2 ? QByteArray("   [12/13]") : QByteArray();
            const QByteArray line = subjectLine(subject, tail);
            if (charsetOf(subject.toUtf8()) == Charset::Ascii) {
                QCOMPARE(line, "Subject: " + subject.toUtf8() + tail + "\r\n");
                continue;
            }
            for (const QByteArray& l : line.chopped(2).split('\n'))
                QVERIFY2(l.size() <= 77, l.constData()); // 76 and the CR
            QVERIFY(line.endsWith(tail + "\r\n"));
            QByteArray carried;
            for (const QRegularExpressionMatch& m : word.globalMatch(QString::fromLatin1(line))) {
                QVERIFY(m.capturedLength() <= 75);
                const QByteArray bytes = payloadOf(m.captured().toLatin1());
                QVERIFY(charsetOf(bytes) != Charset::Latin1);
                carried += bytes;
            }
            QCOMPARE(carried, subject.toUtf8());
        }
    }

    void shorterEncodingIsChosen()
    {
        // Mostly ASCII letters: Q keeps them as they are; Greek or Japanese letters: B is shorter.
        const QString mostlyAscii = QStringLiteral("Meeting notes from the Zürich office, Monday");
        QVERIFY(subjectLine(mostlyAscii, {}).contains("?Q?"));
        QVERIFY(!subjectLine(mostlyAscii, {}).contains("?B?"));
        QVERIFY(subjectLine(kGreek, {}).contains("?B?"));
        QVERIFY(!subjectLine(kGreek, {}).contains("?Q?"));
        QVERIFY(subjectLine(kJapanese, {}).contains("?B?"));
        // The chosen one is never longer than the other.
        for (const QString& s : {mostlyAscii, kGerman, kGreek, kJapanese}) {
            qsizetype q = 0, b = 0;
            for (const QByteArray& w : encodedWords(s, 'Q', 67))
                q += w.size();
            for (const QByteArray& w : encodedWords(s, 'B', 67))
                b += w.size();
            qsizetype chosen = 0;
            static const QRegularExpression word(QStringLiteral("=\\?[^ ]*\\?="));
            for (const QRegularExpressionMatch& m :
                 word.globalMatch(QString::fromLatin1(subjectLine(s, {}))))
                chosen += m.capturedLength();
            QCOMPARE(chosen, qMin(q, b));
        }
    }
};

QTEST_GUILESS_MAIN(TestMimeHeaders)
#include "tst_mimeheaders.moc"
