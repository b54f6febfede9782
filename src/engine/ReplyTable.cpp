#include "engine/ReplyTable.h"

#include <array>

namespace ReplyTable {

namespace {

constexpr unsigned kNone = NoFlag;

// Order matters: only the first rule that matches acts (a "340 " line holding "441 " further on
// is the server asking for the article).
constexpr std::array<Rule, 19> kRules{{
    {"200 ", Match::StartsWith, PostingAllowed, true, false, false, LogForm::None, nullptr,
     Effect::None},
    {"201 ", Match::StartsWith, Aborted, false, false, false, LogForm::WarningOnly,
     "WARNING [CONNECTED, BUT NO POSTING ALLOWED]", Effect::PumpEvents},
    {"240 ", Match::Contains, kNone, true, false, false, LogForm::None, nullptr, Effect::None},
    {"340 ", Match::Contains, ArticleWanted, true, false, false, LogForm::None, nullptr,
     Effect::None},
    {"381 ", Match::StartsWith, PassRequested, false, false, false, LogForm::None, nullptr,
     Effect::None},
    // A failure that does not end the wait: the article's own reply still comes.
    {"411 ", Match::Contains, kNone, false, true, false, LogForm::WithReply,
     "WARNING [NO SUCH NEWS GROUP]: ", Effect::None},
    {"400 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING [SERVICE DISCONTINUES]: ", Effect::None},
    {"435 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING [ARTICLE NOT WANTED - DO NOT SEND IT]: ", Effect::None},
    {"437 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING [ARTICLE REJECTED]: ", Effect::None},
    {"440 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING [POSTING NOT ALLOWED]: ", Effect::None},
    {"441 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING: [POSTING FAILED]", Effect::None},
    {"500 ", Match::Contains, kNone, true, true, false, LogForm::WithReply,
     "WARNING [COMMAND NOT RECOGNIZED]: ", Effect::None},
    {"501 ", Match::Contains, kNone, true, true, false, LogForm::None, nullptr, Effect::None},
    {"502 ", Match::Contains, Aborted, false, false, false, LogForm::WithReply,
     "WARNING [ACCESS RESTRICTION - ACCESS DENIED]: ", Effect::ShowReplyText},
    {"503 ", Match::Contains, Aborted, false, false, false, LogForm::None, nullptr,
     Effect::ShowReplyText},
    {"281 ", Match::Contains, AuthAccepted, false, false, false, LogForm::None, nullptr,
     Effect::None},
    // A refused log-on ends its wait at once; in the posting loop it fails the post, as any
    // other unknown reply does.
    {"481 ", Match::StartsWith, AuthRefused, true, true, false, LogForm::None, nullptr,
     Effect::None},
    {"482 ", Match::StartsWith, AuthRefused, true, true, false, LogForm::None, nullptr,
     Effect::None},
    // Anything else answers the exchange in hand as a failure, while posts are being sent.
    {"", Match::Anything, kNone, true, true, true, LogForm::None, nullptr, Effect::None},
}};

bool matches(const Rule& rule, QByteArrayView line)
{
    switch (rule.match) {
    case Match::StartsWith:
        return line.first(qMin<qsizetype>(4, line.size())) == QByteArrayView(rule.code);
    case Match::Contains:
        return line.contains(QByteArrayView(rule.code));
    case Match::Anything:
        return true;
    }
    return false;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

std::span<const Rule> rules()
{
    return kRules;
}

Verdict judgeReplyLine(QByteArrayView line, bool inPostLoop)
{
    Verdict v;
    for (const Rule& rule : kRules) {
        if (!matches(rule, line))
            continue;
        if (rule.onlyInPostLoop && !inPostLoop)
            return v;
        v.rule = &rule;
        v.flags = rule.flags;
        v.endsWait = rule.endsWait;
        v.countsFailure = rule.countsFailure;
        v.effect = rule.effect;
        if (rule.log == LogForm::WarningOnly)
            v.logLine = QString::fromLatin1(rule.warning);
        else if (rule.log == LogForm::WithReply)
            v.logLine = QString::fromLatin1(rule.warning) + QString::fromUtf8(withoutLineEnd(line));
        return v;
    }
    return v;
}

} // namespace ReplyTable
