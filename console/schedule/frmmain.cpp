#include "frmmain.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/progress.h"
#include "common/progressbar.h"
#include "common/state.h"
#include "common/waitpainter.h"
#include "control/channelcommands.h"
#include "control/frmplaymusicnow.h"
#include "control/playlist.h"
#include "control/zonecommands.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/programstore.h"
#include "data/runsettingsstore.h"
#include "data/schema.h"
#include "data/specialdaystore.h"
#include "hostlink/alarm.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstatus.h"
#include "hostlink/frmalarmshow.h"
#include "dayprogram.h"
#include "glancebar.h"
#include "restartnotice.h"
#include "schedulecommands.h"
#include "slotoverlap.h"
#include "slotstore.h"
#include "hostlink/hostlink.h"
#include "runner.h"
#include "settings/helpcommands.h"
#include "settings/settingscommands.h"
#include "users/historycommands.h"
#include "users/operationlogstore.h"
#include "users/session.h"
#include "users/usercommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmora {

namespace {

const char *const kNoProgramRunning = "当前没有程序在运行...";

// Stored weekday names by tab (Sunday first) and the lists' object names.
const std::array<QString, 7> kWeekdays = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const std::array<const char *, 7> kListNames = {"lv7", "lv1", "lv2", "lv3", "lv4", "lv5", "lv6"};

// Draws rows at even index (first, third, …) pale yellow and the others
// white, whatever the list holds; the list's own background stays white.
class WeekRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = index.row() % 2 == 0 ? QColor(255, 255, 221) : QColor(Qt::white);
    }
};

QTableWidget *makeWeekList(QWidget *parent, const char *name, QMenu *popup)
{
    auto *list = new QTableWidget(0, 8, parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHorizontalHeaderLabels({"时间段名", "开始时间", "结束时间", "音源", "声卡节目", "循环", "分区", "电源"});
    const int widths[] = {60, 60, 60, 40, 280, 40, 100, 100};
    for (int c = 0; c < 8; ++c)
        list->setColumnWidth(c, widths[c]);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setItemDelegate(new WeekRowDelegate(list));
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::white);
    // The selection stays visible when the list loses focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    list->setPalette(pal);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list, popup](const QPoint &at) { popup->popup(list->viewport()->mapToGlobal(at)); });
    return list;
}

// The standard icons come in different sizes (some in 16 pixels only): each
// is drawn to fill the same square, so icons and captions line up.
QIcon squareIcon(const QIcon &icon, QSize size)
{
    const QSize actual = icon.actualSize(size);
    QPixmap square(size);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fit = actual.scaled(size, Qt::KeepAspectRatio);
    const QRect target(QPoint((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2), fit);
    painter.drawPixmap(target, icon.pixmap(actual));
    painter.end();
    return QIcon(square);
}

QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption, QStyle::StandardPixmap icon,
                        bool big)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    if (big) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(65, 58);
        b->setIconSize(QSize(28, 28));
        b->setIcon(squareIcon(b->icon(), b->iconSize()));
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

// What the runner shows through the console's windows. Its music steps play
// as the slot's, so they leave alarm music alone.
class ConsoleRunnerViews : public RunnerViews {
public:
    explicit ConsoleRunnerViews(TfrmMain &main) : main_(main) {}
    void clearSongs() override { main_.playlist->ClearSongs(slot); }
    void addSong(const QString &path) override { main_.playlist->AddSong(path, slot); }
    void setLoop(bool on) override { main_.playlist->SetLoop(on, slot); }
    void play() override { main_.playlist->Play(slot); }
    void closeMedia() override { main_.playlist->CloseMedia(slot); }

    // The channel window's output box shows the source without sending.
    void showOutputSource(const QString &output, const QString &source) override
    {
        main_.channels->outputBoxes().showInput(output.toInt(), source);
    }
    // Whichever of the zone, calling and power windows is shown.
    void refreshZoneWindows() override { main_.zones->refreshVisible(); }
    void refreshPowerWindow() override { main_.zones->refreshVisible(); }

private:
    static constexpr auto slot = Playlist::Owner::Slot;
    TfrmMain &main_;
};

} // namespace

namespace {
void logAlarmMusicNote(const QString &note)
{
    try {
        OperationLogStore().LogOperation(QStringLiteral("报警音乐：") + note);
    } catch (const std::exception &e) {
        // Said in red all the same.
        qWarning().noquote() << "An alarm music note was not logged:" << e.what();
    }
}
} // namespace

QString weekdayName(int tab) { return kWeekdays.at(tab); }

