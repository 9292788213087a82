#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrel"));
    QDialog form;
    form.setWindowTitle(QStringLiteral("数据导入与导出"));
    form.show();
    return app.exec();
}
