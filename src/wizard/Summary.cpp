#include "wizard/Summary.h"

#include "engine/ArticleContent.h"
#include "wizard/StepChecks.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Seven blanks and the text; a text longer than `limit` UTF-16 units is cut at the last
// character boundary at or below it, so that no character is split, and ends in "...".
QString indented(const QString& text, int limit)
{
    if (text.size() <= limit)
        return blanks(7) + text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(limit);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return blanks(7) + text.left(characters.position()) + QStringLiteral("...");
}

} // namespace

QStringList summaryOfChoices(const SummaryValues& v)
{
    QStringList out{QStringLiteral("Ravenwire Summary:"), QStringLiteral(" "),
                    QStringLiteral("News Server:"), blanks(7) + v.serverEntry};
    // One connection is the usual run: nothing is said of it.
    if (v.connections > 1)
        out << blanks(7) + QStringLiteral("Connections: ") + QString::number(v.connections);
    out << QStringLiteral(" ") << QStringLiteral("News Group List:") << blanks(7) + v.listEntry
        << QStringLiteral(" ") << QStringLiteral("Subject(s): ");
    for (const QString& subject : v.subjects)
        out << indented(oneLine(subject), 45); // on one row, as the subject list shows it
    out << blanks(7);

    if (v.bodiesFromFiles && !v.bodyDirectory.isEmpty())
        out << QStringLiteral("Message Directory: ") << indented(v.bodyDirectory, 45);
    else if (v.bodiesFromFiles)
        out << QStringLiteral("Message Directory:") << blanks(6) + QStringLiteral("<None>");
    else if (!v.messageText.isEmpty())
        out << QStringLiteral("Message: ") << indented(v.messageText, 45);
    else
        out << QStringLiteral("Message: ") << blanks(5) + QStringLiteral("<None>");
    out << blanks(5);

    out << QStringLiteral("Attachment File Path: ");
    if (v.attachmentPath.trimmed().isEmpty())
        out << blanks(5) + QStringLiteral("<None>");
    else
        out << indented(v.attachmentPath, 35);

    out << blanks(5) << QStringLiteral("Post to: ")
        << blanks(5) + v.postTo + QStringLiteral(" groups") << blanks(5)
        << QStringLiteral("Crosspost in lots of: ") << blanks(5) + v.crossPostEntry << blanks(5)
        << QStringLiteral("Total Sends:") << blanks(5) + v.totalSends << blanks(5)
        << QStringLiteral("Scramble Email Address: ")
        << (v.scramble ? QStringLiteral("     Yes") : QStringLiteral("     No")) << blanks(5)
        << QStringLiteral("Wait Time: ") << blanks(6) + v.waitEntry;
    if (v.markCharset)
        out << blanks(5) << QStringLiteral("Character Sets (MIME): ")
            << blanks(5)
                   + (v.longLinesQuotedPrintable
                          ? QStringLiteral("Marked; long lines as quoted-printable")
                          : QStringLiteral("Marked; long lines as they are"));
    if (v.yencPartSize > 0)
        out << blanks(5) << QStringLiteral("yEnc Part Size: ")
            << blanks(5) + QLocale(QLocale::English).toString(v.yencPartSize)
                   + QStringLiteral(" bytes");
    if (v.arrivalTries > 0)
        out << blanks(5) << QStringLiteral("Check Arrival: ")
            << blanks(5) + QStringLiteral("Yes, up to ") + QString::number(v.arrivalTries)
                   + (v.arrivalTries == 1 ? QStringLiteral(" try") : QStringLiteral(" tries"));
    return out;
}

std::optional<QString> groupCountOfEntry(const QString& listEntry)
{
    const qsizetype open = listEntry.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    QString count = listEntry.mid(open + 1);
    count.remove(QLatin1Char(')'));
    return count.trimmed();
}

QString totalSendsCaption(const QString& postTo, int lot)
{
    if (lot <= 0)
        return QStringLiteral("Total Sends: ") + postTo;
    const double groups = StepChecks::leadingNumber(postTo);
    qint64 sends = qint64(std::floor(groups / lot));
    if (qint64(std::llround(groups)) % lot != 0)
        ++sends;
    return QStringLiteral("Total Sends: ") + QString::number(sends);
}
