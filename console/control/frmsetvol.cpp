#include "frmsetvol.h"

#include "channelrules.h"

#include "common/dialogs.h"
#include "data/channelstore.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "users/operationlogstore.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {
constexpr int kNoneSent = 1; // outside the range -79 … 0
}

TfrmSetVol::TfrmSetVol(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetVol"));
    setWindowTitle(QStringLiteral("音量调节"));
    setModal(true);
    setFixedSize(438, 413);
    sent_.fill(kNoneSent);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < 16; ++i) {
        const QString channel = Id2(i + 1);
        lowLabels[i] = new QLabel(channel + QStringLiteral("通道  -79"), frame);
        auto *slider = new QSlider(Qt::Horizontal, frame);
        slider->setObjectName(QStringLiteral("tb") + channel);
        slider->setRange(-79, 0);
        slider->setSingleStep(1);
        slider->setValue(-20);
        highLabels[i] = new QLabel(QStringLiteral("0"), frame);
        tb[i] = slider;
        grid->addWidget(lowLabels[i], i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(highLabels[i], i, 2);
        connect(slider, &QSlider::valueChanged, this, [this, slider] { tb01Change(slider); });
    }

    SpeedButton1 = new QPushButton(QStringLiteral("完成"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmSetVol::SpeedButton1Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(SpeedButton1, 0, Qt::AlignRight);
}

void TfrmSetVol::tb01Change(QSlider *slider)
{
    const auto at = std::find(tb.begin(), tb.end(), slider);
    if (at == tb.end())
        return;
    const int index = static_cast<int>(at - tb.begin());
    // The follow-up of the running send picks up the latest position.
    if (busy_[index])
        return;
    sendVolume(index);
}

void TfrmSetVol::sendVolume(int index)
{
    QSlider *slider = tb[index];
    const int position = slider->value();
    // Characters 3 and 4 of the slider's name.
    const QString channel = slider->objectName().mid(2, 2);
    const QString volume = volumeText(position);
    busy_[index] = true;
    const bool sent = guarded([&] {
        ChannelStore().SaveVolume(channel, volume);
        SetChannelVolume(channel, volume);
        OperationLogStore().LogOperation(QStringLiteral("改变通道") + channel + QStringLiteral("的音量为") + volume);
    });
    if (!sent) {
        // No follow-up after a failure: the next move tries again.
        busy_[index] = false;
        return;
    }
    sent_[index] = position;
    // Queued: moves that arrived during the send are handled first.
    QTimer::singleShot(0, this, [this, index] { afterSend(index); });
}

void TfrmSetVol::afterSend(int index)
{
    busy_[index] = false;
    if (tb[index]->value() != sent_[index])
        sendVolume(index);
}

void TfrmSetVol::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guarded([this] { showStoredVolumes(); });
}

void TfrmSetVol::showStoredVolumes()
{
    const QHash<QString, QString> stored = ChannelStore().volumes();
    for (int i = 0; i < 16; ++i) {
        if (busy_[i])
            continue;
        bool ok = false;
        const int volume = stored.value(Id2(i + 1)).toInt(&ok);
        if (!ok || volume < 0 || volume > 79)
            continue;
        const QSignalBlocker quiet(tb[i]);
        tb[i]->setValue(-volume);
        sent_[i] = -volume;
    }
}

void TfrmSetVol::SpeedButton1Click() { close(); }

} // namespace velmora
