#pragma once
// The posting branch of the reply handler as data: an ordered table of rules, each naming a
// reply code, where in the line it is looked for, the flags it sets, whether it ends the wait
// and counts as a failing reply, and the warning it logs. judgeReplyLine() applies the first
// rule that matches one complete reply line; the conversation carries the verdict out.
#include <QByteArrayView>
#include <QString>

#include <span>

namespace ReplyTable {

enum class Match {
    StartsWith, // the line's first four characters
    Contains,   // anywhere in the line
    Anything    // the last rule: whatever no rule before it took
};

// Flags a rule sets in the session.
enum Flag : unsigned {
    NoFlag = 0,
    PostingAllowed = 1u << 0,
    PassRequested = 1u << 1,
    AuthAccepted = 1u << 2,
    ArticleWanted = 1u << 3, // the server asks for the article's text
    Aborted = 1u << 4,       // the run must stop now
    AuthRefused = 1u << 5    // the user name or password was refused
};

enum class Effect {
    None,
    PumpEvents,    // let pending events run once
    ShowReplyText  // a message box whose text is the reply
};

enum class LogForm {
    None,          // no log line
    WarningOnly,   // the warning text alone
    WithReply      // the warning text directly followed by the reply less its line end
};

struct Rule {
    const char* code; // "200 " ...; empty for the last rule
    Match match;
    unsigned flags;
    bool endsWait;      // sets replyReceived
    bool countsFailure; // a failing reply: the post in flight has failed
    bool onlyInPostLoop; // the rule acts only while the posting loop runs
    LogForm log;
    const char* warning;
    Effect effect;
};

// The rules, in the order they are tried.
std::span<const Rule> rules();

struct Verdict {
    const Rule* rule = nullptr; // the rule that acted; null when none did
    unsigned flags = NoFlag;
    bool endsWait = false;
    bool countsFailure = false;
    QString logLine; // empty when nothing is logged
    Effect effect = Effect::None;
};

// Judges one complete reply line (with or without its line end) of a posting run.
Verdict judgeReplyLine(QByteArrayView line, bool inPostLoop);

} // namespace ReplyTable
