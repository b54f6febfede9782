#include "engine/PostingPool.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleContent.h"
#include "engine/HeldPrompter.h"
#include "engine/MarkedDisplay.h"
#include "engine/MessageIds.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "engine/PooledConnection.h"
#include "engine/PostingRunSteps.h"
#include "engine/PostingSettings.h"
#include "engine/YencEncoder.h"
#include "store/GroupName.h"

#include <QFileInfo>
#include <QObject>

#include <deque>
#include <memory>
#include <vector>

namespace {

// The progress window's figures and status caption are brought up to date at most this often
// (hundreds of articles a second would otherwise repaint it for each).
constexpr qint64 kProgressIntervalMs = 200;

// One post of the run and how its articles went.
struct PoolPost {
    QByteArray groups;   // the Newsgroups value as the log shows it
    QString subject;     // for its log line
    qint32 groupCount = 1;
    int articlesLeft = 0; // not yet answered, those not yet handed out included
    bool failed = false;  // counted as failed in its groups
};

// One article of a post, waiting for a connection.
struct PoolArticle {
    int post = 0;
    PooledConnection::TextMaker makeText;
    PostedRef ref;
    bool ownArticle = false;  // the post's own article, not an attachment's
    QString attachmentPath;   // logged when the article starts an attachment's articles
};

// A connection and what it carries.
struct PoolSlot {
    std::unique_ptr<NntpConversation> owned; // the connections after the first
    std::unique_ptr<MarkedDisplay> display;
    std::unique_ptr<HeldPrompter> prompter;
    std::unique_ptr<PooledConnection> link;
    std::optional<PoolArticle> article; // the article in hand
    QByteArray messageId;
    bool opened = false;        // has been logged on once
    bool reconnect = false;     // to be connected afresh before its next article
    bool givenUp = false;       // closed for the rest of the run
    bool abandoned = false;     // its log-on was stopped: the run needs it no more
};

class ConnectionPool {
public:
    ConnectionPool(NntpConversation& conv, const PostingSettings& settings, GroupCursor& rs,
                   ServerConnection& connection, MimeMarking& mime)
        : conv_(conv), runDisplay_(conv.display()), settings_(settings), rs_(rs),
          connection_(connection), mime_(mime)
    {
        const NntpSession& s = conv.s;
        withAttachments_ = s.attachments.haveAttachments && s.attachments.attachOptionSet;
        idDomain_ = settings.withMessageIds() ? messageIdDomain(settings.email) : QByteArray();
        const int lot = qMax<int>(1, settings.crossPostLot);
        postsTotal_ = int((rs.rows.size() + lot - 1) / lot);
        for (int k = 1; k <= settings.connections; ++k)
            slots_.push_back(makeSlot(k));
        conv_.stopCompanions = [this] { stopAll(); };
    }

    ~ConnectionPool()
    {
        conv_.stopCompanions = {};
        conv_.setDisplay(runDisplay_);
    }

    // Posts every post of the list; why posting stopped before the end, or empty.
    QString run();
    // The arrival check after the last post, over the first connection.
    std::optional<ArrivalCounts> checkAfterRun(const QString& stopped);
    void closeExtraConnections();

private:
    std::unique_ptr<PoolSlot> makeSlot(int number);
    NntpConversation& connectionOf(PoolSlot& slot) { return slot.link->conversation(); }
    void stopAll();
    // Steps every connection, takes the exchanges that ended and hands out the next articles.
    // It never waits in the event loop, so it may run from any socket's signal.
    void stepAll();
    void settle(PoolSlot& slot, PooledConnection::Outcome outcome);
    void handOut(PoolSlot& slot);
    bool makeNextPost();
    void addAttachmentArticles(int postIndex, const Post& post, int& att);
    void addYencFile(int postIndex, const Post& post, const QString& path,
                     const QByteArray& fileTag);
    void failPost(PoolPost& post);
    void dropQueued(int postIndex);
    void endArticleOf(int postIndex);
    // Logs on a connection not open yet, or again; blocking, while the others go on.
    void open(PoolSlot& slot);
    // A further connection the server did not take: said once.
    void refused(PoolSlot& slot, const QString& held);
    PoolSlot* slotToOpen();
    bool finished() const;
    // Posts or articles are left to hand out.
    bool moreToHandOut() const { return !rs_.pastEnd() || !queue_.empty(); }
    int connectionsInUse() const;
    void showProgress(bool now);
    Reply sendAgain(const PoolArticle& article, const QByteArray& messageId);

