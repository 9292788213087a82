#include "settingsstore.h"

#include "data/dm.h"
#include "data/ids.h"

namespace velmora {

namespace {

const QString kSoundCard = QStringLiteral("PC声卡");
const QString kMicrophone = QStringLiteral("麦克风");

} // namespace

QStringList alarmModeItems() { return {"N±0", "N±1", "N±2", "N±3", "N±4", "N±5", "全部"}; }

QStringList sourceTypes() { return {"CD机", "MP3机", kSoundCard, "收音机", kMicrophone}; }

QStringList sourceAddresses()
{
    QStringList codes;
    for (int n = 1; n <= 16; ++n)
        codes << Id2(n);
    return codes;
}

bool typeTakesAddress(const QString &type) { return type != kSoundCard; }

bool typeNeedsAddress(const QString &type) { return type != kSoundCard && type != kMicrophone; }

QString shutdownText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString storedCommPort()
{
    dm1->OpenADO1("SELECT 串口 FROM 运行设置串口");
    const QString port = dm1->ADO1.str(QStringLiteral("串口"));
    dm1->ADO1.close();
    return port;
}

QString storedAlarmMode()
{
    dm1->OpenADO1("SELECT 报警模式 FROM 运行设置报警模式");
    const QString mode = dm1->ADO1.str(QStringLiteral("报警模式"));
    dm1->ADO1.close();
    return mode;
}

// An update alone would store nothing into a table that lost its row.
void storeCommPort(int port)
{
    dm1->transaction([&] {
        dm1->ExecADO1("DELETE FROM 运行设置串口");
        dm1->ExecADO1("INSERT INTO 运行设置串口 (串口) VALUES (?)", {QString::number(port)});
    });
}

void storeAlarmMode(int mode)
{
    dm1->transaction([&] {
        dm1->ExecADO1("DELETE FROM 运行设置报警模式");
        dm1->ExecADO1("INSERT INTO 运行设置报警模式 (报警模式) VALUES (?)", {QString::number(mode)});
    });
}

std::vector<SourceRow> sourceRows()
{
    std::vector<SourceRow> rows;
    Query &q = dm1->ADO1;
    q.open("SELECT ID, 音源类型, 地址码, 音源名称 FROM 音源设置 ORDER BY rowid", {});
    for (; !q.eof(); q.next())
        rows.push_back({q.str("ID"), q.str("音源类型"), q.str("地址码"), q.str("音源名称")});
    q.close();
    return rows;
}

void storeSourceDevice(const QString &id, const QString &type, const QString &address)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = ?, 地址码 = ? WHERE ID = ?", {type, address, id});
}

std::optional<QString> storedShutdownTime()
{
    dm1->OpenADO1("SELECT 关机时间 FROM 运行设置定时关机");
    std::optional<QString> time;
    if (!dm1->ADO1.isEmpty())
        time = dm1->ADO1.str(QStringLiteral("关机时间"));
    dm1->ADO1.close();
    return time;
}

void storeShutdownTime(const std::optional<QString> &time)
{
    dm1->transaction([&] {
        dm1->ExecADO1("DELETE FROM 运行设置定时关机");
        if (time)
            dm1->ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES (?)", {*time});
    });
}

std::vector<AlarmMusicRow> alarmMusicRows()
{
    std::vector<AlarmMusicRow> rows;
    Query &q = dm1->ADO1;
    q.open("SELECT ID, 报警名称, 音乐 FROM 报警设置 ORDER BY rowid", {});
    for (; !q.eof(); q.next())
        rows.push_back({q.str("ID"), q.str("报警名称"), q.str("音乐")});
    q.close();
    return rows;
}

void storeAlarmMusic(const QString &id, const QString &music)
{
    dm1->ExecADO1("UPDATE 报警设置 SET 音乐 = ? WHERE ID = ?", {music, id});
}

} // namespace velmora
