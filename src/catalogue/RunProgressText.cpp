#include "catalogue/RunProgressText.h"

#include <QLatin1String>

#include <algorithm>

namespace {
constexpr double kMiB = 1024.0 * 1024.0;

QString perSecond(double amount, qint64 elapsedMs)
{
    const double rate = elapsedMs > 0 ? amount * 1000.0 / double(elapsedMs) : 0.0;
    return QString::number(rate, 'f', 1);
}

// h:mm:ss of whole seconds, rounded to the nearest.
QString clockTime(qint64 ms)
{
    const qint64 seconds = (ms + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString timeLeft(const RunProgress& p)
{
    if (p.postsDone <= 0)
        return QStringLiteral("--");
    const qint64 postsLeft = std::max(0, p.postsTotal - p.postsDone);
    return clockTime(p.elapsedMs * postsLeft / p.postsDone);
}
} // namespace

QString runProgressText(const RunProgress& p)
{
    return QStringLiteral("%1\u00A0articles/s   %2\u00A0MiB/s   time\u00A0left\u00A0%3   "
                          "connections\u00A0%4\u00A0of\u00A0%5")
        .arg(perSecond(double(p.articlesDone), p.elapsedMs),
             perSecond(double(p.bytesSent) / kMiB, p.elapsedMs), timeLeft(p),
             QString::number(p.connectionsInUse), QString::number(p.connections));
}