    NntpConversation& conv_;
    NntpDisplay& runDisplay_;
    const PostingSettings& settings_;
    GroupCursor& rs_;
    ServerConnection& connection_;
    MimeMarking& mime_;
    bool withAttachments_ = false;
    QByteArray idDomain_;
    int postsTotal_ = 0;
    std::vector<std::unique_ptr<PoolSlot>> slots_;
    std::vector<PoolPost> posts_;
    std::deque<PoolArticle> queue_;
    std::vector<PoolArticle> sent_; // kept for the arrival check's re-posts
    ArrivalLedger ledger_;
    int att_ = 1;
    int postsSettled_ = 0;
    qint64 articlesDone_ = 0;
    qint64 firstPostMs_ = -1;
    qint64 nextPostMs_ = 0;
    qint64 lastProgressMs_ = -1;
    bool stepping_ = false;
    PoolSlot* opening_ = nullptr; // logging on: the loop waits in its log-on
    bool extrasRefused_ = false; // the server took no more connections: none more are tried
    QObject signals_; // the sockets' signals reach the pool through this, for its lifetime
};

std::unique_ptr<PoolSlot> ConnectionPool::makeSlot(int number)
{
    auto slot = std::make_unique<PoolSlot>();
    slot->display = std::make_unique<MarkedDisplay>(runDisplay_, number);
    NntpConversation* c = &conv_;
    if (number > 1) {
        slot->prompter = std::make_unique<HeldPrompter>(conv_.prompter());
        slot->owned = std::make_unique<NntpConversation>(*slot->display, *slot->prompter,
                                                         conv_.pump(), conv_.clock());
        slot->owned->addCaCertificates(conv_.caCertificates());
        slot->owned->trustCertificate = conv_.trustCertificate;
        c = slot->owned.get();
    }
    NntpSession& s = c->s;
    s.postNews = true;
    s.inPostLoop = true;
    slot->link =
        std::make_unique<PooledConnection>(number, *c, kReplyWait, settings_.timeout);
    // While a connection logs on, the run's loop waits in that log-on: an answer or room in
    // another socket then moves the work on at once. Otherwise the loop steps every connection
    // after each wake-up anyway.
    const auto stepWhileOpening = [this] {
        if (opening_)
            stepAll();
    };
    QObject::connect(&c->ws(), &QIODevice::readyRead, &signals_, stepWhileOpening);
    QObject::connect(&c->ws(), &QIODevice::bytesWritten, &signals_, stepWhileOpening);
    return slot;
}

void ConnectionPool::stopAll()
{
    for (auto& slot : slots_) {
        if (!slot->owned)
            continue;
        slot->owned->s.aborted = true;
        slot->owned->ws().abort();
    }
}

QString ConnectionPool::run()
{
    NntpSession& s = conv_.s;
    conv_.setDisplay(*slots_.front()->display);
    s.inPostLoop = true;
    s.postCount = 0;
    rs_.pos = 0;
    PoolSlot& first = *slots_.front();
    first.opened = true;
    first.link->loggedOn();
    QString stopped;
    for (;;) {
        if (s.aborted)
            break;
        for (auto& slot : slots_) {
            const NntpSession& cs = connectionOf(*slot).s;
            const bool posting = slot->link->busy()
                                 || slot->link->state() == PooledConnection::State::Idle;
            if (posting && cs.aborted && cs.stoppedByServer) {
                // The server stopped the work on one connection: the run stops, as it does
                // over one connection.
                s.aborted = true;
                s.stoppedByServer = true;
            }
        }
        if (s.aborted)
            break;
        stepAll();
        if (finished())
            break;
        if (PoolSlot* slot = slotToOpen()) {
            open(*slot);
            continue;
        }
        if (connectionsInUse() == 0) {
            stopped = kNotConnectedAgain;
            break;
        }
        showProgress(false);
        conv_.pump().idle();
    }
    showProgress(true);
    if (s.aborted && !s.stoppedByServer) {
        // Posts the user stopped before the server answered them are neither successes nor
        // failures.
        for (PoolPost& post : posts_) {
            if (post.articlesLeft == 0 || post.failed)
                continue;
            runDisplay_.addLogLine(QStringLiteral("WARNING [CANCELLED]: the article to ")
                                   + groupLineText(post.groups) + QStringLiteral(" was cut off"));
            s.postCount -= post.groupCount;
            s.groupsInFlight -= post.groupCount;
            post.articlesLeft = 0;
        }
    }
    conv_.setDisplay(runDisplay_);
    return stopped;
}

bool ConnectionPool::finished() const
{
    if (moreToHandOut())
        return false;
    for (const auto& slot : slots_)
        if (slot->link->busy())
            return false;
    return true;
}

int ConnectionPool::connectionsInUse() const
{
    int n = 0;
    for (const auto& slot : slots_)
        n += slot->link->state() != PooledConnection::State::Closed;
    return n;
}

PoolSlot* ConnectionPool::slotToOpen()
{
    if (!moreToHandOut())
        return nullptr;
    for (auto& slot : slots_) {
        if (slot->givenUp || slot->link->state() != PooledConnection::State::Closed)
            continue;
        if (slot->reconnect || (!slot->opened && !extrasRefused_))
            return slot.get();
    }
    return nullptr;
}

void ConnectionPool::open(PoolSlot& slot)
{
    NntpConversation& c = connectionOf(slot);
    NntpSession& cs = c.s;
    const bool again = slot.opened;
    if (again) {
        c.display().addLogLine(QStringLiteral("WARNING [CONNECTING AGAIN]: a reply did not come; "
                                              "the connection is made afresh for the next post"));
    }
    if (slot.prompter)
        slot.prompter->hold(true);
    c.ws().abort();
    if (slot.owned) {
        cs.aborted = false;
        cs.stoppedByServer = false;
    }
    cs.passRequested = false;
    cs.postingAllowed = false;
    cs.greeted = false;
    cs.partialReply.clear();
    cs.discardingLongReply = false;
    cs.post.inExchange = false;
    // A further connection opened for the first time takes the answer to MODE READER as it
    // posts, so the next one starts its log-on a round trip sooner.
    const bool takeModeReaderLater = !again && slot.owned;
    opening_ = &slot;
    const LogOn result = logOn(c, settings_, connection_, !takeModeReaderLater);
    opening_ = nullptr;
    if (takeModeReaderLater && result == LogOn::Ready && !cs.aborted && !conv_.s.aborted
        && !slot.abandoned) {
        slot.opened = true;
        slot.reconnect = false;
        slot.link->awaitModeReader();
        return; // the prompter holds back until the answer is in
    }
    const QString held = slot.prompter ? slot.prompter->heldText() : QString();
    if (slot.prompter)
        slot.prompter->hold(false);
    slot.reconnect = false;
    if (conv_.s.aborted)
        return;
    if (slot.abandoned) {
        c.ws().abort();
        slot.givenUp = true;
        return;
    }
    if (result == LogOn::Ready && !cs.aborted) {
        slot.opened = true;
        slot.link->loggedOn();
        return;
    }
    c.ws().abort();
    slot.givenUp = true;
    const int inUse = connectionsInUse();
    if (again) {
        c.display().addLogLine(QStringLiteral("WARNING [NOT CONNECTED]: connecting again failed; "
                                              "posting goes on over ")
                               + QString::number(inUse) + QStringLiteral(" connections"));
        return;
    }
    refused(slot, held);
}

void ConnectionPool::refused(PoolSlot& slot, const QString& held)
{
    // The server takes no more connections of this account: the run goes on over those it has,
    // and says so once.
    if (extrasRefused_)
        return;
    extrasRefused_ = true;
    const int inUse = connectionsInUse();
    runDisplay_.addLogLine(QStringLiteral("WARNING [FEWER CONNECTIONS]: the server refused "
                                          "connection ")
                           + QString::number(slot.link->number())
                           + (held.isEmpty() ? QString() : QStringLiteral(" (") + oneLine(held).trimmed()
                                                               + QLatin1Char(')'))
                           + QStringLiteral("; posting goes on over ") + QString::number(inUse)
                           + QStringLiteral(" of ") + QString::number(settings_.connections)
                           + QStringLiteral(" connections"));
}

void ConnectionPool::stepAll()
{
    if (stepping_ || conv_.s.aborted)
        return;
    stepping_ = true;
    for (auto& slot : slots_) {
        if (slot->link->state() != PooledConnection::State::AwaitingModeReader)
            continue;
        slot->link->step();
        if (slot->link->state() == PooledConnection::State::AwaitingModeReader)
            continue;
        const QString held = slot->prompter->heldText();
        slot->prompter->hold(false);
        if (slot->link->state() == PooledConnection::State::Closed) {
            slot->owned->ws().abort();
            slot->givenUp = true;
            refused(*slot, held);
        }
    }
    for (auto& slot : slots_) {
        if (!slot->article)
            continue;
        if (const auto outcome = slot->link->step())
            settle(*slot, *outcome);
    }
    for (auto& slot : slots_) {
        if (slot->link->state() == PooledConnection::State::Idle && !slot->reconnect)
            handOut(*slot);
    }
    // A connection still logging on once every article has gone to the others would only hold
    // the end of the run up (a server that never greets it holds it for the whole time-out).
    if (opening_ && opening_->owned && !moreToHandOut()) {
        opening_->abandoned = true;
        opening_->owned->s.aborted = true;
    }
    stepping_ = false;
}

void ConnectionPool::failPost(PoolPost& post)
{
    if (post.failed)
        return;
    post.failed = true;
    conv_.s.failCount += post.groupCount;
    conv_.s.groupsInFlight -= post.groupCount;
}

void ConnectionPool::dropQueued(int postIndex)
{
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->post == postIndex) {
            it = queue_.erase(it);
            endArticleOf(postIndex);
        } else {
            ++it;
        }
    }
}

