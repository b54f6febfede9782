#include "engine/NntpConversation.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "engine/CertificateCheck.h"
#include "engine/NntpDisplay.h"
#include "engine/ReplyTable.h"

#include <QSslSocket>

#include <QtMath>

#include <algorithm>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
constexpr qsizetype kLongestReplyLine = 64 * 1024;

const QString kAuthFailed = QStringLiteral(
    "Ravenwire was unable to authinticate your username and password.  Please make sure you "
    "entered the correct username and password.  If you entered a username and password and you "
    "news server does not require them, please remove them from your server properties.");

QString unableToConnect(const QString& host, NntpConversation::LogOnKind kind)
{
    QString text = QStringLiteral("Unable to connect to host -- ") + host
                   + QStringLiteral(".  Make sure that your phone line is connected and that you "
                                    "dialed the correct phone number.  Also, ensure that you "
                                    "entered the correct News Server Name or Address.")
                   + QStringLiteral("\r\r");
    if (kind == NntpConversation::LogOnKind::Posting)
        text += QStringLiteral("If you think your information is correct and you want Ravenwire "
                               "to continue trying to connect, click YES.  Otherwise, click NO.");
    else
        text += QStringLiteral("If you think your settings are correct and want to try and "
                               "connect again, click on Yes.  Otherwise, to change your "
                               "settings, click on No.");
    return text;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Why a user name or password cannot go into AUTHINFO, as a log line; empty when it can. A line
// break would end the command early and send the rest as a command of its own; a server reads a
// NUL as the end of the line.
QString unsendableCredentials(const QString& user, const QString& pass)
{
    if (holdsLineBreak(user) || holdsLineBreak(pass))
        return QStringLiteral("WARNING [USERNAME OR PASSWORD HOLDS A LINE BREAK]: not sent");
    if (user.contains(QChar(u'\0')) || pass.contains(QChar(u'\0')))
        return QStringLiteral("WARNING [USERNAME OR PASSWORD HOLDS A NUL]: not sent");
    return {};
}

} // namespace

NntpConversation::NntpConversation(NntpDisplay& display, Prompter& prompter, EventPump& pump,
                                   const Clock& clock, QObject* parent)
    : QObject(parent), display_(&display), prompter_(prompter), pump_(pump), clock_(clock),
      ws_(std::make_unique<QSslSocket>())
{
    attachSocket();
}

NntpConversation::~NntpConversation() = default;

void NntpConversation::setSocket(std::unique_ptr<QTcpSocket> socket)
{
    if (ws_)
        ws_->disconnect(this);
    ws_ = std::move(socket);
    attachSocket();
}

