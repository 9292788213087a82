#pragma once

#include "data/dm.h"
#include "qtprint.h"

#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

// A program folder with a new DB.MDB and a data module open on it, installed
// as dm1 for its lifetime.
class TestDb {
public:
    explicit TestDb(int port = 1);
    ~TestDb();

    QString folder() const { return dir_.path() + "/"; }
    QString path() const { return folder() + "DB.MDB"; }
    Tdm1 &dm() { return *dm_; }

    // One value of a one-row, one-column query, for assertions.
    QString scalar(Sql sql, Params params = {});
    int count(Sql sql, Params params = {});

    // Fills the database as a full disk would: no page may be added on this
    // connection, and the alarm log's last page has no room left (old rows
    // of 2020-01-01). makeRoom() lifts the limit.
    void fillUp();
    void makeRoom();

private:
    QTemporaryDir dir_;
    std::unique_ptr<Tdm1> dm_;
};

// Turns the closed database at `path` into one made before the logs had their
// time-of-day column 时间 and before the special days and the default alarm
// sound, holding one old row in each log.
void makeLogsOld(const QString &path);

} // namespace velmora::test
