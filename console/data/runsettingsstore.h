#pragma once

#include <QString>

#include <optional>

namespace velmora {

class Tdm1;

// The run settings, one row each: the serial port (运行设置串口), the alarm
// mode (运行设置报警模式), the daily shutdown time (运行设置定时关机) and the
// default alarm sound (运行设置默认报警音乐).
// The basic settings write them; the host link reads the port, start-up the
// alarm mode and the runner the shutdown time.
class RunSettingsStore {
public:
    explicit RunSettingsStore(Tdm1 &dm);
    // On the console's data module, dm1.
    RunSettingsStore();

    // Stored values as text, empty when the row is missing.
    QString commPort();
    QString alarmMode();
    // The stored port as a number, 0 when none is stored; a text that is no
    // number throws DbError.
    long long commPortNumber();
    // Both settings are single rows; storing replaces whatever is there, in
    // one transaction.
    void setCommPort(int port);
    void setAlarmMode(int mode);

    // The daily shutdown time as stored ("HH:MM:SS"), none when there is no
    // automatic shutdown.
    std::optional<QString> shutdownTime();
    // Replaces the setting in one transaction; none removes it.
    void setShutdownTime(const std::optional<QString> &time);

    // The default alarm sound's path; empty when none is stored.
    QString defaultAlarmMusic();
    void setDefaultAlarmMusic(const QString &path);

private:
    Tdm1 &dm_;
};

} // namespace velmora
