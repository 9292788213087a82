#include "tform1.h"

#include "common/commandline.h"

#include "common/translations.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    using namespace std::string_literals;
    if (velmora::printedHelp(argc, argv,
                             "usage: web [--help]\n"
                             "\n"
                             "The help and feedback window of the Velmora console (在线帮助与反馈). It\n"
                             "takes no arguments and shows the page named by FeedBack in section [web] of\n"
                             "config.ini, else "s + velmora::builtInFeedbackAddress().toStdString() + ".\n"
                                 "\n"
                                 "config.ini: in "s + velmora::dataFolderOfThisProgram() + "\n"))
        return 0;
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
