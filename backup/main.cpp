#include "common/qtdialogs.h"
#include "backup.h"
#include "form1.h"

#include "common/commandline.h"
#include "common/translations.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    using namespace std::string_literals;
    if (velmora::printedHelp(argc, argv,
                             "usage: ostrel [--help]\n"
                             "\n"
                             "Backs up the database DB.MDB of the Velmora console to a file you choose,\n"
                             "or restores it from one (数据导入与导出). It takes no arguments. Close the\n"
                             "console first: while it has the database open, Ostrel refuses.\n"
                             "\n"
                             "Database: DB.MDB in "s + velmora::dataFolderOfThisProgram() + "\n"
                                 "\n"
                                 "Environment:\n"
                                 "  VELMORA_DB_PASSWORD  key of the database (default: the delivered key)\n"))
        return 0;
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
