#pragma once

#include "hostlink/mscomm.h"
#include "dayprogram.h"
#include "weekview.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QDateTime;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace velmora {

class HelpCommands;
class RunnerViews;
class ScheduleCommands;
class ScheduleRunner;
class UserCommands;
class ZoneCommands;
class SettingsCommands;
class HistoryCommands;
class AlarmReceiver;
class AlarmStatus;
class GlanceBar;
class RestartNotice;
class ChannelCommands;
class Playlist;
class TfrmPlayMusicNow;

// The console's main window: the week view of one broadcast program, the
// menus and buttons every command starts from, the clock, the progress bar
// and the status bar naming the running program.
class TfrmMain : public QMainWindow, public WeekView {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Routines other windows use.
    void ShowExe(const QString &id) override;
    void ShowExeName();
    void updateFlag() override;
    QString visibleWeekday() const override;
    void fixTimeSlice() override;
    bool listsEmpty() const override;
    void CreateAbout();

    // The weekday list of a tab: tab 0 is Sunday (lv7), tab 1 Monday (lv1) …
    QTableWidget *weekList(int tab) const { return lists_[tab]; }
    QString statusText() const;
    // What the status bar says of a day the calendar chose, empty otherwise.
    QString calendarText() const;
    // The calendar's step on the first tick of a day: runs, stops or
    // returns the day's program as the buttons do.
    void applyDayProgram();

    // Menu entries.
    QAction *N25, *N27, *N2, *N3, *N7, *N15, *N41, *N8, *N5, *N6, *N4, *N9;
    QAction *N11, *N12, *N26, *N37, *N28sep, *N28;
    std::array<QAction *, 8> programEntries{}; // N011 … N081
    QAction *specialDaysEntry = nullptr;       // 特殊日期
    QAction *MP3SoundRecorder1, *N23, *N24, *N18, *N19, *N20;
    // Popup menu of the weekday lists.
    QMenu *PopupMenu1;
    QAction *MenuItem1, *MenuItem2, *N21, *N36;

    // Tool bar and program bar.
    QToolButton *sbEnter, *sbExit, *sbPower, *sbStopNow, *sbOpenFQ, *sbCallFq, *sbOpenJt, *sbPlayNow,
        *sbPlayMusic, *sbCngChunnel, *sbCheckTime;
    QToolButton *sbRunExe, *sbStopExe, *sbAdd, *sbMod, *sbDel, *sbClear, *sbDownload;
    QLabel *lblTime;

    QTabWidget *pc1;
    QProgressBar *pb;
    TMSComm MSComm1;
    QTimer *timerEXE;
    // The PC's music: the player the runner, the fire alarm, instant
    // broadcast and stop-all play through, and its window (N5). Its engine
    // is given from outside (setMediaProvider).
    std::unique_ptr<Playlist> playlist;
    std::unique_ptr<TfrmPlayMusicNow> musicPlayer;
    // Owners of groups of windows, each wired here; add one per group.
    // Login, logout, users and passwords with their windows.
    std::unique_ptr<UserCommands> users;
    // Zones, calling, power and stop-all with their windows.
    std::unique_ptr<ZoneCommands> zones;
    // Help, feedback, about, the recorder and the branding.
    std::unique_ptr<HelpCommands> help;
    // Basic settings and aliases with their windows.
    std::unique_ptr<SettingsCommands> settingWindows;
    // The two logs and the factory reset.
    std::unique_ptr<HistoryCommands> history;
    // The receive path of MSComm1 and the fire alarm window.
    std::unique_ptr<AlarmReceiver> alarms;
    // The status bar's sign of an active alarm, until the alarm music stops.
    AlarmStatus *alarmStatus = nullptr;
    // Channel routing, volume and monitoring with their windows.
    std::unique_ptr<ChannelCommands> channels;
    // The slot editor, deletion, clearing and the sync to the host.
    std::unique_ptr<ScheduleCommands> schedule;
    // The schedule runner and what it shows through the console's windows.
    std::unique_ptr<RunnerViews> runnerViews;
    std::unique_ptr<ScheduleRunner> runner;
    // The link, the user, the shown program and the playing slot at a
    // glance, and the commands that did not reach the host.
    GlanceBar *glance = nullptr;
    // The word that the console was started again after an accidental end.
    RestartNotice *restartNotice = nullptr;

public slots:
    // The desktop session ends (logout, shutdown): closing asks nothing and
    // the console's end counts as deliberate.
    void sessionEnds() { sessionEnding_ = true; }
    void FormCreate();
    void FormShow();
    void FormClose();
    void timerEXETimer();
    void MSComm1Comm();
    void MSComm1Reopened();
    void lv1Click();

    void N25Click();
    void N27Click();
    void N2Click();
    void N3Click();
    void N7Click();
    void N15Click();
    void N41Click();
    void N8Click();
    void N5Click();
    void N6Click();
    void N4Click();
    void N9Click();
    void N11Click();
    void N12Click();
    void N26Click();
    void N37Click();
    void N28Click();
    void N011Click(QAction *entry);
    void MP3SoundRecorder1Click();
    void N23Click();
    void N24Click();
    void N18Click();
    void N19Click();
    void N20Click();
    void sbRunExeClick();
    void sbStopExeClick();
    void MenuItem1Click();
    void MenuItem2Click();
    void N21Click();
    void N36Click();
    void sbDownloadClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Whether the window may close now: not while an alarm is active, and
    // only after the operator confirmed that alarms will no longer be shown
    // or logged (the session ending asks nothing).
    bool mayClose();
    void buildMenus();
    void buildToolBars();
    void buildWeekView();
    void setStatusText(const QString &text);
    void showTime(const QDateTime &now);
    void showTime();
    // The glance follows the shown and the running program.
    void showGlancePrograms();
    // The first-run reminder in the status bar, while "管理员" is logged in
    // without a password.
    void showPasswordReminder();
    // AlarmMode from the database; a mode that cannot be read, or is none of
    // "0" … "6", gives the database's default and false.
    bool loadAlarmMode();
    // Says in a box (and the operation log) when the database fails its
    // quick check: what still works and what to do.
    void checkDatabase();
    // Exactly one program entry is checked: the shown program.
    void checkShownProgram();
    // 运行该程序 and 停止程序 once asked and allowed; the calendar does the
    // same. `told` says the stop in a box.
    void runProgram(const QString &id);
    void stopProgram(bool told);
    // The calendar's plan for today with `running` running; stores its
    // memory and shows its words, sends nothing.
    DayPlan planToday(const QString &running);
    // The operator ran or stopped by hand: that holds for today.
    void noteOperatorChoice();
    // The status bar's calendar words ("今日：期末考试 → 程序03"), none when
    // the calendar did not choose today's program.
    void showCalendarDay(const QString &text, bool fault = false);

    std::array<QTableWidget *, 7> lists_{};
    QLabel *statusPanel_ = nullptr;
    QLabel *calendarPanel_ = nullptr;
    QLabel *passwordReminder_ = nullptr;
    QWidget *programBar_ = nullptr;
    bool shown_ = false;
    // A tick is running (later ticks run inside its boxes).
    bool ticking_ = false;
    // The sends after a reopening wait for an open box to close.
    bool resendWaiting_ = false;
    // The desktop session is ending: closing asks nothing.
    bool sessionEnding_ = false;
};

// The weekday names as stored, by tab index (Sunday first).
QString weekdayName(int tab);
// Today's tab index: Sunday 0 … Saturday 6.
int todayTab();

} // namespace velmora
