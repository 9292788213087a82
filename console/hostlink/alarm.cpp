#include "alarm.h"

#include "alarmstore.h"
#include "data/schema.h"

#include <QtDebug>

#include <exception>
#include <optional>

namespace velmora {

namespace {

constexpr int firstInput = 1;
constexpr int lastInput = 128;
constexpr qsizetype markingLength = 5;

// A decimal number of digits only, as the host and the settings write them.
std::optional<int> decimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The host speaks printable ASCII; anything else is shown and logged as "?".
QString printable(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : QChar(u'?');
    return text;
}

void addError(AlarmOutcome &outcome, const std::exception &e)
{
    const ErrorText text = errorText(e);
    const auto add = [](QString &to, const QString &line) {
        if (line.isEmpty())
            return;
        if (!to.isEmpty())
            to += u'\n';
        to += line;
    };
    add(outcome.error, text.text);
    add(outcome.errorDetail, text.detail);
}

} // namespace

bool isAlarmMode(const QString &mode) { return mode.size() == 1 && mode[0] >= u'0' && mode[0] <= u'6'; }

QStringList alarmModeNames() { return {"N±0", "N±1", "N±2", "N±3", "N±4", "N±5", "全部"}; }

QString alarmModeName(const QString &mode)
{
    return isAlarmMode(mode) ? alarmModeNames().value(mode.toInt()) : mode;
}

QList<int> alarmRange(int n, int k)
{
    QList<int> range;
    for (int v = n - k; v <= n + k; ++v) {
        if (v >= firstInput && v <= lastInput)
            range << v;
    }
    return range;
}

AlarmOutcome handleAlarmFrame(const QByteArray &frame, const QString &alarmMode, AlarmPlayer &player,
                              AlarmStore &store, const QDateTime &now)
{
    AlarmOutcome outcome;
    if (!frame.startsWith('X'))
        return outcome;
    outcome.alarm = true;
    // The terminator is never part of the ID, also in a short frame.
    QByteArray body = frame;
    if (body.endsWith('\r'))
        body.chop(1);
    const QString id = printable(body.mid(1, 3));

    QList<int> range;
    if (frame.size() >= markingLength) {
        const std::optional<int> n = decimal(id);
        const std::optional<int> k = decimal(alarmMode);
        if (n && k) {
            range = alarmRange(*n, *k);
        } else {
            outcome.doubt = QStringLiteral("Alarm frame %1: %2 is no number, the alarm range is not marked")
                                .arg(QString::fromLatin1(frame.toHex(' ')),
                                     n ? QStringLiteral("the alarm mode '%1'").arg(alarmMode)
                                       : QStringLiteral("the input '%1'").arg(id));
        }
    }

    // The log row first and on its own: nothing that fails later takes it back.
    const AlarmStore::LogResult logged = store.logAlarm(id, alarmMode, now);
    if (logged.logged != AlarmStore::Logged::InLog)
        qWarning().noquote() << "Alarm" << id << "not written to the alarm log:" << logged.why;
    if (logged.logged == AlarmStore::Logged::Pending)
        outcome.logNote = QStringLiteral("此报警未能写入报警记录（数据库无法写入），已暂存，数据库恢复后自动补记");
    else if (logged.logged == AlarmStore::Logged::Lost)
        outcome.logNote = QStringLiteral("此报警未能记录：数据库和暂存文件都无法写入");

    try {
        store.markRange(range);
    } catch (const std::exception &e) {
        addError(outcome, e);
    }

    try {
        QString music;
        QStringList fallbacks;
        try {
            music = store.alarmMusic(id);
        } catch (const std::exception &e) {
            addError(outcome, e);
        }
        try {
            fallbacks << store.defaultAlarmMusic();
        } catch (const std::exception &e) {
            addError(outcome, e);
        }
        // The shipped sound needs no database.
        fallbacks << shippedAlarmSound();
        fallbacks.removeAll(QString());
        fallbacks.removeDuplicates();
        player.ClearSongs();
        if (!music.isEmpty())
            player.AddSong(music);
        for (const QString &fallback : fallbacks)
            player.AddFallback(fallback);
        player.SetLoop(true);
        outcome.musicNote = player.Play();
    } catch (const std::exception &e) {
        addError(outcome, e);
    }

    if (!id.isEmpty()) {
        QString alias;
        try {
            alias = store.zoneAlias(id);
        } catch (const std::exception &e) {
            addError(outcome, e);
        }
        outcome.showWindow = true;
        outcome.caption = id + QStringLiteral("区(") + alias + QStringLiteral(")发生火警");
    }
    return outcome;
}

} // namespace velmora
