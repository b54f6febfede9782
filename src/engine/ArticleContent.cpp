#include "engine/ArticleContent.h"

#include "common/modNP.h"
#include "engine/NntpDisplay.h"
#include "engine/NntpSession.h"
#include "engine/PostingSettings.h"

void setupSubjects(NntpSession& s, NntpDisplay& display, const PostingSettings& settings)
{
    display.addLogLine(QStringLiteral("Loading Subjects..."));
    s.subjects.clear();
    s.subjects.append(QString());
    for (const QString& subject : settings.subjectList)
        s.subjects.append(subject);
    s.subjectCount = qint16(settings.subjectList.size());
    if (s.subjectCount == 0)
        s.subjects.append(QString());
}

QString getSubject(NntpSession& s)
{
    ++s.subjectIndex;
    if (s.subjectIndex > s.subjectCount)
        s.subjectIndex = 1;
    return s.subjects.value(s.subjectIndex);
}

void setupHeader(NntpSession& s)
{
    s.headerText.clear();
}

void setupBody(NntpSession& s, NntpDisplay& display, const PostingSettings& settings)
{
    setupHeader(s);
    s.lastBody = -1;
    s.bodies.clear();
    display.addLogLine(QStringLiteral("Loading Bodies..."));
    if (!settings.bodiesFromFiles) {
        // Typed text goes out as UTF-8 with CR LF line ends.
        s.bodies.append(LineEndNormaliser().feed(settings.messageText.toUtf8()));
        return;
    }
    if (!settings.bodyDirectory.isEmpty()) {
        const QString dir = withBackslash(settings.bodyDirectory);
        for (const QString& name : listPlainFiles(dir, QStringLiteral("*.txt"))) {
            QByteArray text;
            readTextFile(text, dir + name);
            s.bodies.append(text);
            ++s.lastBody;
        }
    }
    if (s.bodies.isEmpty())
        s.bodies.append(QByteArray(" "));
}

QByteArray getBody(NntpSession& s)
{
    if (s.bodyIndex > s.lastBody)
        s.bodyIndex = 0;
    const QByteArray body = s.bodies.value(s.bodyIndex);
    ++s.bodyIndex;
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
    return out;
}
