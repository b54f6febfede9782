#pragma once
// The lines of the summary step and the figures shown on the cross-posting step, as plain code
// over the values the wizard collected.
#include <QString>
#include <QStringList>
#include <optional>

// Everything the summary shows, as the controls hold it.
struct SummaryValues {
    QString serverEntry;  // the selected server entry's text
    int connections = 1;  // the selected server's number of connections
    QString listEntry;    // the selected list entry's text
    QStringList subjects; // the subject list, in order
    bool bodiesFromFiles = false;
    QString bodyDirectory;
    QString messageText;
    QString attachmentPath; // whichever attachment option is chosen
    QString postTo;         // the group count caption
    QString crossPostEntry; // the selected cross-post entry's text
    QString totalSends;     // the total sends caption
    bool scramble = false;
    QString waitEntry; // the selected delay entry's text
    bool markCharset = false;              // the character set check box
    bool longLinesQuotedPrintable = false; // the long-line choice's second entry
    qint64 yencPartSize = 0; // the part size when attachments go as yEnc, else 0
    int arrivalTries = 0;    // the tries of the arrival check when it is on, else 0
};

// The summary list, line by line.
QStringList summaryOfChoices(const SummaryValues& v);

// The group count of a list entry such as "Sports  (25)": the characters after its last "(",
// without ")", trimmed. Nothing when the entry holds no "(".
std::optional<QString> groupCountOfEntry(const QString& listEntry);

// The total sends caption for a group count caption and a lot size (0 or less: no
// cross-posting).
QString totalSendsCaption(const QString& postTo, int lot);
