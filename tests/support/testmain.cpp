// Test main: a QApplication on the offscreen platform unless told otherwise,
// so tests run headless (also while ctest discovers them at build time).
#include "common/qtdialogs.h"
#include "schedule/shutdown.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));
    // As in the programs; tests script them with ScriptedDialogs.
    velmora::useQtDialogs();
    // No test turns the machine off; tests of the shutdown install their own.
    velmora::RecordingShutdown noShutdown;
    velmora::setShutdown(&noShutdown);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
