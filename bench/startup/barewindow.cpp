// A bare Qt window, the yardstick of bench-startup: an application and one
// empty main window shown maximised, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    return app.exec();
}
