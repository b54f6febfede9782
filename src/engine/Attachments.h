#pragma once
// Attachment articles: finding the files of the attachment folder and sending one file's
// content, uuencoded or as text.
#include <QByteArray>
#include <QString>

class ArticleWriter;
class NntpConversation;
struct PostingSettings;

// Finds the attachment files of the run. On a failure it has shown the set-up message and
// returns false; the run then closes its files and its database, shows the wizard and closes the
// progress window.
bool setupAttachments(NntpConversation& conv, const PostingSettings& settings);

// Sends the content of the file at index `att` of attachmentPaths, uuencoded when
// encodeAttachments is set, else as text.
void sendAttachment(NntpConversation& conv, ArticleWriter& out, int att);

// Sends a file as text, each lone LF made CR LF (CR LF stays), in pieces of a little more than
// 800 characters.
void SendFile(NntpConversation& conv, ArticleWriter& out, const QString& pathandfile);
