#include "alarmstore.h"

#include "common/programfolder.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/runsettingsstore.h"
#include "data/zonestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

AlarmStore::AlarmStore() : dm_(dataModule()) {}

namespace {

// Beside DB.MDB, so that it goes where the database goes.
const QString pendingName = QStringLiteral("alarm-log-pending.txt");
// Far more than any site's alarms while its database cannot be written.
constexpr qint64 pendingLimit = 16 * 1024 * 1024;
constexpr int pendingFields = 5;

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// One line of the pending file: a mark of its own, the input, the mode, the
// date and the time, each percent-encoded (no tab or line break inside).
QByteArray pendingLine(const QString &id, const QString &mode, const QDateTime &at)
{
    const QStringList fields = {QUuid::createUuid().toString(QUuid::WithoutBraces), id, mode,
                                at.date().toString(QStringLiteral("yyyy-MM-dd")),
                                at.time().toString(QStringLiteral("HH:mm:ss"))};
    QByteArray line;
    for (const QString &field : fields) {
        if (!line.isEmpty())
            line += '\t';
        line += QUrl::toPercentEncoding(field);
    }
    return line + '\n';
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Appends `line` to the file at `path`, made 0660 when new, never through a
// link or into anything but a regular file; on the disk when it returns
// empty, else the system's words.
QString appendPending(const QString &path, const QByteArray &line)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0660);
    if (fd < 0)
        return systemText(errno);
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0)
        why = systemText(errno);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("not a regular file");
    else if (st.st_size == 0 && (st.st_mode & 07777) != 0660 && ::fchmod(fd, 0660) != 0)
        why = systemText(errno);
    else if (!writeAll(fd, line) || ::fsync(fd) != 0)
        why = systemText(errno);
    ::close(fd);
    if (!why.isEmpty())
        return why;
    // The file's name too, when it was new.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

struct PendingRows {
    bool present = false;
    std::vector<QStringList> rows;
};

// The rows of the pending file; none when there is no file. A line that
// was cut off (the power failed while it was written) is left out. Throws DbError when the file cannot be read or is no regular file.
PendingRows readPending(const QString &path)
{
    PendingRows pending;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return pending;
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(path, systemText(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > pendingLimit) {
        ::close(fd);
        throw DbError(QStringLiteral("'%1' is not a regular file of alarm log rows.").arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DbError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    }
    QList<QByteArray> lines = file.read(pendingLimit).split('\n');
    // Only whole lines: what follows the last line break was cut off.
    lines.removeLast();
    pending.present = true;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != pendingFields || fields.front().isEmpty())
            continue;
        QStringList row;
        for (const QByteArray &field : fields)
            row << QString::fromUtf8(QByteArray::fromPercentEncoding(field));
        pending.rows.push_back(row);
    }
    return pending;
}

} // namespace

void AlarmStore::recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at)
{
    const LogResult logged = logAlarm(id, mode, at);
    markRange(range);
    if (logged.logged == Logged::Lost)
        throw DbError(logged.why);
}

AlarmStore::LogResult AlarmStore::logAlarm(const QString &id, const QString &mode, const QDateTime &at)
{
    LogResult result;
    // Rows that waited come in first, so the log keeps the alarms' order.
    if (hasPendingAlarms()) {
        try {
            result.movedIn = movePendingAlarms();
        } catch (const std::exception &e) {
            qWarning().noquote() << "Pending alarm log rows not moved in:" << e.what();
        }
    }
    try {
        dm_.transaction([&] {
            addAlarmLogRow(id, mode, at.date().toString(QStringLiteral("yyyy-MM-dd")),
                           at.time().toString(QStringLiteral("HH:mm:ss")));
        });
    } catch (const std::exception &e) {
        result.why = QString::fromUtf8(e.what());
        const QString file = pendingFile();
        const QString fileWhy = appendPending(file, pendingLine(id, mode, at));
        if (fileWhy.isEmpty()) {
            result.logged = Logged::Pending;
        } else {
            result.logged = Logged::Lost;
            result.why += QStringLiteral("; %1: %2").arg(file, fileWhy);
        }
    }
    return result;
}

void AlarmStore::markRange(const QList<int> &range)
{
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        QStringList inputs;
        for (int input : range)
            inputs << Id3(input);
        // One statement for the whole range: the alarm waits for this write.
        db.exec("UPDATE 报警设置 SET 状态 = '1' WHERE instr(?, ',' || ID || ',') > 0", {IdSet(inputs)});
        QStringList marked;
        for (const QStringList &row : db.query("SELECT ID FROM 报警设置 WHERE 状态 = '1'", {}).rows)
            marked << row.value(0);
        ZoneStore(dm_).markSavedCalled(marked);
        db.exec("UPDATE 报警设置 SET 状态 = '0'", {});
    });
}

