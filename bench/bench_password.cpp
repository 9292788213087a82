// Time of one password verification at the iteration count new hashes use.
#include "users/password.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace velmora;
    const QString typed = QStringLiteral("正确的密码 correct horse");
    const QString stored = HashPassword(typed);

    constexpr int kRuns = 5;
    qint64 best = -1;
    qint64 total = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!VerifyPassword(typed, stored)) {
            std::fprintf(stderr, "verification failed\n");
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        total += ns;
        if (best < 0 || ns < best)
            best = ns;
    }
    std::printf("PBKDF2-HMAC-SHA-256, %d iterations: VerifyPassword best %.1f ms, mean %.1f ms over %d runs\n",
                kPasswordIterations, best / 1e6, total / 1e6 / kRuns, kRuns);

    QElapsedTimer timer;
    timer.start();
    const QString absurd = QStringLiteral("pbkdf2-sha256$4000000000$") + stored.section(u'$', 2);
    const bool matched = VerifyPassword(typed, absurd);
    std::printf("refusing a stored count of 4000000000: %.3f ms (%s)\n", timer.nsecsElapsed() / 1e6,
                matched ? "matched!" : "refused");
    return matched ? 1 : 0;
}
