#include "common/qtdialogs.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application title; also the caption of the default error box.
    QApplication::setApplicationName(QStringLiteral("数据导入导出"));
    velmora::useQtDialogs();
    velmora::TForm1 form;
    QApplication::setWindowIcon(form.windowIcon());
    form.show();
    return app.exec();
}
