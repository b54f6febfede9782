#include "help/HelpTopics.h"

#include <QStringList>

namespace {

QString paragraphs(const QStringList& parts)
{
    return parts.join(QStringLiteral("\r\n"));
}

QList<HelpTopic> makeTopics()
{
    const QString gap; // an empty line between two paragraphs
    return {
        {QStringLiteral(" 1. Welcome to Ravenwire"),
         paragraphs({
             QStringLiteral("Welcome to Ravenwire!"),
             QStringLiteral("Ravenwire will guide you through a series of steps.  Once complete, "
                            "click the start button."),
             gap,
             QStringLiteral("Each step asks for one part of what you want to post: the news "
                            "server and list of groups, the subjects, the message, any "
                            "attachments, the posting options and cross-posting.  Use Next and "
                            "Prev to move between the steps; the last step shows a summary of "
                            "your choices."),
             gap,
             QStringLiteral("Before you begin, please make sure that you are connected to the "
                            "Internet and that you have a news server that allows you to post "
                            "articles."),
         })},
        {QStringLiteral(" 2. Adding News Servers and Group Lists"),
         paragraphs({
             QStringLiteral("Use this screen to create new News Servers and lists of groups to "
                            "post to.  To add a server, click Add beside the server list and "
                            "enter a name for the server and its address.  If your server asks "
                            "you to log on, enter your user name and password as well; otherwise "
                            "leave them empty."),
             gap,
             QStringLiteral("As soon as a new server is created, Ravenwire downloads its list of "
                            "newsgroups.  If that download fails, select the server, click Edit "
                            "and refresh its list of groups."),
             gap,
             QStringLiteral("To create a list of groups, select the server and click Add beside "
                            "the group lists.  Give the list a name and the e-mail address to "
                            "post under, then pick the groups you want in the selection window.  "
                            "You can make as many lists as you like."),
         })},
        {QStringLiteral(" 3. Adding Subjects"),
         paragraphs({
             QStringLiteral("This screen is where you enter your subject information.  Type a "
                            "subject and click Add to put it in the list.  You can also load "
                            "subjects from the '.txt' files of a directory with the \"...\" "
                            "button: each file becomes one subject, so use a directory that "
                            "holds only subject files."),
             gap,
             QStringLiteral("The subjects are used in turn: the first post gets the first "
                            "subject, the next post the second, and after the last subject "
                            "Ravenwire starts again with the first."),
         })},
        {QStringLiteral(" 4. Adding Messages"),
         paragraphs({
             QStringLiteral("This screen is where you setup the message text for your "
                            "postings.  Either type the message in the box, or have the "
                            "messages loaded from a directory that holds only message '.txt' "
                            "files.  Type the directory's path, or choose it with the \"...\" "
                            "button."),
             gap,
             QStringLiteral("Message files are used in turn, just like the subjects: one file "
                            "per post, starting again with the first file after the last."),
             gap,
             QStringLiteral("Tick \"Mark the character set of non-ASCII text (MIME)\" when "
                            "subjects, messages or text attachments hold letters outside "
                            "English, so that newsreaders show them right.  A message line "
                            "longer than 998 bytes is reported in the progress window; choose "
                            "whether it is sent as it is or the message as quoted-printable."),
         })},
        {QStringLiteral(" 5. Posting Attachments to Messages"),
         paragraphs({
             QStringLiteral("This screen is where you setup attachments.  Attachments are files "
                            "added to the end of your message.  Put the files you want to "
                            "attach, and nothing else, in one directory and enter its path or "
                            "choose it with the \"...\" button."),
             gap,
             QStringLiteral("When you choose to send, say, two attachments with each post, the "
                            "files are taken two at a time in turn; when every file has been "
                            "sent, Ravenwire starts again with the first file."),
             gap,
             QStringLiteral("The attachment type decides whether the files are encoded: binary "
                            "files (pictures, programs, zip and other archives) are encoded "
                            "before they are sent, text files are sent as they are."),
             gap,
             QStringLiteral("Binary, yEnc (Usenet standard) sends each binary file yEnc-encoded "
                            "in numbered parts of the part size, one article a part, as today's "
                            "newsreaders and downloaders expect, and writes an NZB file of the "
                            "run into the NZB folder (by default an nzb folder beside the "
                            "database) for a downloader to fetch the files by."),
         })},
        {QStringLiteral(" 6. Scrambling Email Addresses/Wait Time"),
         paragraphs({
             QStringLiteral("This screen is where you tell Ravenwire to scramble your email "
                            "address and to set time delays in posts.  With Scramble Email "
                            "Username turned on, every post carries a random user name in its "
                            "From address in place of your own; turn it off to post under the "
                            "list's address as it is."),
             gap,
             QStringLiteral("The delay makes Ravenwire wait between two posts, for example 5 "
                            "seconds after every post.  Some servers accept posts more readily "
                            "when they do not arrive all at once.  There is no delay unless you "
                            "choose one."),
         })},
        {QStringLiteral(" 7. Crossposting"),
         paragraphs({
             QStringLiteral("This screen is where you tell Ravenwire if you want ot cross post.  "
                            "A cross-posted article names several groups at once, so one send "
                            "reaches all of them, which makes posting faster.  The same article "
                            "then shows up in each of those groups."),
             gap,
             QStringLiteral("Choose how many groups each article goes to; Ravenwire shows how "
                            "many sends that makes for the groups of your list."),
         })},
    };
}

} // namespace

const QList<HelpTopic>& helpTopics()
{
    static const QList<HelpTopic> topics = makeTopics();
    return topics;
}

int helpTopicForStep(int step)
{
    const int last = int(helpTopics().size()) - 1;
    return step < 0 ? 0 : (step > last ? last : step);
}