int todayTab() { return clock().now().date().dayOfWeek() % 7; }

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("公共消防广播系统"));
    resize(1024, 700);
    buildMenus();
    buildToolBars();
    buildWeekView();

    setProgressBar(pb);
    setCommPort(&MSComm1);
    playlist = std::make_unique<Playlist>();
    musicPlayer = std::make_unique<TfrmPlayMusicNow>(*playlist, this);
    alarms = std::make_unique<AlarmReceiver>(MSComm1);
    alarms->setPlayer(&playlist->alarmPlayer());
    connect(&MSComm1, &TMSComm::OnComm, this, &TfrmMain::MSComm1Comm);
    // Without a port no alarm can arrive: say so, and why, for as long as it
    // lasts (the long reason stays in reach as the tooltip when cut off).
    auto *portClosed = new QLabel(QStringLiteral("串口未打开,无法接收报警"));
    portClosed->setObjectName(QStringLiteral("lblPortClosed"));
    portClosed->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    portClosed->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(portClosed, 1);
    const auto showPortState = [this, portClosed] {
        const QString why = MSComm1.FailureText();
        const QString text = why.isEmpty() ? QStringLiteral("串口未打开,无法接收报警")
                                           : QStringLiteral("串口未打开,无法接收报警。") + why;
        portClosed->setText(text);
        portClosed->setToolTip(text);
        portClosed->setVisible(!MSComm1.PortOpen());
    };
    showPortState();
    connect(&MSComm1, &TMSComm::portOpenChanged, portClosed, showPortState);
    connect(&MSComm1, &TMSComm::portFailed, portClosed, showPortState);
    alarmStatus = new AlarmStatus;
    statusBar()->addWidget(alarmStatus);
    connect(alarms.get(), &AlarmReceiver::alarmHandled, alarmStatus, &AlarmStatus::alarmHandled);
    // Whatever the operator does to the music (stop-all included) ends it.
    connect(playlist.get(), &Playlist::operatorActed, alarmStatus, &AlarmStatus::alarmMusicStopped);
    // An alarm whose own music does not play says so in red and in the
    // operation log, also when the engine gives up on it later.
    connect(alarms.get(), &AlarmReceiver::alarmHandled, this, [](const AlarmOutcome &outcome) {
        if (!outcome.musicNote.isEmpty())
            logAlarmMusicNote(outcome.musicNote);
    });
    connect(playlist.get(), &Playlist::alarmMusicReplaced, this, [this](const QString &note) {
        alarms->window().addNote(note);
        alarmStatus->addNote(note);
        logAlarmMusicNote(note);
    });
    connect(alarms.get(), &AlarmReceiver::noiseChanged, alarmStatus,
            [this] { alarmStatus->showNoise(alarms->noiseBurst()); });
    // From the event loop, never inside the retry itself.
    connect(&MSComm1, &TMSComm::reopened, this, &TfrmMain::MSComm1Reopened, Qt::QueuedConnection);

    timerEXE = new QTimer(this);
    timerEXE->setObjectName(QStringLiteral("timerEXE"));
    timerEXE->setInterval(1000);
    connect(timerEXE, &QTimer::timeout, this, &TfrmMain::timerEXETimer);
    timerEXE->start();
    // A wait runs no tick: the clock keeps its time through the wait's
    // repainting, nothing else of the tick.
    setWaitRefresh([this] { showTime(); });

    runnerViews = std::make_unique<ConsoleRunnerViews>(*this);
    runner = std::make_unique<ScheduleRunner>(*runnerViews);
    glance = new GlanceBar(MSComm1, *runner);
    statusBar()->addPermanentWidget(glance);
    restartNotice = new RestartNotice;
    statusBar()->addWidget(restartNotice);
    // The session ends (logout, shutdown): the console ends without asking,
    // as a deliberate exit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::sessionEnds);
    connect(alarms.get(), &AlarmReceiver::hostHeardChanged, glance, &GlanceBar::setHostHeard);
    // No alarm can arrive while the port is closed: that stays whole, then
    // the fire's sign; every other note gives way.
    auto *notes = new StatusLine(statusBar());
    notes->keepWhole(portClosed, QStringLiteral("串口未打开,无法接收报警"));
    notes->keepWhole(alarmStatus);

    users = std::make_unique<UserCommands>(this);
    // Stop-all is the operator's: it also ends alarm music.
    zones = std::make_unique<ZoneCommands>(
        this, StopAllSteps{[this] { playlist->Stop(Playlist::Owner::Operator); }, [this] { sbStopExeClick(); }});
    help = std::make_unique<HelpCommands>(this);
    settingWindows = std::make_unique<SettingsCommands>(this);
    connect(settingWindows.get(), &SettingsCommands::programNamesChanged, this,
            [this] { guarded([this] { ShowExeName(); }); });
    channels = std::make_unique<ChannelCommands>(this);
    channels->setPlayer(playlist.get());
    schedule = std::make_unique<ScheduleCommands>(this, *this);
    connect(&session(), &Session::loginChanged, this, [this](bool in) {
        N25->setEnabled(!in);
        sbEnter->setEnabled(!in);
        N27->setEnabled(in);
        sbExit->setEnabled(in);
        showPasswordReminder();
    });
    history = std::make_unique<HistoryCommands>(this);
    connect(history.get(), &HistoryCommands::factoryReset, this, [this] {
        ShowExe(ShownExeID);
        ShowExeName();
    });

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // No tick may start a worker, or use the runner, while it goes.
    timerEXE->stop();
    setWaitRefresh({});
    // A stop worker still sends its time sync through MSComm1.
    runner.reset();
    if (commPort() == &MSComm1)
        setCommPort(nullptr);
}

