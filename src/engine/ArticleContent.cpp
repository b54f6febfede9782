#include "engine/ArticleContent.h"

#include "common/modNP.h"
#include "engine/NntpDisplay.h"
#include "engine/NntpSession.h"
#include "engine/PostingSettings.h"

void setupSubjects(NntpSession& s, NntpDisplay& display, const PostingSettings& settings)
{
    display.addLogLine(QStringLiteral("Loading Subjects..."));
    s.content.subjects.clear();
    s.content.subjects.append(QString());
    for (const QString& subject : settings.subjectList)
        s.content.subjects.append(subject);
    s.content.subjectCount = qint16(settings.subjectList.size());
    if (s.content.subjectCount == 0)
        s.content.subjects.append(QString());
}

QString getSubject(NntpSession& s)
{
    ++s.content.subjectIndex;
    if (s.content.subjectIndex > s.content.subjectCount)
        s.content.subjectIndex = 1;
    return s.content.subjects.value(s.content.subjectIndex);
}

void setupHeader(NntpSession& s)
{
    s.content.headerText.clear();
}

void setupBody(NntpSession& s, NntpDisplay& display, const PostingSettings& settings)
{
    setupHeader(s);
    s.content.lastBody = -1;
    s.content.bodies.clear();
    display.addLogLine(QStringLiteral("Loading Bodies..."));
    if (!settings.bodiesFromFiles) {
        // Typed text goes out as UTF-8 with CR LF line ends.
        s.content.bodies.append(LineEndNormaliser().feed(settings.messageText.toUtf8()));
        return;
    }
    if (!settings.bodyDirectory.isEmpty()) {
        const QString dir = withBackslash(settings.bodyDirectory);
        for (const QString& name : listPlainFiles(dir, QStringLiteral("*.txt"))) {
            QByteArray text;
            readTextFile(text, dir + name);
            s.content.bodies.append(text);
            ++s.content.lastBody;
        }
    }
    if (s.content.bodies.isEmpty())
        s.content.bodies.append(QByteArray(" "));
}

QByteArray getBody(NntpSession& s)
{
    if (s.content.bodyIndex > s.content.lastBody)
        s.content.bodyIndex = 0;
    const QByteArray body = s.content.bodies.value(s.content.bodyIndex);
    ++s.content.bodyIndex;
    return body;
}

QString getEmail(const QString& email, bool scrambleUserName)
{
    if (!scrambleUserName)
        return email;
    const QString name = randomUserName(6);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at >= 0)
        return name + email.mid(at);
    return name + QLatin1Char('@') + email;
}

QString oneLine(const QString& value)
{
    QString out = value;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A NUL would cut the article short at the server.
    out.replace(QChar(u'\0'), QLatin1Char(' '));
    return out;
}
