// velmora-mkdb [--port N] FOLDER: makes a new DB.MDB in FOLDER, keyed with the
// database password setting, holding every table and the delivered rows.
#include "common/programfolder.h"
#include "common/settings.h"
#include "data/schema.h"
#include "data/sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int port = 1;
    if (args.size() >= 2 && args[0] == QLatin1String("--port")) {
        bool ok = false;
        port = args[1].toInt(&ok);
        if (!ok || port < 1 || port > 4) {
            std::fprintf(stderr, "velmora-mkdb: the port is a number from 1 to 4\n");
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: velmora-mkdb [--port N] FOLDER\n");
        return 2;
    }
    const QString folder = args[0];
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "velmora-mkdb: no folder %s\n", qPrintable(folder));
        return 1;
    }
    const QString existing = velmora::findFileNoCase(folder, QStringLiteral("DB.MDB"));
    const QString path = QFileInfo::exists(existing) ? existing : QDir(folder).filePath(QStringLiteral("DB.MDB"));
    try {
        velmora::createDatabase(path, velmora::DatabasePassword(), port);
    } catch (const velmora::DbError &e) {
        std::fprintf(stderr, "velmora-mkdb: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
