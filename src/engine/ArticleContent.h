#pragma once
// The content of every article of a run: the From address, the subjects and the bodies, and the
// rotation through them. The rotation indexes in NntpSession live as long as the program, so a
// new run goes on where the last one stopped.
#include <QByteArray>
#include <QString>

class NntpDisplay;
struct NntpSession;
struct PostingSettings;

// Loads the subjects of the run from the wizard's list (index 0 unused).
void setupSubjects(NntpSession& s, NntpDisplay& display, const PostingSettings& settings);
// The next subject, in list order, starting over after the last.
QString getSubject(NntpSession& s);
// The text put before every body: none.
void setupHeader(NntpSession& s);
// Loads the bodies: one per .txt file of the body folder (sorted by name), or the typed message.
void setupBody(NntpSession& s, NntpDisplay& display, const PostingSettings& settings);
// The next body, in order, starting over after the last.
QByteArray getBody(NntpSession& s);
// The From address of one article: `email`, or with a random user part when scrambling.
QString getEmail(const QString& email, bool scrambleUserName);
// A header value on one line: each line break (CR LF, CR or LF) and each NUL becomes a single
// blank.
QString oneLine(const QString& value);
