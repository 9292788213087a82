#include "frmhear.h"

#include "channelpictures.h"

#include "common/dialogs.h"
#include "common/progress.h"
#include "data/channelstore.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "users/operationlogstore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kPictureSize = 32;
}

TfrmHear::TfrmHear(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHear"));
    setWindowTitle(QStringLiteral("开关监听"));
    setModal(true);
    setFixedSize(565, 394);

    auto *legend = new QFrame(this);
    legend->setObjectName(QStringLiteral("Panel1"));
    legend->setFrameShape(QFrame::StyledPanel);
    ImgOpen = new QLabel(legend);
    ImgOpen->setObjectName(QStringLiteral("ImgOpen"));
    ImgOpen->setPixmap(monitorOnPicture(kPictureSize));
    ImgClose = new QLabel(legend);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setPixmap(monitorOffPicture(kPictureSize));
    auto *legendRow = new QHBoxLayout(legend);
    legendRow->addWidget(new QLabel(QStringLiteral("图例："), legend));
    legendRow->addWidget(ImgOpen);
    legendRow->addWidget(new QLabel(QStringLiteral("监听开"), legend));
    legendRow->addSpacing(20);
    legendRow->addWidget(ImgClose);
    legendRow->addWidget(new QLabel(QStringLiteral("监听关"), legend));
    legendRow->addStretch();

    BitBtn1 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmHear::BitBtn1Click);
    legendRow->addWidget(BitBtn1);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    grid->setSpacing(6);
    for (int i = 0; i < 16; ++i) {
        auto *button = new QToolButton(group);
        button->setObjectName(QStringLiteral("Hear") + Id2(i + 1));
        button->setFixedSize(120, 62);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        Hear[i] = button;
        grid->addWidget(button, i / 4, i % 4);
        connect(button, &QToolButton::clicked, this, [this, button] { Hear01Click(button); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(legend);
    layout->addWidget(group, 1);
}

void TfrmHear::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmHear::FormShow()
{
    guarded([this] { refresh(); });
}

void TfrmHear::refresh()
{
    const auto rows = ChannelStore().monitors();
    for (QToolButton *button : Hear) {
        const MonitorRow row = rows.value(button->objectName().mid(4, 2));
        button->setText(row.name);
        if (row.state == QStringLiteral("1"))
            button->setIcon(ImgOpen->pixmap());
        else if (row.state == QStringLiteral("0"))
            button->setIcon(ImgClose->pixmap());
        advanceProgress(6);
    }
    setProgress(100);
    setProgress(0);
}

void TfrmHear::Hear01Click(QToolButton *button)
{
    // Characters 5 and 6 of the button's name.
    const QString id = button->objectName().mid(4, 2);
    guarded([&] {
        ChannelStore channels;
        const bool wasOff = channels.monitor(id).state == QStringLiteral("0");
        // Committed before the host is told. A channel that was on is only
        // marked off: the host hears of the new one alone.
        channels.markOnlyMonitorOn(wasOff ? id : QString());
        if (wasOff) {
            MonitorOn(id);
            OperationLogStore().LogOperation(QStringLiteral("开监听:") + id);
        } else {
            MonitorOff(id);
            OperationLogStore().LogOperation(QStringLiteral("关监听:") + id);
        }
        refresh();
    });
}

void TfrmHear::BitBtn1Click() { close(); }

} // namespace velmora