void TfrmMain::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    QMenu *instant = menuBar()->addMenu(QStringLiteral("即时控制"));
    N25 = action(instant, "N25", "登录", &TfrmMain::N25Click);
    N27 = action(instant, "N27", "注销", &TfrmMain::N27Click);
    N27->setEnabled(false);
    instant->addSeparator();
    N2 = action(instant, "N2", "开关分区", &TfrmMain::N2Click);
    N3 = action(instant, "N3", "呼叫分区", &TfrmMain::N3Click);
    instant->addSeparator();
    N7 = action(instant, "N7", "开关电源", &TfrmMain::N7Click);
    N15 = action(instant, "N15", "全部停止", &TfrmMain::N15Click);
    instant->addSeparator();
    N41 = action(instant, "N41", "开关监听", &TfrmMain::N41Click);
    instant->addSeparator();
    N8 = action(instant, "N8", "即时广播", &TfrmMain::N8Click);
    N5 = action(instant, "N5", "音乐播放", &TfrmMain::N5Click);
    N6 = action(instant, "N6", "音量控制", &TfrmMain::N6Click);
    instant->addSeparator();
    N4 = action(instant, "N4", "通道切换", &TfrmMain::N4Click);
    instant->addSeparator();
    N9 = action(instant, "N9", "时间同步", &TfrmMain::N9Click);

    QMenu *system = menuBar()->addMenu(QStringLiteral("系统设置"));
    N11 = action(system, "N11", "别名设置", &TfrmMain::N11Click);
    N12 = action(system, "N12", "基本设置", &TfrmMain::N12Click);
    N26 = action(system, "N26", "用户管理", &TfrmMain::N26Click);
    N37 = action(system, "N37", "修改密码", &TfrmMain::N37Click);
    N28sep = system->addSeparator();
    N28sep->setVisible(false);
    N28 = action(system, "N28", "恢复出厂设置", &TfrmMain::N28Click);
    // Hidden, reached only by its shortcut; the shortcut must work while
    // the entry is invisible, so it also lives on the window.
    N28->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    N28->setVisible(false);
    auto *factoryReset = new QAction(this);
    factoryReset->setShortcut(N28->shortcut());
    connect(factoryReset, &QAction::triggered, this, &TfrmMain::N28Click);
    addAction(factoryReset);

    QMenu *programs = menuBar()->addMenu(QStringLiteral("所有程序"));
    for (int i = 0; i < 8; ++i) {
        QAction *a = programs->addAction(Id2(i + 1));
        a->setObjectName(QStringLiteral("N0%11").arg(i + 1));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            N011Click(a);
            // Qt toggled the entry; the check belongs to the shown program.
            checkShownProgram();
        });
        programEntries[i] = a;
    }
    programEntries[0]->setChecked(true);
    programs->addSeparator();
    specialDaysEntry = programs->addAction(QStringLiteral("特殊日期"));
    specialDaysEntry->setObjectName(QStringLiteral("specialDaysEntry"));
    connect(specialDaysEntry, &QAction::triggered, this, [this] { schedule->specialDaysClick(); });

    QMenu *tools = menuBar()->addMenu(QStringLiteral("辅助工具"));
    MP3SoundRecorder1 = action(tools, "MP3SoundRecorder1", "录音工具(MP3 Sound Recorder)",
                               &TfrmMain::MP3SoundRecorder1Click);

    QMenu *history = menuBar()->addMenu(QStringLiteral("历史记录"));
    N23 = action(history, "N23", "操作记录", &TfrmMain::N23Click);
    N24 = action(history, "N24", "报警记录", &TfrmMain::N24Click);

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助"));
    N18 = action(help, "N18", "帮助主题", &TfrmMain::N18Click);
    N18->setShortcut(QKeySequence(Qt::Key_F1));
    N19 = action(help, "N19", "问题反馈", &TfrmMain::N19Click);
    N20 = action(help, "N20", "关于", &TfrmMain::N20Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = action(PopupMenu1, "MenuItem1", "新增时间段", &TfrmMain::MenuItem1Click);
    MenuItem2 = action(PopupMenu1, "MenuItem2", "修改时间段", &TfrmMain::MenuItem2Click);
    N21 = action(PopupMenu1, "N21", "删除时间段", &TfrmMain::N21Click);
    PopupMenu1->addSeparator();
    N36 = action(PopupMenu1, "N36", "清空时间段", &TfrmMain::N36Click);
}

