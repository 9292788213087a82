#include "testdb.h"

#include "common/settings.h"
#include "data/schema.h"

namespace velmora::test {

TestDb::TestDb(int port)
{
    createDatabase(path(), DatabasePassword(), port);
    dm_ = std::make_unique<Tdm1>(folder());
    dm_->DataModuleCreate();
    dm1 = dm_.get();
}

TestDb::~TestDb()
{
    if (dm1 == dm_.get())
        dm1 = nullptr;
}

QString TestDb::scalar(Sql sql, Params params)
{
    const ResultSet r = dm_->connection().query(sql, params);
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

int TestDb::count(Sql sql, Params params) { return scalar(sql, params).toInt(); }

} // namespace velmora::test