void ConnectionPool::endArticleOf(int postIndex)
{
    PoolPost& post = posts_[size_t(postIndex)];
    if (--post.articlesLeft > 0)
        return;
    ++postsSettled_;
    if (!post.failed)
        conv_.s.groupsInFlight -= post.groupCount;
}

void ConnectionPool::settle(PoolSlot& slot, PooledConnection::Outcome outcome)
{
    using Outcome = PooledConnection::Outcome;
    NntpConversation& c = connectionOf(slot);
    NntpDisplay& display = c.display();
    const PoolArticle article = std::move(*slot.article);
    slot.article.reset();
    PoolPost& post = posts_[size_t(article.post)];
    NntpSession& s = conv_.s;
    ++articlesDone_;
    switch (outcome) {
    case Outcome::Accepted:
    case Outcome::Refused:
        if (outcome == Outcome::Refused && c.s.post.articleWanted == false
            && !c.s.post.replyFailed)
            display.addLogLine(QStringLiteral(
                "WARNING [POST NOT ACCEPTED]: the server did not ask for the article"));
        reportRefusedId(c, Reply::Arrived, slot.messageId);
        break;
    case Outcome::Missing:
        display.addLogLine(QStringLiteral("WARNING [NO REPLY]: the server did not answer within ")
                           + QString::number(kReplyWait) + QStringLiteral(" seconds"));
        break;
    case Outcome::Lost:
        display.addLogLine(QStringLiteral("WARNING [NO REPLY]: the connection closed before the "
                                          "server answered"));
        break;
    case Outcome::Stalled:
        display.addLogLine(
            QStringLiteral("WARNING [NOT READING]: the server took no byte of the article for ")
            + QString::number(settings_.timeout) + QStringLiteral(" seconds"));
        break;
    }
    const bool accepted = outcome == Outcome::Accepted;
    if (accepted && article.ref.file >= 0) {
        PostedSegment& segment =
            s.attachments.postedFiles[article.ref.file].segments[article.ref.segment];
        segment.accepted = true;
        segment.bytes = slot.link->textWritten();
        segment.messageId = slot.messageId;
    }
    if (accepted && settings_.checkArrival) {
        sent_.push_back(article);
        const size_t index = sent_.size() - 1;
        ledger_.append({slot.messageId,
                        [this, index](ArticleWriter&, const QByteArray& id, bool) {
                            return sendAgain(sent_[index], id);
                        },
                        article.ref});
    }
    if (!accepted || slot.link->failingReplySeen())
        failPost(post);
    if (outcome != Outcome::Accepted && outcome != Outcome::Refused) {
        // After a missing answer the post ends, as over one connection, and this connection is
        // made afresh: a late answer would be taken for the next article's.
        dropQueued(article.post);
        slot.reconnect = true;
    }
    endArticleOf(article.post);
    showProgress(false);
}

