#include "instantbroadcast.h"

#include "data/dm.h"

#include <algorithm>

namespace velmora {

namespace {

bool asciiDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

SourceDevice LoadSourceDevice(const QString &id)
{
    dm1->OpenADO1("SELECT 音源类型, 地址码 FROM 音源设置 WHERE ID = ?", {id});
    SourceDevice device{dm1->ADO1.str(QStringLiteral("音源类型")), dm1->ADO1.str(QStringLiteral("地址码"))};
    dm1->ADO1.close();
    return device;
}

QStringList InstantPlaylist()
{
    QStringList paths;
    Query &q = dm1->ADO1;
    dm1->OpenADO1("SELECT 节目路径 FROM 即时操作广播节目 ORDER BY rowid");
    for (; !q.eof(); q.next())
        paths << q.str(QStringLiteral("节目路径"));
    q.close();
    return paths;
}

void ReplaceInstantPlaylist(const QStringList &paths)
{
    dm1->transaction([&] {
        dm1->ExecADO1("DELETE FROM 即时操作广播节目");
        for (const QString &path : paths)
            dm1->ExecADO1("INSERT INTO 即时操作广播节目 (节目路径) VALUES (?)", {path});
    });
}

void ClearInstantPlaylist() { dm1->ExecADO1("DELETE FROM 即时操作广播节目"); }

QString playTypeCode(const QString &sourceType)
{
    static const QStringList types = {QStringLiteral("麦克风"), QStringLiteral("MP3机"), QStringLiteral("PC声卡"),
                                      QStringLiteral("CD机"), QStringLiteral("收音机")};
    return QString::number(types.indexOf(sourceType) + 1);
}

bool isItemNumber(const QString &text) { return text.size() == 3 && asciiDigits(text); }

bool isDeviceAddress(const QString &text) { return text.isEmpty() || (text.size() == 2 && asciiDigits(text)); }

} // namespace velmora
