#include "common/commandline.h"
#include "common/desktopwake.h"
#include "common/heap.h"
#include "common/keeprunning.h"
#include "common/qtdialogs.h"
#include "common/translations.h"
#include "control/mpvmedia.h"
#include "schedule/startup.h"

#include <QApplication>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string helpText()
{
    using namespace std::string_literals;
    return "usage: velmora [--keep-running] [--help]\n"
           "\n"
           "The operator console of the public-address and fire-alarm broadcast system\n"
           "(公共消防广播系统). It opens the database DB.MDB in its data folder and the\n"
           "serial port stored in the basic settings (基本设置).\n"
           "\n"
           "Data folder: "s + velmora::dataFolderOfThisProgram() + "\n"
           "  (the installed programs keep their data in a folder of the group velmora;\n"
           "  any other build beside the program). It holds DB.MDB, config.ini (sections\n"
           "  About, web and SerialPorts), icon.ico and logo.jpg.\n"
           "\n"
           "COM1 ... COM4 lead to the device named by VELMORA_COM1 ... VELMORA_COM4, else by\n"
           "COM1 ... COM4 in section [SerialPorts] of config.ini (a USB adapter best by its\n"
           "/dev/serial/by-id/ name), else /dev/ttyS0 ... /dev/ttyS3.\n"
           "\n"
           "Options:\n"
           "  --keep-running  run the console under a small watcher that starts a new\n"
           "                  console when it ends by accident (a signal, an abort, an\n"
           "                  error exit), logs why in the operation log and in\n"
           "  "s + velmora::dataFolderOfThisProgram() + velmora::kWatcherLogName + "\n"
           "                  (the last lines of the console's error output with it;\n"
           "                  the previous file as watcher.log.1), and ends when the\n"
           "                  operator exits the console or the session ends.\n"
           "\n"
           "Environment:\n"
           "  VELMORA_DB_PASSWORD          key of the database (default: the delivered key)\n"
           "  VELMORA_COM1 ... VELMORA_COM4  device of each COM number\n"
           "  VELMORA_AUDIO_OUTPUT=null    play music to no audio device\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (velmora::printedHelp(argc, argv, helpText()))
        return 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep-running") == 0) {
            // The watcher stays small: no Qt, no database, no display.
            const char *played = std::getenv(velmora::kWatchedProgramVariable);
            const std::string program = played && *played ? played : "/proc/self/exe";
            char self[4096];
            const ssize_t n = played && *played ? -1 : ::readlink("/proc/self/exe", self, sizeof self - 1);
            std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : program;
            // An upgrade replaced the program file: the new one is started.
            const std::string replaced = " (deleted)";
            if (path.size() > replaced.size() && path.ends_with(replaced))
                path.resize(path.size() - replaced.size());
            return velmora::keepConsoleRunning(path, velmora::dataFolderOfThisProgram());
        }
    }
    velmora::returnLargeBlocksToSystem();
    QApplication app(argc, argv);
    // The media engine reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Qt's own buttons and dialogs in Chinese, like the rest of the console.
    QTranslator qtTexts;
    velmora::loadQtTranslations(qtTexts);

    using namespace velmora;
    useQtDialogs();
    // libmpv, loaded once the main window has painted itself (or at once by
    // an alarm or a slot that comes first).
    MpvEngine mediaEngine;
    // An alarm wakes a blanked screen.
    const auto wake = makeConsoleScreenWake();
    setScreenWake(wake.get());
    const int rc = runConsole(mediaEngine);
    setScreenWake(nullptr);
    return rc;
}
