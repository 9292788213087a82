#include "userstore.h"

#include "data/dm.h"

namespace velmora {

UserStore::UserStore(Tdm1 &dm) : dm_(dm) {}

UserStore::UserStore() : dm_(dataModule()) {}

std::vector<UserRow> UserStore::list()
{
    std::vector<UserRow> users;
    for (const QStringList &r : dm_.connection().query("SELECT ID, 姓名, 操作权限 FROM 用户设置", {}).rows)
        users.push_back({r.value(0).toLongLong(), r.value(1), {}, r.value(2)});
    return users;
}

QStringList UserStore::names()
{
    QStringList names;
    for (const QStringList &row : dm_.connection().query("SELECT 姓名 FROM 用户设置 ORDER BY ID", {}).rows)
        names << row.value(0);
    return names;
}

std::optional<UserRow> UserStore::find(const QString &name)
{
    const ResultSet r = dm_.connection().query("SELECT ID, 密码, 操作权限 FROM 用户设置 WHERE 姓名 = ?", {name});
    if (r.rows.empty())
        return std::nullopt;
    const QStringList &row = r.rows.front();
    return UserRow{row.value(0).toLongLong(), name, row.value(1), row.value(2)};
}

bool UserStore::nameTaken(const QString &name, long long exceptId)
{
    const ResultSet r =
        dm_.connection().query("SELECT count(*) FROM 用户设置 WHERE 姓名 = ? AND ID <> ?", {name, exceptId});
    return !r.rows.empty() && r.rows.front().value(0).toLongLong() > 0;
}

int UserStore::countWithPower(const QString &power)
{
    const ResultSet r = dm_.connection().query("SELECT count(*) FROM 用户设置 WHERE 操作权限 = ?", {power});
    return r.rows.empty() ? 0 : r.rows.front().value(0).toInt();
}

void UserStore::add(const QString &name, const QString &password, const QString &power)
{
    dm_.connection().exec("INSERT INTO 用户设置 (姓名, 密码, 操作权限) VALUES (?, ?, ?)", {name, password, power});
}

void UserStore::update(long long id, const QString &name, const QString &power)
{
    dm_.connection().exec("UPDATE 用户设置 SET 姓名 = ?, 操作权限 = ? WHERE ID = ?", {name, power, id});
}

void UserStore::update(long long id, const QString &name, const QString &power, const QString &password)
{
    dm_.connection().exec("UPDATE 用户设置 SET 姓名 = ?, 操作权限 = ?, 密码 = ? WHERE ID = ?",
                          {name, power, password, id});
}

void UserStore::setPassword(long long id, const QString &password)
{
    dm_.connection().exec("UPDATE 用户设置 SET 密码 = ? WHERE ID = ?", {password, id});
}

void UserStore::setPassword(const QString &name, const QString &password)
{
    dm_.connection().exec("UPDATE 用户设置 SET 密码 = ? WHERE 姓名 = ?", {password, name});
}

void UserStore::remove(long long id) { dm_.connection().exec("DELETE FROM 用户设置 WHERE ID = ?", {id}); }

} // namespace velmora
