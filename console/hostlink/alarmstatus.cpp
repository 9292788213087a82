#include "alarmstatus.h"

#include "alarm.h"
#include "common/clock.h"

namespace velmora {

namespace {
const QString fireEnd = QStringLiteral("发生火警");
}

AlarmStatus::AlarmStatus(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblAlarmActive"));
    setStyleSheet(QStringLiteral("QLabel { color: white; background: red; font-weight: bold; padding: 0 6px; }"));
    hide();
}

void AlarmStatus::alarmHandled(const AlarmOutcome &outcome)
{
    if (!outcome.alarm || !outcome.showWindow)
        return;
    // "005区(分区005)发生火警" names the zone before its end.
    QString zone = outcome.caption;
    if (zone.endsWith(fireEnd))
        zone.chop(fireEnd.size());
    zones_.removeAll(zone);
    zones_ << zone;
    const QString at = clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    QString text = QStringLiteral("火警：") + zone + u' ' + at;
    if (zones_.size() > 1)
        text += QStringLiteral(" (共%1个区)").arg(zones_.size());
    // What went wrong with this alarm's log row or music.
    QStringList notes{outcome.logNote, outcome.musicNote};
    notes.removeAll(QString());
    if (!notes.isEmpty())
        text += QStringLiteral("。") + notes.join(QStringLiteral("；"));
    setText(text);
    setToolTip((QStringList(zones_) << notes).join(u'\n'));
    show();
}

void AlarmStatus::addNote(const QString &note)
{
    if (!active())
        return;
    setText(text() + QStringLiteral("。") + note);
    setToolTip(toolTip() + u'\n' + note);
}

void AlarmStatus::alarmMusicStopped()
{
    zones_.clear();
    clear();
    setToolTip({});
    hide();
}

} // namespace velmora
