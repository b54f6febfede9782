#pragma once
// A posting run over several connections to the server at once. The posts are made in the
// order and with the rotation of a run over one connection; each of their articles (a post's
// own, each attachment's, each yEnc part) goes to whichever connection is free, so one large
// file spreads over all of them.
#include <functional>

class MimeMarking;
class NntpConversation;
struct GroupCursor;
struct PostingSettings;
struct ServerConnection;

// Runs the posts of a run whose first connection `conv` is logged on and whose content is
// ready, to its summary and end.
void postOverConnections(NntpConversation& conv, const PostingSettings& settings, GroupCursor& rs,
                         ServerConnection& connection, MimeMarking& mime,
                         const std::function<void()>& summaryWritten);