void ConnectionPool::handOut(PoolSlot& slot)
{
    if (queue_.empty() && !makeNextPost())
        return;
    PoolArticle article = std::move(queue_.front());
    queue_.pop_front();
    NntpConversation& c = connectionOf(slot);
    NntpDisplay& display = c.display();
    const PoolPost& post = posts_[size_t(article.post)];
    std::function<void()> postAnswered;
    if (article.ownArticle) {
        if (runDisplay_.logLineCount() > 999)
            runDisplay_.clearLog();
        display.addLogLine(QStringLiteral("Posting to : ") + groupLineText(post.groups));
        postAnswered = [&display, subject = post.subject] {
            display.addLogLine(QStringLiteral("    Subject: ") + subject);
        };
    } else if (!article.attachmentPath.isEmpty()) {
        display.addLogLine(QStringLiteral(" > Posting Attachment: ") + article.attachmentPath);
    }
    if (firstPostMs_ < 0)
        firstPostMs_ = conv_.clock().nowMs();
    slot.messageId = idDomain_.isEmpty() ? QByteArray() : newMessageId(idDomain_);
    slot.link->begin(article.makeText, slot.messageId, std::move(postAnswered));
    slot.article = std::move(article);
}

bool ConnectionPool::makeNextPost()
{
    NntpSession& s = conv_.s;
    if (rs_.pastEnd())
        return false;
    const qint64 now = conv_.clock().nowMs();
    // With a delay, consecutive posts start at least that far apart.
    if (!posts_.empty() && now < nextPostMs_)
        return false;
    nextPostMs_ = now + qint64(settings_.delaySeconds) * 1000;
    const qint32 countBefore = s.postCount;
    QByteArray groups;
    const Post post = takeNextPost(s, settings_, rs_, mime_, idDomain_, groups);
    ++s.postCount;
    if (!rs_.pastEnd())
        ++rs_.pos;
    const int index = int(posts_.size());
    PoolPost pooled;
    pooled.groups = groups;
    pooled.subject = post.subject;
    pooled.groupCount = s.postCount - countBefore;
    posts_.push_back(pooled);
    s.groupsInFlight += pooled.groupCount;
    const size_t queuedBefore = queue_.size();

    const QByteArray partTag =
        withAttachments_ ? articleTag(s.attachments, 1) : QByteArray();
    PoolArticle own;
    own.post = index;
    own.ownArticle = true;
    own.makeText = [this, post, partTag](ArticleStream& text, const QByteArray& id) {
        text.addText(articleHeaders(post, mime_.subjectLine(post.subject, partTag)
                                              + post.mimeLines + "\r\n",
                                    id));
        text.addText(post.body);
        text.addText("\r\n");
        text.addRaw("\r\n.\r\n");
    };
    queue_.push_back(std::move(own));
    if (withAttachments_)
        addAttachmentArticles(index, post, att_);
    posts_[size_t(index)].articlesLeft = int(queue_.size() - queuedBefore);
    return true;
}

