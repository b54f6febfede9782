// A long posting run as a user runs it: doPosts in the real progress window (shown) on the real
// clock, each post followed by three uuencoded attachments, to a private INN on 127.0.0.1.
// The resident memory (/proc/self/statm) is sampled every second; at the end the peak and the
// final figures, the growth over the run's second half and a check that INN holds every
// article of every group.
//
// Run by hand as root (INN runs as user news):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_soak [posts (10000)] [samples.csv]
#include "catalogue/frmWS.h"
#include "engine/PostingSettings.h"

#include "InnServer.h"
#include "PostingBench.h"
#include "SpoolArticle.h"
#include "TestFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kAttachmentsPerPost = 3;

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct Sample {
    double seconds;
    long rssKiB;
    int posts;
    int logLines;
};

// The sample taken nearest to `posts` posts.
const Sample& sampleAt(const QList<Sample>& samples, int posts)
{
    const auto it = std::lower_bound(samples.begin(), samples.end(), posts,
                                     [](const Sample& s, int p) { return s.posts < p; });
    return it == samples.end() ? samples.last() : *it;
}
} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int posts = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const QString csv = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QStringList groups;
    for (int i = 1; i <= posts; ++i)
        groups << QStringLiteral("rw.soak.g%1").arg(i, 5, 10, QLatin1Char('0'));
    InnServer inn;
    if (!inn.start(InnServer::Mode::Open, groups)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }

    // Three files of different sizes, all three with every post.
    QTemporaryDir attachments;
    const QList<qsizetype> sizes = {2000, 20000, 60000};
    for (int i = 0; i < kAttachmentsPerPost; ++i)
        writeFile(attachments.path() + QStringLiteral("/part%1.bin").arg(i + 1),
                  randomBytes(sizes[i], quint32(i + 7)));

    BenchProgram program(groups);
    frmWS& ws = program.ws;
    ServerWork& work = program.work;
    PostingSettings settings = benchSettings(clearConnection(inn.port()), kSmallBody);
    settings.subjectList = {QStringLiteral("Soak one"), QStringLiteral("Soak two")};
    settings.attachFromDirectory = true;
    settings.attachmentDirectory = attachments.path();
    settings.attachmentsPerPostChoice = kAttachmentsPerPost;
    settings.binaryAttachments = true;

    QList<Sample> samples;
    QElapsedTimer wall;
    const auto sample = [&] {
        samples.append({wall.nsecsElapsed() / 1e9, residentKiB(), work.session().postCount,
                        ws.logLineCount()});
    };
    QTimer sampler;
    sampler.setInterval(1000);
    QObject::connect(&sampler, &QTimer::timeout, sample);
    const long before = residentKiB();
    wall.start();
    sampler.start();
    program.wizard.hide();
    work.doPosts(settings);
    sampler.stop();
    const qsizetype duringTheRun = samples.size();
    sample();
    const QList<PromptCall>& calls = program.prompter.calls;
    const QString completion = calls.isEmpty() ? QString() : calls.last().text.left(60);
    const int attempts = work.session().postCount;
    const int failures = work.session().failCount;
    const int logLines = ws.logLineCount();
    ws.Command6->click(); // Close, as the user ends the run
    const long afterClose = residentKiB();

    if (!csv.isEmpty()) {
        QFile out(csv);
        if (out.open(QIODevice::WriteOnly)) {
            out.write("seconds,rss_kib,posts,log_lines\n");
            for (const Sample& s : samples)
                out.write(QStringLiteral("%1,%2,%3,%4\n")
                              .arg(s.seconds, 0, 'f', 1)
                              .arg(s.rssKiB)
                              .arg(s.posts)
                              .arg(s.logLines)
                              .toLatin1());
        }
    }

    long peak = 0;
    for (const Sample& s : samples)
        peak = std::max(peak, s.rssKiB);
    std::printf("posts %d (attempts %d, failures %d) in %.1f s, %.1f posts/s; \"%s\"\n", posts,
                attempts, failures, samples.last().seconds,
                attempts / std::max(0.001, samples.last().seconds), qPrintable(completion));
    std::printf("RSS before the run %ld KiB, peak %ld KiB, at the end of the run %ld KiB, after "
                "Close %ld KiB; %lld samples\n",
                before, peak, samples.last().rssKiB, afterClose, qlonglong(samples.size()));
    for (int tenth = 1; tenth <= 10; ++tenth) {
        const Sample& s = sampleAt(samples, posts * tenth / 10);
        std::printf("  %3d%%: %6d posts %7d log lines  RSS %ld KiB\n", tenth * 10, s.posts,
                    s.logLines, s.rssKiB);
    }
    // The growth while posting: from the middle of the run to its last second (the summary
    // after it maximises the window, whose larger picture takes memory of its own).
    if (duringTheRun > 1) {
        const QList<Sample> posting = samples.first(duringTheRun);
        const Sample& half = sampleAt(posting, posts / 2);
        const Sample& last = posting.last();
        const double grown = double(last.rssKiB - half.rssKiB) * 1024;
        std::printf("growth over the run's second half (%d to %d posts): %.0f KiB, %.1f bytes a "
                    "post (the log is cleared at 1,000 lines)\n",
                    half.posts, last.posts, grown / 1024,
                    grown / std::max(1, last.posts - half.posts));
    }

    // INN holds every article: the post and its three attachments in every group.
    int missing = 0;
    int wrongSubjects = 0;
    for (const QString& group : groups) {
        const QList<QByteArray> stored = inn.articles(group);
        if (stored.size() != 1 + kAttachmentsPerPost) {
            ++missing;
            continue;
        }
        for (int i = 1; i <= kAttachmentsPerPost; ++i)
            wrongSubjects += !subjectOf(stored[i]).endsWith(
                QStringLiteral("[%1/%2]").arg(i + 1).arg(1 + kAttachmentsPerPost).toLatin1());
    }
    std::printf("INN: %lld groups, %d without exactly %d articles, %d attachments with a wrong "
                "subject; log lines %d\n",
                qlonglong(groups.size()), missing, 1 + kAttachmentsPerPost, wrongSubjects,
                logLines);
    inn.stop();
    return missing == 0 && wrongSubjects == 0 && failures == 0 ? 0 : 1;
}
