#include "alarmstatus.h"

#include "alarm.h"
#include "common/clock.h"
#include "noiseburst.h"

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
    alarmText_ = QStringLiteral("火警：") + zone + u' ' + at;
    if (zones_.size() > 1)
        alarmText_ += QStringLiteral(" (共%1个区)").arg(zones_.size());
    // What went wrong with this alarm's log row or music.
    notes_ = QStringList{outcome.logNote, outcome.musicNote};
    notes_.removeAll(QString());
    if (!notes_.isEmpty())
        alarmText_ += QStringLiteral("。") + notes_.join(QStringLiteral("；"));
    refresh();
}

void AlarmStatus::addNote(const QString &note)
{
    if (!active())
        return;
    alarmText_ += QStringLiteral("。") + note;
    notes_ << note;
    refresh();
}

void AlarmStatus::alarmMusicStopped()
{
    zones_.clear();
    alarmText_.clear();
    notes_.clear();
    refresh();
}

void AlarmStatus::showNoise(const NoiseBurst &burst)
{
    noise_.clear();
    noiseBytes_.clear();
    if (burst.open()) {
        noise_ = kAlarmSignalInDoubt
            + QStringLiteral("：%1帧，%2起").arg(burst.count()).arg(burst.startedAt().time().toString(QStringLiteral("HH:mm:ss")));
        noiseBytes_ = burst.hex();
    }
    refresh();
}

void AlarmStatus::refresh()
{
    QStringList tip = zones_ + notes_;
    if (!noise_.isEmpty())
        tip << noise_ << noiseBytes_;
    setText(active() ? alarmText_ : noise_);
    setToolTip(tip.join(u'\n'));
    setVisible(active() || !noise_.isEmpty());
}

} // namespace velmora