void TfrmMain::buildToolBars()
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    auto big = [&](const char *name, const char *caption, QStyle::StandardPixmap icon, auto handler) {
        QToolButton *b = makeButton(bar, name, QString::fromUtf8(caption), icon, true);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    sbEnter = big("sbEnter", "登录", QStyle::SP_DialogYesButton, &TfrmMain::N25Click);
    sbExit = big("sbExit", "注销", QStyle::SP_DialogNoButton, &TfrmMain::N27Click);
    sbExit->setEnabled(false);
    bar->addSeparator();
    sbPower = big("sbPower", "开关电源", QStyle::SP_BrowserReload, &TfrmMain::N7Click);
    sbStopNow = big("sbStopNow", "全部停止", QStyle::SP_BrowserStop, &TfrmMain::N15Click);
    bar->addSeparator();
    sbOpenFQ = big("sbOpenFQ", "开关分区", QStyle::SP_DirHomeIcon, &TfrmMain::N2Click);
    sbCallFq = big("sbCallFq", "呼叫分区", QStyle::SP_MessageBoxWarning, &TfrmMain::N3Click);
    bar->addSeparator();
    sbOpenJt = big("sbOpenJt", "开关监听", QStyle::SP_MediaVolume, &TfrmMain::N41Click);
    bar->addSeparator();
    sbPlayNow = big("sbPlayNow", "即时广播", QStyle::SP_MediaPlay, &TfrmMain::N8Click);
    sbPlayMusic = big("sbPlayMusic", "音乐播放", QStyle::SP_MediaSeekForward, &TfrmMain::N5Click);
    bar->addSeparator();
    sbCngChunnel = big("sbCngChunnel", "通道切换", QStyle::SP_ArrowRight, &TfrmMain::N4Click);
    bar->addSeparator();
    sbCheckTime = big("sbCheckTime", "时间同步", QStyle::SP_BrowserReload, &TfrmMain::N9Click);

    programBar_ = new QWidget(this);
    programBar_->setObjectName(QStringLiteral("programBar"));
    programBar_->setFixedHeight(36);
    auto *row = new QHBoxLayout(programBar_);
    row->setContentsMargins(4, 2, 4, 2);
    auto small = [&](const char *name, const char *caption, QStyle::StandardPixmap icon, auto handler) {
        QToolButton *b = makeButton(programBar_, name, QString::fromUtf8(caption), icon, false);
        connect(b, &QToolButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    sbRunExe = small("sbRunExe", "运行该程序", QStyle::SP_MediaPlay, &TfrmMain::sbRunExeClick);
    sbStopExe = small("sbStopExe", "停止程序", QStyle::SP_MediaStop, &TfrmMain::sbStopExeClick);
    sbAdd = small("sbAdd", "新增时间段", QStyle::SP_FileDialogNewFolder, &TfrmMain::MenuItem1Click);
    sbMod = small("sbMod", "修改时间段", QStyle::SP_FileDialogDetailedView, &TfrmMain::MenuItem2Click);
    sbDel = small("sbDel", "删除时间段", QStyle::SP_TrashIcon, &TfrmMain::N21Click);
    sbClear = small("sbClear", "清空时间段", QStyle::SP_DialogResetButton, &TfrmMain::N36Click);
    sbDownload = small("sbDownload", "同步到主机", QStyle::SP_ArrowDown, &TfrmMain::sbDownloadClick);
    row->addStretch();

    // Placed by FormCreate at 120 pixels from the right edge.
    lblTime = new QLabel(QStringLiteral("00:00:00"), programBar_);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPixelSize(24);
    f.setBold(true);
    lblTime->setFont(f);
    lblTime->setAutoFillBackground(true);
    lblTime->setStyleSheet(QStringLiteral("QLabel { color: white; background: black; }"));
    lblTime->setFixedSize(116, 32);
    lblTime->setAlignment(Qt::AlignCenter);
}

void TfrmMain::buildWeekView()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(programBar_);

    pc1 = new QTabWidget(central);
    pc1->setObjectName(QStringLiteral("pc1"));
    for (int tab = 0; tab < 7; ++tab) {
        auto *sheet = new QWidget(pc1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(tab + 1));
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        lists_[tab] = makeWeekList(sheet, kListNames[tab], PopupMenu1);
        l->addWidget(lists_[tab]);
        connect(lists_[tab], &QTableWidget::itemSelectionChanged, this, &TfrmMain::lv1Click);
        connect(lists_[tab], &QTableWidget::cellClicked, this, &TfrmMain::lv1Click);
        connect(lists_[tab], &QTableWidget::cellDoubleClicked, this, &TfrmMain::MenuItem2Click);
        pc1->addTab(sheet, kWeekdays[tab]);
    }
    column->addWidget(pc1, 1);

    pb = new QProgressBar(central);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    // Room for what a long operation is at ("第 2/16 个程序 …").
    pb->setAlignment(Qt::AlignCenter);
    pb->setFixedHeight(18);
    column->addWidget(pb);
    setCentralWidget(central);

    statusPanel_ = new QLabel(QString::fromUtf8(kNoProgramRunning));
    statusPanel_->setFixedWidth(250);
    statusBar()->setObjectName(QStringLiteral("sb"));
    statusBar()->addWidget(statusPanel_);
}

void TfrmMain::showPasswordReminder()
{
    if (!passwordReminder_) {
        passwordReminder_ = new QLabel;
        passwordReminder_->setObjectName(QStringLiteral("lblPasswordReminder"));
        passwordReminder_->setStyleSheet(QStringLiteral("QLabel { color: #b05000; }"));
        statusBar()->addPermanentWidget(passwordReminder_);
    }
    QString text;
    try {
        text = passwordReminder();
    } catch (const std::exception &) {
        // A reminder is not worth a box; the operation at hand reports the
        // database's fault.
    }
    passwordReminder_->setText(text);
    passwordReminder_->setVisible(!text.isEmpty());
}

QString TfrmMain::statusText() const { return statusPanel_->text(); }

void TfrmMain::setStatusText(const QString &text)
{
    statusPanel_->setText(text);
    showGlancePrograms();
}

void TfrmMain::showGlancePrograms()
{
    const int shown = ShownExeID.toInt();
    if (glance && shown >= 1 && shown <= 8)
        glance->showPrograms(programEntries[shown - 1]->text(), ShownExeID, RunningExeID);
}

QString TfrmMain::calendarText() const { return calendarPanel_ ? calendarPanel_->text() : QString(); }

void TfrmMain::showCalendarDay(const QString &text, bool fault)
{
    if (!calendarPanel_) {
        calendarPanel_ = new QLabel(this);
        calendarPanel_->setObjectName(QStringLiteral("calendarPanel"));
        statusBar()->addWidget(calendarPanel_);
    }
    calendarPanel_->setStyleSheet(fault ? QStringLiteral("QLabel { color: red; }") : QString());
    calendarPanel_->setText(text);
    calendarPanel_->setVisible(!text.isEmpty());
}

void TfrmMain::FormCreate()
{
    const int w = width();
    pc1->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: %1px; height: 25px; }").arg(std::max(1, w / 7 - 3)));
    lblTime->move(w - 120, (programBar_->height() - lblTime->height()) / 2);
    lblTime->raise();
    pc1->setCurrentIndex(todayTab());
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormCreate();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // After the window is on screen, as the first showing does.
        QTimer::singleShot(0, this, &TfrmMain::FormShow);
    }
}

