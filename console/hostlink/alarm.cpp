#include "alarm.h"

#include "alarmstore.h"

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

QString notANumber(const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

void addError(AlarmOutcome &outcome, const QString &text)
{
    if (!outcome.error.isEmpty())
        outcome.error += u'\n';
    outcome.error += text;
}

} // namespace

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
    const QString id = QString::fromLatin1(body.mid(1, 3));

    QList<int> range;
    if (frame.size() >= markingLength) {
        const std::optional<int> n = decimal(id);
        if (!n) {
            outcome.error = notANumber(id);
            return outcome;
        }
        const std::optional<int> k = decimal(alarmMode);
        if (!k) {
            outcome.error = notANumber(alarmMode);
            return outcome;
        }
        range = alarmRange(*n, *k);
    }

    try {
        store.recordAlarm(id, alarmMode, range, now);
    } catch (const std::exception &e) {
        addError(outcome, errorText(e));
    }

    try {
        QString music;
        try {
            music = store.alarmMusic(id);
        } catch (const std::exception &e) {
            addError(outcome, errorText(e));
        }
        player.ClearSongs();
        if (!music.isEmpty())
            player.AddSong(music);
        player.SetLoop(true);
        player.Play();
    } catch (const std::exception &e) {
        addError(outcome, errorText(e));
    }

    if (!id.isEmpty()) {
        QString alias;
        try {
            alias = store.zoneAlias(id);
        } catch (const std::exception &e) {
            addError(outcome, errorText(e));
        }
        outcome.showWindow = true;
        outcome.caption = id + QStringLiteral("区(") + alias + QStringLiteral(")发生火警");
    }
    return outcome;
}

} // namespace velmora
