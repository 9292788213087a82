#include "runsettingsstore.h"

#include "dm.h"

namespace velmora {

namespace {
QString first(const ResultSet &r) { return r.rows.empty() ? QString() : r.rows.front().value(0); }
} // namespace

RunSettingsStore::RunSettingsStore(Tdm1 &dm) : dm_(dm) {}

RunSettingsStore::RunSettingsStore() : dm_(dataModule()) {}

QString RunSettingsStore::commPort() { return first(dm_.connection().query("SELECT 串口 FROM 运行设置串口", {})); }

long long RunSettingsStore::commPortNumber()
{
    const QString stored = commPort().trimmed();
    if (stored.isEmpty())
        return 0;
    bool ok = false;
    const long long number = stored.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(stored));
    return number;
}

QString RunSettingsStore::alarmMode()
{
    return first(dm_.connection().query("SELECT 报警模式 FROM 运行设置报警模式", {}));
}

// An update alone would store nothing into a table that lost its row.
void RunSettingsStore::setCommPort(int port)
{
    dm_.transaction([&] {
        dm_.connection().exec("DELETE FROM 运行设置串口", {});
        dm_.connection().exec("INSERT INTO 运行设置串口 (串口) VALUES (?)", {QString::number(port)});
    });
}

void RunSettingsStore::setAlarmMode(int mode)
{
    dm_.transaction([&] {
        dm_.connection().exec("DELETE FROM 运行设置报警模式", {});
        dm_.connection().exec("INSERT INTO 运行设置报警模式 (报警模式) VALUES (?)", {QString::number(mode)});
    });
}

std::optional<QString> RunSettingsStore::shutdownTime()
{
    const ResultSet r = dm_.connection().query("SELECT 关机时间 FROM 运行设置定时关机", {});
    if (r.rows.empty())
        return std::nullopt;
    return r.rows.front().value(0);
}

void RunSettingsStore::setShutdownTime(const std::optional<QString> &time)
{
    dm_.transaction([&] {
        dm_.connection().exec("DELETE FROM 运行设置定时关机", {});
        if (time)
            dm_.connection().exec("INSERT INTO 运行设置定时关机 (关机时间) VALUES (?)", {*time});
    });
}

QString RunSettingsStore::defaultAlarmMusic()
{
    return first(dm_.connection().query("SELECT 音乐 FROM 运行设置默认报警音乐", {}));
}

void RunSettingsStore::setDefaultAlarmMusic(const QString &path)
{
    dm_.transaction([&] {
        dm_.connection().exec("DELETE FROM 运行设置默认报警音乐", {});
        dm_.connection().exec("INSERT INTO 运行设置默认报警音乐 (音乐) VALUES (?)", {path});
    });
}

} // namespace velmora
