#pragma once
// Attachment articles: finding the files of the attachment folder and sending one file's
// content, uuencoded, yEnc-encoded one part at a time, or as text.
#include <QByteArray>
#include <QString>

#include <optional>

class ArticleWriter;
class NntpConversation;
struct PostingSettings;
struct YencPart;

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

// Sends part `part` of the file at `path` yEnc-encoded, from its header to its trailer, as the
// uuencoded files are sent: pieces of lines through the writer, the events (replies, Cancel) run
// on the clock, and nothing more once the run is cancelled or the connection is gone. Returns
// false when the part did not go out whole. `fileCrc` is the whole file's CRC32 when known.
bool sendYencPart(NntpConversation& conv, ArticleWriter& out, const QString& path,
                  const YencPart& part, std::optional<quint32> fileCrc);
