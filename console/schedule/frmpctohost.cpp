#include "frmpctohost.h"

#include "common/dialogs.h"
#include "common/pause.h"
#include "common/progress.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "slotframe.h"
#include "slotstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TfrmPcToHost::TfrmPcToHost(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPcToHost"));
    setWindowTitle(QStringLiteral("同步到主机"));
    setFixedSize(317, 190);
    auto *column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("1.在同步前,请先将主机\"恢复出厂\"后,再同步."), this);
    Label2 = new QLabel(
        QStringLiteral("2.在上次\"恢复出厂\"后,如果没有同步某一程序(如01)到主机,则这次同步01前不用\"恢复出厂\"."), this);
    for (QLabel *l : {Label1, Label2}) {
        l->setWordWrap(true);
        column->addWidget(l);
    }
    rb = new QRadioButton(QStringLiteral("仅同步该程序到主机"), this);
    rb->setObjectName(QStringLiteral("rb"));
    rb->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("同步所有程序到主机"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    column->addWidget(rb);
    column->addWidget(rbAll);
    auto *buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("同步"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    column->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmPcToHost::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmPcToHost::SpeedButton2Click);
}

void TfrmPcToHost::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmPcToHost::FormShow() { rb->setText("同步" + ShownExeID + "程序到主机"); }

namespace {

// Builds every frame of program `id` without sending anything: a slot that
// cannot make a well-formed frame must stop the download before "F" clears
// the host's copy, or the host would keep only part of the program.
void checkProgram(const QString &id)
{
    for (const QString &slot : SlotStore().ids(id))
        buildSlotFrame(slot);
    setProgress(0);
}

// Clears program `id` in the host and sends each of its slots.
void sendProgram(const QString &id)
{
    ClearHostProgram(id);
    Pause(2000);
    for (const QString &slot : SlotStore().ids(id))
        TfrmPcToHost::DownLoadTimeSlice(slot);
}

// Runs a download; a slot that cannot be sent is reported in the system's
// style instead of the error box. Returns whether it ran to the end.
template <class F>
bool reportingBadSlots(F &&download)
{
    bool done = false;
    guarded([&] {
        try {
            download();
            done = true;
        } catch (const SlotFrameError &e) {
            setProgress(0);
            notice(QString::fromStdString(e.what()));
        }
    });
    return done;
}

} // namespace

void TfrmPcToHost::SpeedButton1Click()
{
    QRadioButton *chosen = rbAll->isChecked() ? rbAll : rb;
    if (!confirm("同步程序根据程序的多少,需要数秒到数分钟的时间,请耐心等待\n\n确实要" + chosen->text() + "吗？"))
        return;
    QStringList programs;
    if (chosen == rb) {
        programs << ShownExeID;
    } else {
        for (int p = 1; p <= 16; ++p)
            programs << Id2(p);
    }
    // Nothing goes to the host unless every chosen program can be sent whole.
    if (!reportingBadSlots([&] {
            for (const QString &p : programs)
                checkProgram(p);
        }))
        return;
    const QString running = RunningExeID;
    const bool sent = reportingBadSlots([&] {
        if (!running.isEmpty())
            RunHostProgram(QStringLiteral("00"));
        Pause(1000);
        for (const QString &p : programs)
            sendProgram(p);
    });
    if (sent)
        notice(QStringLiteral("同步完成！"));
    // The host runs the paused program again, also after a failed download,
    // so it is not left silent.
    if (!running.isEmpty())
        guarded([&] { RunHostProgram(running); });
    accept();
}

void TfrmPcToHost::SpeedButton2Click() { reject(); }

void TfrmPcToHost::DownLoadExe(const QString &id)
{
    checkProgram(id);
    sendProgram(id);
}

void TfrmPcToHost::DownLoadTimeSlice(const QString &slotId)
{
    SendText(buildSlotFrame(slotId));
    Pause(1000);
    setProgress(95);
    Pause(1000);
    setProgress(100);
    Pause(1000);
    setProgress(0);
}

bool DownloadShownProgram()
{
    return reportingBadSlots([] { TfrmPcToHost::DownLoadExe(ShownExeID); });
}

} // namespace velmora
