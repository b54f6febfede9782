#pragma once
// How a run marks the character sets of its articles when the user chose to: the Subject line,
// the MIME header lines and the form of each body, and the MIME lines of a text attachment.
// With the choice off every article is built as it always was, byte for byte.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class NntpDisplay;
struct PostingSettings;

class MimeMarking {
public:
    explicit MimeMarking(const PostingSettings& settings);

    // The Subject header line with its CR LF; `tail` (such as "   [1/3]") ends the subject.
    QByteArray subjectLine(const QString& subject, const QByteArray& tail) const;

    // The subject as the Subject line sends it, unfolded: encoded words stay encoded.
    QString subjectAsSent(const QString& subject, const QByteArray& tail) const;

    struct Body {
        QByteArray headerLines; // the MIME lines with their CR LF; empty when none are needed
        QByteArray text;        // the body as it goes out
    };
    // A body as it goes out, and the MIME lines that go with it.
    Body body(const QByteArray& text) const;

    // Logs once for each body that has lines over 998 bytes what is done with them.
    void reportLongLines(const QList<QByteArray>& bodies, NntpDisplay& display) const;

    // The MIME lines of the article that carries the file at `path` as text: none for an
    // ASCII file. The file is read once a run; `pump` runs between the blocks read.
    QByteArray textAttachmentLines(const QString& path, const std::function<void()>& pump);

private:
    bool on_ = false;
    bool quotedPrintable_ = false;
    QHash<QString, QByteArray> attachmentLines_;
};
