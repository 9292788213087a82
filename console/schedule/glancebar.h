#pragma once

#include "glance.h"

#include <QWidget>

class QLabel;

namespace velmora {

class ScheduleRunner;
class TMSComm;

// The main window's state at a glance, in its status bar: the link to the
// host while it is open (its red text when closed stays beside it), who is
// logged in, the program shown when it is not the one running, the slot now
// playing, and the last command that did not reach the host. A dropped
// command is also told inside the window the operator works in (showToast);
// a click on the red notice here clears it. Main thread only.
class GlanceBar : public QWidget {
    Q_OBJECT
public:
    GlanceBar(const TMSComm &port, const ScheduleRunner &runner, QWidget *parent = nullptr);

    // The shown program's menu entry ("02:午间") and the programs' IDs.
    void showPrograms(const QString &shownEntry, const QString &shownId, const QString &runningId);

    QLabel *lblLink, *lblUser, *lblShownProgram, *lblSlotNow, *lblDropped;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLink();
    void showUser();
    void showSlot();
    void showDropped(const QString &notice, const QString &why);

    const TMSComm &port_;
    const ScheduleRunner &runner_;
    DroppedCommands dropped_;
};

} // namespace velmora
