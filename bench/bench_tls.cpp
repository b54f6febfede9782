// Posting speed over TLS against posting in the clear, in the same run, both into a private
// INN on 127.0.0.1: doPosts in the real progress window on the real clock, once on INN's own
// port in the clear and once on a listener of INN's that speaks TLS from the first byte, with
// a certificate signed by a CA made for the run. Small articles and 50 KiB articles; the two
// runs of a round go in alternating order.
//
// Run by hand as root (INN runs as user news):
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tls [small articles] [large articles] [rounds]
#include "common/EventPump.h"

#include "InnServer.h"
#include "PostingBench.h"
#include "TestCertificates.h"

#include <QApplication>

#include <cstdio>

namespace {
void compare(const InnServer& inn, quint16 tlsPort, const QList<QSslCertificate>& authority,
             const char* label, int n, const QByteArray& body, int rounds)
{
    QStringList clearGroups, tlsGroups;
    for (int i = 1; i <= n; ++i) {
        clearGroups << QStringLiteral("rw.bench.c%1").arg(i);
        tlsGroups << QStringLiteral("rw.bench.t%1").arg(i);
    }
    ServerConnection tls;
    tls.port = tlsPort;
    tls.security = ConnectionSecurity::Tls;
    std::printf("== %s articles (%lld bytes of body), %d a round, %d rounds; load average %s\n",
                label, qint64(body.size()), n, rounds, qPrintable(loadAverage()));
    double clearTotal = 0, tlsTotal = 0;
    int clearArticles = 0, tlsArticles = 0;
    QList<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        ProgramRun clear, encrypted;
        auto runClear = [&] { clear = programRun(clearConnection(inn.port()), clearGroups, body); };
        auto runTls = [&] { encrypted = programRun(tls, tlsGroups, body, authority); };
        if (round % 2) {
            runClear();
            runTls();
        } else {
            runTls();
            runClear();
        }
        const int clearStored = clear.attempts - clear.failures;
        const int tlsStored = encrypted.attempts - encrypted.failures;
        const double clearRate = clearStored / clear.seconds;
        const double tlsRate = tlsStored / encrypted.seconds;
        ratios << tlsRate / clearRate;
        std::printf("round %d (%s first): clear %d in %.3f s = %.0f/s; TLS %d in %.3f s = %.0f/s "
                    "(%d and %d failures) -> %.3f\n",
                    round, round % 2 ? "clear" : "TLS", clearStored, clear.seconds, clearRate,
                    tlsStored, encrypted.seconds, tlsRate, clear.failures, encrypted.failures,
                    tlsRate / clearRate);
        clearTotal += clear.seconds;
        clearArticles += clearStored;
        tlsTotal += encrypted.seconds;
        tlsArticles += tlsStored;
    }
    std::printf("%s, all rounds: clear %.0f articles/s, TLS %.0f articles/s -> %.3f (median of "
                "the rounds %.3f); load average %s\n",
                label, clearArticles / clearTotal, tlsArticles / tlsTotal,
                (tlsArticles / tlsTotal) / (clearArticles / clearTotal), median(ratios),
                qPrintable(loadAverage()));
}
} // namespace

int main(int argc, char** argv)
{
    selectEventDispatcher(); // as the program does
    QApplication app(argc, argv);
    const int small = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int large = argc > 2 ? QByteArray(argv[2]).toInt() : 400;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 4;

    TestCertificates certs;
    if (!certs.make()) {
        std::fprintf(stderr, "no certificates: %s\n", qPrintable(certs.error()));
        return 1;
    }
    QStringList groups;
    for (int i = 1; i <= std::max(small, large); ++i)
        groups << QStringLiteral("rw.bench.c%1").arg(i) << QStringLiteral("rw.bench.t%1").arg(i);
    InnServer inn;
    const auto files = certs.files(TestCertificates::Kind::Trusted);
    if (!inn.start(InnServer::Mode::Open, groups) || !inn.serveCertificate(files.cert, files.key)) {
        std::fprintf(stderr, "INN did not start: %s\n", qPrintable(inn.error()));
        return 1;
    }
    const quint16 tlsPort = inn.listenTls();
    if (!tlsPort) {
        std::fprintf(stderr, "no TLS listener: %s\n", qPrintable(inn.error()));
        return 1;
    }
    compare(inn, tlsPort, certs.authority(), "small", small, kSmallBody, rounds);
    compare(inn, tlsPort, certs.authority(), "50 KiB", large, largeBody(), rounds);
    inn.stop();
    return 0;
}
