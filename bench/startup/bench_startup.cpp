// Start-up of the console beside a bare Qt window: from starting the program
// to the first paint of its main window, median over several runs of each,
// taken in turn on the same machine and platform plugin (QT_QPA_PLATFORM as
// set, offscreen when unset; run under xvfb-run with QT_QPA_PLATFORM=xcb for
// X11). Both programs get the same preloaded hook, which notes the first
// paint and the shared objects mapped by then and ends the process. Also the
// time libmpv takes to load in a fresh process: what the console does on a
// helper thread after its first paint, and what an alarm coming before that
// waits for. The CPU time each program used up to its first paint is printed
// too: unlike the wall time it hardly depends on what else the machine runs.
// Run by hand from the build's bin folder; prints its figures.
//
// bench-startup [runs] [another console program to compare, e.g. an older build]
// (runs default to 11)
#include "control/mpvmedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    double ms = -1;
    double cpuMs = -1;
    int objects = 0;
};

// Starts `program` with the hook preloaded; the time to its first paint.
Run firstPaint(const QString &program, const QString &hook, const QProcessEnvironment &base)
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("LD_PRELOAD"), hook);
    // An instrumented build refuses a preloaded library before its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = monotonicNs();
    child.start(program, {});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 4 || words[0] != "firstpaint")
        return {};
    return {double(words[1].toLongLong() - started) / 1e6, double(words[2].toLongLong()) / 1e6, words[3].toInt()};
}

struct Figures {
    double median = -1, min = -1, max = -1;
    double cpuMedian = -1;
    int objects = 0;
    int failed = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures figures(const std::vector<Run> &runs)
{
    Figures f;
    std::vector<double> ms, cpu;
    for (const Run &r : runs) {
        if (r.ms < 0) {
            ++f.failed;
            continue;
        }
        ms.push_back(r.ms);
        cpu.push_back(r.cpuMs);
        f.objects = r.objects;
    }
    if (ms.empty())
        return f;
    f.median = median(ms);
    f.cpuMedian = median(cpu);
    f.min = *std::min_element(ms.begin(), ms.end());
    f.max = *std::max_element(ms.begin(), ms.end());
    return f;
}

// In a fresh process: loads libmpv and starts a player on it, as the
// console's engine does; prints the milliseconds it took.
int loadEngine()
{
    std::setlocale(LC_NUMERIC, "C");
    QElapsedTimer t;
    t.start();
    velmora::MpvEngine engine;
    const bool loaded = engine.engine() != nullptr;
    std::printf("%.1f\n", double(t.nsecsElapsed()) / 1e6);
    return loaded ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--load-engine")
        return loadEngine();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QString other = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();

    const QString bin = QCoreApplication::applicationDirPath() + u'/';
    const QString hook = bin + QStringLiteral("libvelmora-firstpaint.so");
    const QString bare = bin + QStringLiteral("bench-bare-window");
    for (const QString &needed : {hook, bare, bin + "velmora", bin + "velmora-mkdb"}) {
        if (!QFile::exists(needed)) {
            std::fprintf(stderr, "missing %s: build it first\n", qPrintable(needed));
            return 1;
        }
    }

    // Each console in a folder of its own with a new database.
    QTemporaryDir folder, otherFolder;
    const auto prepare = [&](const QString &program, const QTemporaryDir &dir) {
        const QString copy = dir.filePath(QStringLiteral("velmora"));
        if (!QFile::copy(program, copy)
            || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            || QProcess::execute(bin + "velmora-mkdb", {dir.path()}) != 0) {
            std::fprintf(stderr, "cannot prepare a folder for %s\n", qPrintable(program));
            return QString();
        }
        return copy;
    };
    const QString console = prepare(bin + "velmora", folder);
    const QString otherConsole = other.isEmpty() ? QString() : prepare(other, otherFolder);
    if (console.isEmpty() || (!other.isEmpty() && otherConsole.isEmpty()))
        return 1;
    // COM1 on a pseudo-terminal nobody answers, as a host that is off.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_COM1"), QString::fromLocal8Bit(ptsname(master)));
    if (!env.contains(QStringLiteral("VELMORA_AUDIO_OUTPUT")))
        env.insert(QStringLiteral("VELMORA_AUDIO_OUTPUT"), QStringLiteral("null"));

    // In turn, so that both see the same load on the machine; one of each
    // first to warm the page cache.
    firstPaint(bare, hook, env);
    firstPaint(console, hook, env);
    if (!otherConsole.isEmpty())
        firstPaint(otherConsole, hook, env);
    std::vector<Run> bareRuns, consoleRuns, otherRuns;
    std::vector<double> engineMs;
    for (int i = 0; i < runs; ++i) {
        bareRuns.push_back(firstPaint(bare, hook, env));
        consoleRuns.push_back(firstPaint(console, hook, env));
        if (!otherConsole.isEmpty())
            otherRuns.push_back(firstPaint(otherConsole, hook, env));
        // Drains what the console sent.
        char buffer[4096];
        fcntl(master, F_SETFL, O_NONBLOCK);
        while (read(master, buffer, sizeof buffer) > 0) {
        }
        QProcess engine;
        engine.setProcessEnvironment(env);
        engine.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-engine")});
        if (engine.waitForFinished(60000) && engine.exitCode() == 0)
            engineMs.push_back(engine.readAllStandardOutput().trimmed().toDouble());
    }
    close(master);

    const Figures b = figures(bareRuns);
    const Figures c = figures(consoleRuns);
    std::printf("start to the main window's first paint, %d runs each, QT_QPA_PLATFORM=%s\n", runs,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    const auto line = [](const char *what, const Figures &f) {
        std::printf("  %-28s median %7.1f ms  min %7.1f  max %7.1f  CPU %6.1f ms  %3d shared objects mapped", what,
                    f.median, f.min, f.max, f.cpuMedian, f.objects);
        if (f.failed)
            std::printf("  (%d runs failed)", f.failed);
        std::printf("\n");
    };
    line("bare Qt window", b);
    line("console (velmora)", c);
    if (!otherConsole.isEmpty())
        line(qPrintable(QFileInfo(other).absoluteFilePath().right(28)), figures(otherRuns));
    if (b.median > 0 && c.median > 0)
        std::printf("  console / bare window: %.2f wall, %.2f CPU (goal: at most 2)\n", c.median / b.median,
                    c.cpuMedian / b.cpuMedian);
    if (!engineMs.empty()) {
        std::sort(engineMs.begin(), engineMs.end());
        std::printf("libmpv loaded and started in a fresh process (on the console's helper thread after its "
                    "first paint): median %.1f ms, min %.1f, max %.1f\n",
                    engineMs[engineMs.size() / 2], engineMs.front(), engineMs.back());
    }
    return b.failed || c.failed ? 1 : 0;
}
