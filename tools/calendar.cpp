// velmora-calendar FOLDER list|add|remove …: the special days of a site's
// database from the command line, for installers who set up many sites.
#include "calendartool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString out, err;
    int status = 0;
    {
        QTextStream outStream(&out), errStream(&err);
        status = velmora::runCalendarTool(QCoreApplication::arguments().mid(1), outStream, errStream);
    }
    std::fprintf(stdout, "%s", out.toUtf8().constData());
    std::fprintf(stderr, "%s", err.toUtf8().constData());
    return status;
}