void ConnectionPool::addAttachmentArticles(int postIndex, const Post& post, int& att)
{
    const AttachmentState& a = conv_.s.attachments;
    for (int k = 1; k <= a.attachmentsPerPost; ++k) {
        if (att > a.attachmentCount)
            att = 1;
        const QString path = a.attachmentPaths.value(att);
        const QByteArray tail = articleTag(a, k + 1);
        if (a.yencParts) {
            addYencFile(postIndex, post, path, tail);
        } else {
            const bool encode = a.encodeAttachments;
            const QByteArray mimeLines =
                encode ? QByteArray() : mime_.textAttachmentLines(path, [] {});
            PoolArticle article;
            article.post = postIndex;
            article.attachmentPath = path;
            article.makeText = [this, post, tail, mimeLines, path,
                                encode](ArticleStream& text, const QByteArray& id) {
                text.addText(
                    articleHeaders(post, mime_.subjectLine(post.subject, tail) + mimeLines, id));
                text.addText("\r\n");
                if (encode)
                    text.addUuencodedFile(path);
                else
                    text.addTextFile(path);
                text.addRaw("\r\n\r\n.\r\n");
            };
            queue_.push_back(std::move(article));
        }
        ++att;
    }
}

void ConnectionPool::addYencFile(int postIndex, const Post& post, const QString& path,
                                 const QByteArray& fileTag)
{
    AttachmentState& a = conv_.s.attachments;
    const QFileInfo info(path);
    const qint64 size = info.size();
    const int parts = yencPartCount(size, a.yencPartSize);
    // A file of one part gets its CRC from the encoding of that part.
    const std::optional<quint32> fileCrc =
        parts > 1 ? yencFileCrc(path) : std::optional<quint32>();
    PostedFile posted = postedFileOf(post);
    const int file = int(a.postedFiles.size());
    for (int p = 1; p <= parts; ++p) {
        const QByteArray tail = yencPartTail(fileTag, info.fileName(), p, parts);
        if (p == 1)
            posted.subject = mime_.subjectAsSent(post.subject, tail);
        PostedSegment segment;
        segment.number = p;
        posted.segments.append(segment);
        const YencPart part = yencPart(size, p, a.yencPartSize);
        PoolArticle article;
        article.post = postIndex;
        article.ref = {file, p - 1};
        if (p == 1)
            article.attachmentPath = path;
        article.makeText = [this, post, tail, path, part, fileCrc](ArticleStream& text,
                                                                   const QByteArray& id) {
            text.addText(articleHeaders(post, mime_.subjectLine(post.subject, tail) + "\r\n", id));
            text.addYencPart(path, part, fileCrc);
            text.addRaw(".\r\n");
        };
        queue_.push_back(std::move(article));
    }
    a.postedFiles.append(posted);
}