namespace {
const QString kExitQuestion =
    QStringLiteral("退出控制台后，火警报警将不再显示，也不再记录。\n确定要退出公共消防广播系统吗？");
const QString kExitRefused =
    QStringLiteral("正在报警，不能退出控制台！\n请先处理火警，停止报警音乐后再退出。");
} // namespace

bool TfrmMain::mayClose()
{
    if (sessionEnding_)
        return true;
    if (alarmStatus->active() || alarms->window().isVisible()) {
        notice(kExitRefused);
        return false;
    }
    return confirm(kExitQuestion);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose()
{
    // The program ends: no tick starts a worker or shows a box from here on,
    // also while the runner waits for its workers.
    timerEXE->stop();
    runner->FormClose();
}

void TfrmMain::CreateAbout() { help->CreateAbout(); }

void TfrmMain::MSComm1Comm() { alarms->received(); }

void TfrmMain::MSComm1Reopened()
{
    // A box of an operation runs the event loop before that operation has
    // settled what runs (a stop says so before it clears the program): wait
    // for the operator to finish.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        if (!resendWaiting_) {
            resendWaiting_ = true;
            QTimer::singleShot(500, this, [this] {
                resendWaiting_ = false;
                MSComm1Reopened();
            });
        }
        return;
    }
    // The host may have restarted while the line was away: it gets what it
    // gets at start, in that order.
    guarded([] {
        SyncTime();
        if (!RunningExeID.isEmpty())
            RunHostProgram(RunningExeID);
    });
}

