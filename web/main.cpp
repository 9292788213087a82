#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("web"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("在线帮助与反馈"));
    form.resize(750, 480);
    form.show();
    return app.exec();
}
