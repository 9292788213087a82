#include "instantplayliststore.h"

#include "data/dm.h"

namespace velmora {

InstantPlaylistStore::InstantPlaylistStore(Tdm1 &dm) : dm_(dm) {}

InstantPlaylistStore::InstantPlaylistStore() : dm_(dataModule()) {}

QStringList InstantPlaylistStore::paths()
{
    QStringList paths;
    for (const QStringList &row : dm_.connection().query("SELECT 节目路径 FROM 即时操作广播节目 ORDER BY rowid", {}).rows)
        paths << row.value(0);
    return paths;
}

void InstantPlaylistStore::replace(const QStringList &paths)
{
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        db.exec("DELETE FROM 即时操作广播节目", {});
        for (const QString &path : paths)
            db.exec("INSERT INTO 即时操作广播节目 (节目路径) VALUES (?)", {path});
    });
}

void InstantPlaylistStore::clear() { dm_.connection().exec("DELETE FROM 即时操作广播节目", {}); }

} // namespace velmora
