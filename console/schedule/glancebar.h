#pragma once

#include "glance.h"

#include <QWidget>

#include <vector>

class QLabel;
class QStatusBar;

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

public slots:
    // Whether the host has been heard on the open line
    // (AlarmReceiver::hostHeardChanged).
    void setHostHeard(bool heard);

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
    bool hostHeard_ = false;
};

// Keeps the notes of a status bar readable at any width. The notes given
// to keepWhole(), in the order given, keep their lead whole as far as the
// bar is wide, then the rest of their text; every other label of the bar
// gives way, shrinking as the layout shares out what is left, and shows
// the start of its text with "…" (the whole text stays its text()). Main
// thread only; it lives as long as the bar.
class StatusLine : public QObject {
    Q_OBJECT
public:
    explicit StatusLine(QStatusBar *bar);

    // `lead`: the part of the note's text that must show whole (a text that
    // begins otherwise is kept whole as a whole); empty: all of it.
    void keepWhole(QLabel *note, const QString &lead = {});

    // The width `note`'s whole text needs.
    static int wholeWidth(const QLabel *note);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept {
        QLabel *note;
        QString lead;
    };
    void arrange();
    // Draws the note's text cut with "…" when it is wider than the note;
    // false when it fits and the label draws itself.
    static bool paintElided(QLabel *note);

    QStatusBar *bar_;
    std::vector<Kept> kept_;
    bool arranging_ = false;
};

} // namespace velmora