void TfrmMain::checkDatabase()
{
    // Once the port is open: an alarm during the check is served afterwards
    // from the line's buffer, and one during the box at once.
    const QString damage = dataModule().damage();
    if (damage.isEmpty())
        return;
    qCritical().noquote() << "DB.MDB failed its quick check:" << damage;
    try {
        OperationLogStore().LogOperation(QStringLiteral("启动时检查：数据库文件已损坏（完整性检查未通过）"));
    } catch (const std::exception &) {
        // The damage may well keep the log from taking the row.
    }
    dialogs().message({kDatabaseDamaged, kDatabaseDamagedText.arg(dataModule().file()),
                       Icon::Critical, Buttons::Ok, Answer::Ok, damage});
}

bool TfrmMain::loadAlarmMode()
{
    QString stored;
    try {
        stored = RunSettingsStore().alarmMode();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Alarm mode not read:" << e.what();
    }
    if (isAlarmMode(stored)) {
        AlarmMode = stored;
        return true;
    }
    AlarmMode = defaultAlarmMode;
    return false;
}

void TfrmMain::FormShow()
{
    CreateAbout();
    // Everything the alarm path needs is there before the port opens: an
    // alarm may come with the first bytes, also during the waits below.
    const bool modeRead = loadAlarmMode();
    OpenPort();
    // A console the watcher started again says why, once the line is open.
    guarded([this] { restartNotice->logRestart(); });
    guarded([this] {
        SyncTime();
        ShowExeName();
        ProgramStore programs;
        // The calendar settles the day's program first, so the host hears
        // only the program that runs.
        const DayPlan day = planToday(programs.running());
        if (day.action != DayPlan::Action::None)
            programs.setRunning(day.program);
        const QString running = programs.running();
        if (running.isEmpty()) {
            RunningExeID.clear();
            ShowExe(QStringLiteral("01"));
            updateFlag();
            if (day.action == DayPlan::Action::Stop)
                RunHostProgram(QStringLiteral("00"));
            setStatusText(QString::fromUtf8(kNoProgramRunning));
        } else {
            RunningExeID = running;
            ShowExe(RunningExeID);
            updateFlag();
            RunHostProgram(RunningExeID);
            setStatusText(RunningExeID + "程序正在运行...");
        }
    });
    if (!modeRead)
        notice(QStringLiteral("读取报警模式失败,报警按默认模式 N±%1 处理,请在基本设置中重新设置报警模式！")
                   .arg(defaultAlarmMode));
    checkDatabase();
    // Said once the port is open and the host has what it gets at start:
    // the console works without these files.
    if (!help->brandingRefusals().isEmpty())
        notice(help->brandingRefusals().join(u'\n') + QStringLiteral("\n控制台照常工作，只是不用这些文件。"));
}

namespace {

// Per weekday tab, the slots each listed slot overlaps on that day; no
// lookup at all for a program of fewer than two slots.
std::array<std::vector<QStringList>, 7> weekOverlaps(SlotStore &store, const std::vector<SlotListing> &listed)
{
    std::array<std::vector<QStringList>, 7> overlaps;
    if (listed.size() < 2)
        return overlaps;
    std::vector<SlotDraft> drafts;
    for (const SlotListing &slot : listed)
        drafts.push_back(store.load(slot.id.toLongLong()));
    for (int tab = 0; tab < 7; ++tab)
        overlaps[tab] = overlapsOn(kWeekdays[tab], drafts);
    return overlaps;
}

} // namespace

