// Test main of the core's tests: a QCoreApplication, no widgets.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <clocale>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
