// bench-restart [N]: the time the line is unread when the console dies under
// the watcher (velmora --keep-running): from SIGKILL of the console to the
// new console having the line open (its first byte, the "T" of start-up, on
// the pseudo-terminal). The real console beside this program (offscreen,
// null audio) on a new database in a folder of its own; N kills (default 10).
#include "common/keeprunning.h"
#include "common/settings.h"
#include "data/schema.h"
#include "support/consoleprocess.h"
#include "support/ptyline.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::test;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString console = placeProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora"), dir.path());
    createDatabase(dir.filePath(QStringLiteral("DB.MDB")), DatabasePassword(), 1);
    PtyLine line;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_COM1"), line.slavePath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_AUDIO_OUTPUT"), QStringLiteral("null"));
    std::vector<double> ms;
    // A watcher for each kill: each is a first crash, which the watcher
    // answers at once (later ones in a row back off on purpose).
    for (int i = 0; i < kills; ++i) {
        QProcess watcher;
        watcher.setProcessEnvironment(env);
        watcher.setProcessChannelMode(QProcess::ForwardedChannels);
        watcher.start(console, {QStringLiteral("--keep-running")});
        if (!watcher.waitForStarted(5000) || !line.read(60000, 1).startsWith('T')) {
            std::fprintf(stderr, "the console did not start\n");
            return 1;
        }
        const pid_t watcherPid = static_cast<pid_t>(watcher.processId());
        const pid_t first = waitForChild(watcherPid, 0, 5000);
        line.read(1500); // start-up settles
        ::kill(first, SIGKILL);
        const auto killed = std::chrono::steady_clock::now();
        const bool back = line.read(60000, 1).startsWith('T');
        const auto at = std::chrono::steady_clock::now();
        if (back) {
            ms.push_back(std::chrono::duration<double, std::milli>(at - killed).count());
            std::printf("kill %d: line open again after %.0f ms\n", i + 1, ms.back());
        } else {
            std::fprintf(stderr, "kill %d: no console came back\n", i + 1);
        }
        line.read(1500);
        ::kill(watcherPid, SIGTERM);
        watcher.waitForFinished(15000);
    }
    if (ms.empty())
        return 1;
    std::sort(ms.begin(), ms.end());
    std::printf("SIGKILL to the new console's first byte on the line, %zu kills: median %.0f ms, min %.0f ms, max %.0f ms\n",
                ms.size(), ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