void TfrmMain::ShowExe(const QString &id)
{
    ShownExeID = id;
    const bool running = ShownExeID == RunningExeID;
    sbRunExe->setEnabled(!running);
    sbStopExe->setEnabled(running);
    for (QTableWidget *list : lists_)
        list->setRowCount(0);
    checkShownProgram();

    SlotStore store;
    const std::vector<SlotListing> listed = store.listing(id);
    const int count = static_cast<int>(listed.size());
    const std::array<std::vector<QStringList>, 7> overlaps = weekOverlaps(store, listed);
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const SlotListing &slot = listed[k];
        const QStringList row = {slot.name, slot.start, slot.end, slot.sources, slot.playlist, slot.loop, slot.zones,
                                 slot.powers};
        // Monday first, Sunday last, as the week is read.
        for (int d = 1; d <= 7; ++d) {
            const int tab = d % 7;
            if (!slot.weekdays.contains(kWeekdays[tab]))
                continue;
            QTableWidget *list = lists_[tab];
            const int r = list->rowCount();
            list->insertRow(r);
            for (int c = 0; c < row.size(); ++c)
                list->setItem(r, c, new QTableWidgetItem(row[c]));
            const QStringList &others = overlaps[tab].empty() ? QStringList() : overlaps[tab][k];
            if (!others.isEmpty()) {
                QTableWidgetItem *name = list->item(r, 0);
                name->setForeground(Qt::red);
                name->setToolTip(QStringLiteral("与\"%1\"时间重叠，并共用分区、电源或音源")
                                     .arg(others.join(QStringLiteral("\"、\""))));
            }
        }
        advanceProgress(100 / count);
    }
    setProgress(100);
    setProgress(0);
    showGlancePrograms();
}

void TfrmMain::checkShownProgram()
{
    for (int i = 0; i < 8; ++i)
        programEntries[i]->setChecked(Id2(i + 1) == ShownExeID);
}

void TfrmMain::ShowExeName()
{
    for (int i = 0; i < 8; ++i) {
        const QString id = Id2(i + 1);
        const ProgramStore::Program program = ProgramStore().program(id);
        programEntries[i]->setText(program.id + u':' + program.name);
    }
    showGlancePrograms();
}

void TfrmMain::updateFlag()
{
    // One reading of the clock: the marks and their day must agree.
    const QDate day = clock().now().date();
    SlotStore().markToday(RunningExeID, kWeekdays[day.dayOfWeek() % 7]);
    SliceState = 2;
    SliceMarkDate = day;
}

QString TfrmMain::visibleWeekday() const { return weekdayName(pc1->currentIndex()); }

bool TfrmMain::listsEmpty() const
{
    return std::all_of(lists_.begin(), lists_.end(), [](QTableWidget *l) { return l->rowCount() == 0; });
}

void TfrmMain::fixTimeSlice()
{
    SliceSelected = true;
    QTableWidget *list = lists_[pc1->currentIndex()];
    const QList<QTableWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty()) {
        SliceSelected = false;
        return;
    }
    SelSliceName = list->item(selected.first()->row(), 0)->text();
}

void TfrmMain::lv1Click()
{
    auto *list = qobject_cast<QTableWidget *>(sender());
    if (!list)
        list = lists_[pc1->currentIndex()];
    const bool selected = !list->selectedItems().isEmpty();
    for (QObject *o : {static_cast<QObject *>(sbMod), static_cast<QObject *>(sbDel)})
        static_cast<QWidget *>(o)->setEnabled(selected);
    MenuItem2->setEnabled(selected);
    N21->setEnabled(selected);
}

void TfrmMain::showTime(const QDateTime &now) { lblTime->setText(now.time().toString(QStringLiteral("HH:mm:ss"))); }

void TfrmMain::showTime() { showTime(clock().now()); }

void TfrmMain::timerEXETimer()
{
    // A box of a tick stays open while later ticks go on: those neither check
    // the shutdown again nor add a box of their own meanwhile.
    const bool nested = ticking_;
    const QScopedValueRollback<bool> busy(ticking_, true);
    try {
        if (!nested)
            runner->CheckAutoShutdown();
        const QDateTime now = clock().now();
        showTime(now);
        // The first tick of a new day renews the marks, also when it is late.
        if (runner->walkSlots(now) && ScheduleRunner::marksOutdated(now)) {
            SyncTime();
            updateFlag();
            applyDayProgram();
            // Yesterday's tab gives way to today's; a day the operator chose stays.
            if (pc1->currentIndex() == (todayTab() + 6) % 7)
                pc1->setCurrentIndex(todayTab());
        }
    } catch (const std::exception &e) {
        if (!nested)
            errorBox(e);
    }
}

void TfrmMain::N25Click() { users->N25Click(); }

void TfrmMain::N27Click() { users->N27Click(); }

void TfrmMain::N2Click() { zones->N2Click(); }