void ConnectionPool::showProgress(bool now)
{
    const qint64 t = conv_.clock().nowMs();
    if (!now && lastProgressMs_ >= 0 && t - lastProgressMs_ < kProgressIntervalMs)
        return;
    lastProgressMs_ = t;
    runDisplay_.setStatus(postedCaption(conv_.s, rs_.rows.size()));
    RunProgress progress;
    progress.postsDone = postsSettled_;
    progress.postsTotal = postsTotal_;
    progress.articlesDone = articlesDone_;
    for (const auto& slot : slots_)
        progress.bytesSent += slot->link->bytesSent();
    progress.elapsedMs = firstPostMs_ < 0 ? 0 : t - firstPostMs_;
    progress.connectionsInUse = connectionsInUse();
    progress.connections = settings_.connections;
    runDisplay_.showRunProgress(progress);
}

Reply ConnectionPool::sendAgain(const PoolArticle& article, const QByteArray& messageId)
{
    using Outcome = PooledConnection::Outcome;
    PooledConnection& link = *slots_.front()->link;
    NntpSession& s = conv_.s;
    link.begin(article.makeText, messageId, {});
    for (;;) {
        if (s.aborted)
            return Reply::Aborted;
        if (const auto outcome = link.step()) {
            switch (*outcome) {
            case Outcome::Accepted:
            case Outcome::Refused:
                // The check reads the verdict from the session.
                s.post.replyFailed = *outcome == Outcome::Refused || link.failingReplySeen();
                return Reply::Arrived;
            case Outcome::Lost:
                return Reply::Lost;
            case Outcome::Missing:
            case Outcome::Stalled:
                return Reply::Missing;
            }
        }
        conv_.pump().idle();
    }
}

std::optional<ArrivalCounts> ConnectionPool::checkAfterRun(const QString& stopped)
{
    NntpSession& s = conv_.s;
    PooledConnection& first = *slots_.front()->link;
    if (!settings_.checkArrival || s.aborted || !stopped.isEmpty() || ledger_.isEmpty()
        || first.state() != PooledConnection::State::Idle || slots_.front()->reconnect
        || !conv_.isConnected())
        return std::nullopt;
    s.post.inExchange = false;
    return checkArrival(conv_, ledger_, settings_.checkTries, idDomain_, settings_.timeout);
}

void ConnectionPool::closeExtraConnections()
{
    for (auto& slot : slots_) {
        if (!slot->owned)
            continue;
        NntpConversation& c = *slot->owned;
        c.s.aborted = true;
        c.send("QUIT\r\n");
        c.ws().flush();
        c.ws().close();
    }
}

} // namespace

void postOverConnections(NntpConversation& conv, const PostingSettings& settings, GroupCursor& rs,
                         ServerConnection& connection, MimeMarking& mime,
                         const std::function<void()>& summaryWritten)
{
    std::optional<ArrivalCounts> arrival;
    QString stopped;
    {
        ConnectionPool pool(conv, settings, rs, connection, mime);
        stopped = pool.run();
        if (!stopped.isEmpty())
            conv.display().addLogLine(stopped);
        arrival = pool.checkAfterRun(stopped);
        pool.closeExtraConnections();
    }
    endRun(conv, rs, stopped, arrival, summaryWritten);
}
