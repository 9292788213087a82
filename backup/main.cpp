#include "common/qtdialogs.h"
#include "backup.h"
#include "form1.h"

#include "common/translations.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTranslator qtTexts;
    velmora::loadQtTranslations(qtTexts);
    // The application title; also the caption of the default error box.
    QApplication::setApplicationName(QStringLiteral("数据导入导出"));
    velmora::useQtDialogs();
    // What an Ostrel killed during a copy left beside the database.
    velmora::removeStaleCopies(velmora::databasePath());
    velmora::TForm1 form;
    QApplication::setWindowIcon(form.windowIcon());
    form.show();
    return app.exec();
}
