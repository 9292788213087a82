#include "tform1.h"

#include "common/translations.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    velmora::prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTranslator qtTexts;
    velmora::loadQtTranslations(qtTexts);
    QApplication::setApplicationName(QStringLiteral("web"));
    QApplication::setApplicationDisplayName(QStringLiteral("在线帮助与反馈"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/web/web.xpm")));

    velmora::TForm1 form;
    form.show();
    return app.exec();
}
