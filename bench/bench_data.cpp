// Opens a new database and times point reads and single-row updates of the
// zone table, in one transaction and in autocommit.
#include "common/settings.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    Tdm1 dm(dir.path());
    QElapsedTimer t;

    t.start();
    dm.DataModuleCreate();
    std::printf("open database:                      %8.2f ms\n", t.nsecsElapsed() / 1e6);

    t.restart();
    for (int i = 0; i < 1000; ++i) {
        dm.OpenADO1("SELECT 分区名称, 状态 FROM 分区设置 WHERE ID = ?", {Id3(i % 128 + 1)});
        if (dm.ADO1.str("分区名称").isEmpty())
            return 1;
    }
    const double reads = t.nsecsElapsed() / 1e6;
    std::printf("1000 point reads of zones:          %8.2f ms (%.1f us each)\n", reads, reads);

    auto updates = [&](const QString &state) {
        for (int i = 0; i < 256; ++i)
            dm.ExecADO1("UPDATE 分区设置 SET 状态 = ? WHERE ID = ?", {state, Id3(i % 128 + 1)});
    };
    t.restart();
    dm.transaction([&] { updates("1"); });
    std::printf("256 zone updates, one transaction:  %8.2f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    updates("0");
    std::printf("256 zone updates, autocommit:       %8.2f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