void TfrmMain::N3Click() { zones->N3Click(); }
void TfrmMain::N7Click() { zones->N7Click(); }
void TfrmMain::N15Click() { zones->N15Click(); }
void TfrmMain::N41Click() { channels->N41Click(); }
void TfrmMain::N8Click() { channels->N8Click(); }
void TfrmMain::N5Click()
{
    if (CheckLogin())
        musicPlayer->showPlayer();
}
void TfrmMain::N6Click() { channels->N6Click(); }
void TfrmMain::N4Click() { channels->N4Click(); }

void TfrmMain::N9Click()
{
    if (!CheckLogin())
        return;
    // A time that did not reach the host is told as every dropped command.
    bool sent = false;
    if (guarded([&] { sent = SyncTime(); }) && sent)
        notice(QStringLiteral("对时完成！"));
}

void TfrmMain::N11Click() { settingWindows->N11Click(); }
void TfrmMain::N12Click() { settingWindows->N12Click(); }
void TfrmMain::N26Click()
{
    users->N26Click();
    showPasswordReminder();
}

void TfrmMain::N37Click()
{
    users->N37Click();
    showPasswordReminder();
}
void TfrmMain::N28Click() { history->N28Click(); }

void TfrmMain::N011Click(QAction *entry)
{
    if (!CheckLogin())
        return;
    const QString id = entry->text().left(2);
    if (!guarded([&] {
            if (id != ShownExeID)
                ShowExe(id);
        }))
        return;
    if (id != RunningExeID)
        sbRunExeClick();
}

void TfrmMain::MP3SoundRecorder1Click() { help->MP3SoundRecorder1Click(); }
void TfrmMain::N18Click() { help->N18Click(); }
void TfrmMain::N19Click() { help->N19Click(); }
void TfrmMain::N20Click() { help->N20Click(); }
void TfrmMain::N23Click() { history->N23Click(); }
void TfrmMain::N24Click() { history->N24Click(); }

void TfrmMain::sbRunExeClick()
{
    if (!CheckLogin())
        return;
    if (!confirm("要运行" + ShownExeID + "程序吗？"))
        return;
    guarded([this] {
        noteOperatorChoice();
        runProgram(ShownExeID);
    });
}

void TfrmMain::sbStopExeClick()
{
    if (!CheckLogin())
        return;
    guarded([this] {
        noteOperatorChoice();
        stopProgram(true);
    });
}

void TfrmMain::runProgram(const QString &id)
{
    RunningExeID = id;
    updateFlag();
    RunHostProgram(RunningExeID);
    ProgramStore().setRunning(RunningExeID);
    setStatusText(RunningExeID + "程序正在运行...");
    sbRunExe->setEnabled(false);
    sbStopExe->setEnabled(true);
}

void TfrmMain::stopProgram(bool told)
{
    RunHostProgram(QStringLiteral("00"));
    if (told)
        notice("已停止程序" + RunningExeID + "!");
    RunningExeID.clear();
    updateFlag();
    ProgramStore().setRunning({});
    setStatusText(QString::fromUtf8(kNoProgramRunning));
    sbStopExe->setEnabled(false);
    sbRunExe->setEnabled(true);
}

void TfrmMain::noteOperatorChoice()
{
    SpecialDayStore calendar;
    const CalendarState before = calendar.state();
    const CalendarState after = operatorChose(before, clock().now().date());
    if (after != before)
        calendar.setState(after);
    showCalendarDay({});
}

DayPlan TfrmMain::planToday(const QString &running)
{
    const QDate today = clock().now().date();
    SpecialDayStore calendar;
    const CalendarState before = calendar.state();
    const DayPlan plan = planDay(today, calendar.day(today), running, before);
    // Stored first: no transaction is open while a command waits.
    if (plan.state != before)
        calendar.setState(plan.state);
    if (!plan.warning.isEmpty())
        showCalendarDay(plan.warning, true);
    else
        showCalendarDay(plan.chosen ? calendarDayText(*plan.chosen) : QString());
    return plan;
}

void TfrmMain::applyDayProgram()
{
    const DayPlan plan = planToday(RunningExeID);
    if (plan.action == DayPlan::Action::Run) {
        ShowExe(plan.program);
        runProgram(plan.program);
    } else if (plan.action == DayPlan::Action::Stop) {
        // No one may be there to close a box at midnight.
        stopProgram(false);
    }
}

void TfrmMain::MenuItem1Click() { schedule->MenuItem1Click(); }
void TfrmMain::MenuItem2Click() { schedule->MenuItem2Click(); }
void TfrmMain::N21Click() { schedule->N21Click(); }
void TfrmMain::N36Click() { schedule->N36Click(); }
void TfrmMain::sbDownloadClick() { schedule->sbDownloadClick(); }

} // namespace velmora
