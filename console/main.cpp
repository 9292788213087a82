#include "common/commandline.h"
#include "common/heap.h"
#include "common/qtdialogs.h"
#include "common/translations.h"
#include "control/mpvmedia.h"
#include "schedule/startup.h"

#include <QApplication>
#include <QTranslator>

#include <clocale>

namespace {

std::string helpText()
{
    using namespace std::string_literals;
    return "usage: velmora [--help]\n"
           "\n"
           "The operator console of the public-address and fire-alarm broadcast system\n"
           "(公共消防广播系统). It takes no arguments: it opens the database DB.MDB in its\n"
           "data folder and the serial port stored in the basic settings (基本设置).\n"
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
    return runConsole(mediaEngine);
}