void NntpConversation::attachSocket()
{
    connect(ws_.get(), &QTcpSocket::readyRead, this, &NntpConversation::ws_DataArrival);
    if (auto* tls = qobject_cast<QSslSocket*>(ws_.get()))
        connect(tls, &QSslSocket::sslErrors, this, &NntpConversation::ws_SslErrors);
    // An article goes out in several pieces; without TCP_NODELAY each one waits for the
    // server's delayed ACK. The option can only be set once the socket exists.
    connect(ws_.get(), &QTcpSocket::connected, this,
            [this] { ws_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

bool NntpConversation::isConnected() const
{
    if (ws_->state() != QAbstractSocket::ConnectedState)
        return false;
    if (!encryptionRequired_)
        return true;
    const auto* tls = qobject_cast<const QSslSocket*>(ws_.get());
    return tls && tls->isEncrypted();
}

void NntpConversation::send(QByteArrayView bytes)
{
    // Written from the pointer, never as a QByteArray: for 4 KiB and more the socket would keep
    // a reference to the array instead of copying it, and an array that only borrows its bytes
    // (QByteArray::fromRawData) would then be read after its owner has reused or freed them.
    if (isConnected())
        ws_->write(bytes.data(), bytes.size());
}

bool NntpConversation::requestConnection(const QString& host, quint16 port)
{
    ws_->abort();
    // A stored address written before its rule was checked is never handed to the resolver.
    if (reachableHost(host) != host) {
        display_->addLogLine(QStringLiteral("WARNING [ADDRESS REFUSED]: the News Server is not a "
                                           "host name or address"));
        prompter_.error(kTitle, QStringLiteral("The News Server \"") + host
                                    + QStringLiteral("\" is not a host name or address, so "
                                                     "Ravenwire did not connect.  Please correct "
                                                     "it in the server's properties."));
        return false;
    }
    ws_->connectToHost(host, port);
    if (ws_->state() == QAbstractSocket::UnconnectedState
        && ws_->error() == QAbstractSocket::NetworkError) {
        prompter_.error(kTitle, ws_->errorString()
                                    + QStringLiteral(" Please check check you network settings "
                                                     "and restart Ravenwire."));
        return false;
    }
    return true;
}

NntpConversation::LogOnOutcome NntpConversation::connectAndLogOn(const QString& host,
                                                                 ServerConnection& connection,
                                                                 const QString& user,
                                                                 const QString& pass, int timeout,
                                                                 LogOnKind kind)
{
    for (;;) {
        if (const auto ended = reachServer(host, connection, user, pass, timeout, kind))
            return *ended;
        if (connection.security == ConnectionSecurity::None)
            break;
        const Secured secured = secureConnection(host, connection, timeout);
        if (secured == Secured::No)
            return LogOnOutcome::LogOnFailed;
        if (secured == Secured::Yes)
            break;
        // Trusted now: a fresh connection, which accepts exactly that certificate.
    }
    return logOn(host, connection.security, user, pass, timeout);
}

std::optional<NntpConversation::LogOnOutcome>
NntpConversation::reachServer(const QString& host, const ServerConnection& connection,
                              const QString& user, const QString& pass, int timeout,
                              LogOnKind kind)
{
    s.aborted = false;
    s.stoppedByServer = false;
    s.greeted = false;
    s.partialReply.clear();
    s.discardingLongReply = false;
    awaitingStartTls_ = false;
    // TLS is encrypted from the first byte; STARTTLS from its answer on.
    encryptionRequired_ = connection.security == ConnectionSecurity::Tls;
    if (!requestConnection(host, connection.port))
        return LogOnOutcome::NetworkDown;

    for (int attempt = 1;; ++attempt) {
        // A request that has failed (refused, unreachable) is made again; one still under way
        // is left to go on.
        if (attempt > 1 && ws_->state() == QAbstractSocket::UnconnectedState
            && !requestConnection(host, connection.port))
            return LogOnOutcome::NetworkDown;

        display_->setStatus(QStringLiteral("Connecting to host..."));
        if (attempt > 1)
            display_->addLogLine(QStringLiteral(" "));
        display_->addLogLine(QStringLiteral("Attempt Number  ") + QString::number(attempt));
        display_->addLogLine(QStringLiteral("  Connecting to ") + host);
        if (!user.trimmed().isEmpty())
            display_->addLogLine(QStringLiteral("  username ") + user);
        if (!pass.trimmed().isEmpty())
            display_->addLogLine(QStringLiteral("  password ")
                                + QString(pass.size(), QLatin1Char('*')));

        waitShowingSeconds(
            QStringLiteral("Connecting to host "),
            [this] { return ws_->state() == QAbstractSocket::ConnectedState; }, timeout);

        if (s.aborted)
            return LogOnOutcome::Aborted;
        if (ws_->state() == QAbstractSocket::ConnectedState)
            break;
        if (attempt % 3 != 0)
            continue;
        if (!prompter_.ask(kTitle, unableToConnect(host, kind)))
            return LogOnOutcome::GaveUp;
    }

    if (kind == LogOnKind::Posting) {
        display_->setStatus(QStringLiteral("Connected to host"));
    } else {
        display_->startAnimation();
        display_->addLogLine(QStringLiteral("Connected to host"));
    }
    pump_.pump();
    return std::nullopt;
}

NntpConversation::LogOnOutcome NntpConversation::logOn(const QString& host,
                                                       ConnectionSecurity security,
                                                       const QString& user, const QString& pass,
                                                       int timeout)
{
    if (user.trimmed().isEmpty()) {
        s.authAccepted = true;
        return LogOnOutcome::LoggedOn;
    }

    display_->addLogLine(QStringLiteral("Checking Username..."));
    display_->setStatus(QStringLiteral("Checking Username..."));
    s.authAccepted = false;
    s.passRequested = false;
    s.authRefused = false;
    // A refusal ends a log-on wait at once: there is nothing more to wait for.
    const auto awaitAnswer = [&](const bool& answered) {
        awaitSocket([&] { return answered || s.authRefused; }, timeout);
        return answered && !s.authRefused;
    };
    // The user hears of a failed log-on unless the work was stopped.
    const auto logOnFailed = [&] {
        if (!s.aborted)
            prompter_.info(kTitle, kAuthFailed);
        return LogOnOutcome::LogOnFailed;
    };
    if (const QString unsendable = unsendableCredentials(user, pass); !unsendable.isEmpty()) {
        display_->addLogLine(unsendable);
        return logOnFailed();
    }
    // A client speaks only after the server's greeting.
    waitFor(s.greeted, timeout);
    if (s.aborted || !s.greeted)
        return logOnFailed();
    send("authinfo user " + user.toUtf8() + "\r\n");
    if (!awaitAnswer(s.passRequested))
        return logOnFailed();
    display_->addLogLine(QStringLiteral("Checking Password..."));
    display_->setStatus(QStringLiteral("Checking Password..."));
    if (passwordGoesUnencrypted(security, ws_->peerAddress()))
        display_->addLogLine(QStringLiteral("WARNING [NOT ENCRYPTED]: the password goes to ") + host
                            + QStringLiteral(" unencrypted; anyone on the way can read it"));
    send("authinfo pass " + pass.toUtf8() + "\r\n");
    if (!awaitAnswer(s.authAccepted))
        return logOnFailed();
    return LogOnOutcome::LoggedOn;
}

void NntpConversation::waitFor(const bool& flag, int seconds)
{
    // What is queued goes out now, not at the next round of the event loop.
    if (isConnected())
        ws_->flush();
    const qint64 end = clock_.nowMs() + qint64(seconds) * 1000;
    while (!flag && !s.aborted && isConnected() && clock_.nowMs() < end)
        pump_.idle();
}

void NntpConversation::waitShowingSeconds(const QString& caption,
                                          const std::function<bool()>& done, int seconds)
{
    const qint64 start = clock_.nowMs();
    for (;;) {
        const qint64 elapsed = clock_.nowMs() - start;
        if (s.aborted || elapsed >= qint64(seconds) * 1000 || done())
            break;
        const qint64 secs = qRound64(elapsed / 1000.0);
        display_->setStatus(caption + (secs ? QString::number(secs) : QString())
                           + QStringLiteral(" seconds"));
        pump_.idle();
    }
}

void NntpConversation::wait(int seconds)
{
    s.replyReceived = false;
    waitFor(s.replyReceived, seconds);
}

void NntpConversation::failureCleanup(int pumps)
{
    s.aborted = true;
    send("QUIT\r\n");
    for (int i = 0; i < pumps; ++i)
        pump_.pump();
    ws_->close();
    s.postNews = false;
    display_->showWizard();
    display_->closeWindow();
}

void NntpConversation::ws_DataArrival()
{
    if (s.aborted)
        return;
    if (awaitingStartTls_) {
        takeStartTlsAnswer();
        return;
    }
    if (s.gettingGroups) {
        const QByteArray data = ws_->readAll();
        if (groupDataHandler)
            groupDataHandler(data);
        return;
    }
    if (!s.postNews)
        return;

    // Replies are judged line by line: an arrival may hold several replies, or a reply may be
    // split across arrivals. An incomplete line waits for the rest. The arrival is read straight
    // onto the end of what waits (no array of its own, and no read past what is there).
    const qsizetype kept = s.partialReply.size();
    readArrivalOnto(s.partialReply);
    if (s.discardingLongReply) {
        const qsizetype end = s.partialReply.indexOf('\n', kept);
        if (end < 0) {
            s.partialReply.truncate(kept);
            return;
        }
        s.partialReply.remove(kept, end + 1 - kept);
        s.discardingLongReply = false;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = s.partialReply.indexOf('\n', from);
        if (end < 0)
            break;
        s.greeted = true;
        judgeStartOfLine(QByteArrayView(s.partialReply).sliced(from, end + 1 - from));
        from = end + 1;
        if (s.aborted) {
            // Nothing after a stopping reply is looked at.
            s.partialReply.clear();
            return;
        }
    }
    s.partialReply.remove(0, from);
    // A server that never ends its line is not buffered without end: the line is judged by its
    // start now, and the rest of it is dropped as it comes.
    if (s.partialReply.size() > kLongestReplyLine) {
        s.greeted = true;
        judgeStartOfLine(s.partialReply);
        s.partialReply.clear();
        s.discardingLongReply = !s.aborted;
    }
}

void NntpConversation::readArrivalOnto(QByteArray& pending)
{
    const qint64 available = ws_->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype kept = pending.size();
    pending.resize(kept + available);
    const qint64 got = ws_->read(pending.data() + kept, available);
    pending.resize(kept + std::max<qint64>(got, 0));
}

void NntpConversation::judgeStartOfLine(QByteArrayView line)
{
    // However the line was cut into arrivals, the same start decides.
    if (line.size() > kLongestReplyLine) {
        display_->addLogLine(QStringLiteral("WARNING [REPLY TOO LONG]: a reply line longer than ")
                            + QString::number(kLongestReplyLine)
                            + QStringLiteral(" bytes was judged by its start; the rest was "
                                             "dropped"));
        line = line.first(kLongestReplyLine);
    }
    handleReplyLine(line.toByteArray());
}

void NntpConversation::handleReplyLine(const QByteArray& line)
{
    if (s.arrival.active) {
        s.arrival.replies.append(line);
        s.arrival.answered = s.arrival.replies.size() >= s.arrival.expected;
        return;
    }
    // Whether the server had asked for the article's text before this line.
    const bool textRequested = s.post.articleWanted;
    const ReplyTable::Verdict v = ReplyTable::judgeReplyLine(line, s.inPostLoop);
    if (v.flags & ReplyTable::PostingAllowed)
        s.postingAllowed = true;
    if (v.flags & ReplyTable::PassRequested)
        s.passRequested = true;
    if (v.flags & ReplyTable::AuthAccepted)
        s.authAccepted = true;
    if (v.flags & ReplyTable::AuthRefused)
        s.authRefused = true;
    if (v.flags & ReplyTable::ArticleWanted)
        s.post.articleWanted = true;
    if (v.flags & ReplyTable::Aborted) {
        s.aborted = true;
        s.stoppedByServer = true;
    }
    if (!v.logLine.isEmpty())
        display_->addLogLine(v.logLine);
    if (v.effect == ReplyTable::Effect::PumpEvents)
        pump_.pump();
    else if (v.effect == ReplyTable::Effect::ShowReplyText)
        prompter_.info(kTitle, QString::fromUtf8(line));

    if (v.endsWait) {
        s.replyReceived = true;
        s.post.replyFailed = v.countsFailure;
        s.post.lastReply = line;
        if (textRequested)
            s.post.articleAnswered = true;
    }
    if (v.countsFailure)
        s.countPostFailure();
}