QString AlarmStore::pendingFile() const
{
    // Beside the file the connection has open; the data folder when there
    // is none.
    QString folder = DataFolder();
    try {
        const ResultSet files = dm_.connection().query("PRAGMA database_list", {});
        for (const QStringList &row : files.rows)
            if (row.value(1) == QStringLiteral("main") && !row.value(2).isEmpty())
                folder = QFileInfo(row.value(2)).absolutePath();
    } catch (const std::exception &e) {
        qWarning().noquote() << "No database file for the pending alarm log rows:" << e.what();
    }
    return QDir(folder).filePath(pendingName);
}

bool AlarmStore::hasPendingAlarms() const
{
    struct stat st {};
    return ::lstat(QFile::encodeName(pendingFile()).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

int AlarmStore::movePendingAlarms()
{
    const QString file = pendingFile();
    const PendingRows pending = readPending(file);
    if (!pending.present)
        return 0;
    int moved = 0;
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        for (const QStringList &row : pending.rows) {
            if (!db.query("SELECT 1 FROM 报警记录补记 WHERE 标识 = ?", {row[0]}).rows.empty())
                continue;
            addAlarmLogRow(row[1], row[2], row[3], row[4]);
            db.exec("INSERT INTO 报警记录补记 (标识) VALUES (?)", {row[0]});
            ++moved;
        }
    });
    // Committed: a file left behind now (power lost) would only be skipped.
    if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT)
        qWarning().noquote() << "Cannot remove" << file << ":" << systemText(errno);
    return moved;
}

void AlarmStore::addAlarmLogRow(const QString &id, const QString &mode, const QString &date, const QString &time)
{
    dm_.connection().exec("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, ?, ?, ?)",
                          {id, mode, date, time});
}

qint64 AlarmStore::logNoiseBurst(const QString &text, const QString &mode, const QDateTime &at)
{
    addAlarmLogRow(text, mode, at.date().toString(QStringLiteral("yyyy-MM-dd")),
                   at.time().toString(QStringLiteral("HH:mm:ss")));
    return dm_.connection().lastInsertId();
}

void AlarmStore::updateNoiseBurst(qint64 row, const QString &text)
{
    dm_.connection().exec("UPDATE 报警记录 SET 报警ID = ? WHERE ID = ?", {text, QString::number(row)});
}

QString AlarmStore::alarmMusic(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT 音乐 FROM 报警设置 WHERE ID = ?", {id});
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

QString AlarmStore::defaultAlarmMusic() { return RunSettingsStore(dm_).defaultAlarmMusic(); }

QString AlarmStore::zoneAlias(const QString &id) { return ZoneStore(dm_).alias(id); }

std::vector<AlarmInputRow> AlarmStore::inputs()
{
    std::vector<AlarmInputRow> rows;
    for (const QStringList &r : dm_.connection().query("SELECT ID, 报警名称, 音乐 FROM 报警设置 ORDER BY rowid", {}).rows)
        rows.push_back({r.value(0), r.value(1), r.value(2)});
    return rows;
}

void AlarmStore::setMusic(const QString &id, const QString &music)
{
    dm_.connection().exec("UPDATE 报警设置 SET 音乐 = ? WHERE ID = ?", {music, id});
}

std::vector<AliasRow> AlarmStore::aliases()
{
    return aliasRows(dm_.connection().query("SELECT ID, 报警名称 FROM 报警设置 ORDER BY ID", {}).rows);
}

void AlarmStore::setAlias(const QString &id, const QString &alias)
{
    dm_.connection().exec("UPDATE 报警设置 SET 报警名称 = ? WHERE ID = ?", {alias, id});
}

// The log lists take whole results at once, straight from the connection: a
// year of rows is read once instead of being copied through a query object.

ResultSet AlarmStore::log()
{
    return dm_.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                  "ORDER BY 报警时间 DESC, ID DESC",
                                  {});
}

ResultSet AlarmStore::log(const QString &from, const QString &to)
{
    return dm_.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                  "WHERE 报警时间 BETWEEN ? AND ? ORDER BY 报警时间 DESC, ID DESC",
                                  {from, to});
}

bool AlarmStore::logIsEmpty() { return dm_.connection().query("SELECT 1 FROM 报警记录 LIMIT 1", {}).rows.empty(); }

} // namespace velmora
