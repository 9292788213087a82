#include "mediacontrol.h"

#include "media.h"
#include "playlist.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {
const QString mediaStyle = QStringLiteral("background: #1e2a36; color: #d8e2ec; padding: 6px;");
const QString failureStyle = QStringLiteral("background: #1e2a36; color: #ff6b6b; font-weight: bold; padding: 6px;");
} // namespace

QString mediaTime(double seconds)
{
    const long long total = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

MediaControl::MediaControl(Playlist &playlist, QWidget *parent) : QWidget(parent), playlist_(playlist)
{
    setObjectName(QStringLiteral("mp1"));

    lblMedia = new QLabel(this);
    lblMedia->setAlignment(Qt::AlignCenter);
    lblMedia->setWordWrap(true);
    lblMedia->setMinimumHeight(120);
    lblMedia->setStyleSheet(mediaStyle);

    tbPosition = new QSlider(Qt::Horizontal, this);
    tbPosition->setRange(0, 0);
    lblTime = new QLabel(mediaTime(0) + QStringLiteral(" / ") + mediaTime(0), this);

    const auto button = [this](QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    btnPlayPause = button(QStyle::SP_MediaPlay, QStringLiteral("播放"));
    btnStop = button(QStyle::SP_MediaStop, QStringLiteral("停止"));
    btnMute = button(QStyle::SP_MediaVolume, QStringLiteral("静音"));
    btnMute->setCheckable(true);
    tbVolume = new QSlider(Qt::Horizontal, this);
    tbVolume->setRange(0, 100);
    tbVolume->setToolTip(QStringLiteral("音量"));

    auto *transport = new QHBoxLayout;
    transport->setContentsMargins(0, 0, 0, 0);
    transport->addWidget(btnPlayPause);
    transport->addWidget(btnStop);
    transport->addStretch();
    transport->addWidget(btnMute);
    transport->addWidget(tbVolume, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lblMedia, 1);
    layout->addWidget(tbPosition);
    layout->addWidget(lblTime, 0, Qt::AlignRight);
    layout->addLayout(transport);

    connect(btnPlayPause, &QToolButton::clicked, &playlist_, &Playlist::playPause);
    connect(btnStop, &QToolButton::clicked, &playlist_, &Playlist::stopMedia);
    connect(tbPosition, &QSlider::sliderReleased, this, [this] { playlist_.seek(tbPosition->value()); });
    connect(tbVolume, &QSlider::valueChanged, &playlist_, &Playlist::setVolume);
    connect(btnMute, &QToolButton::toggled, &playlist_, &Playlist::setMute);
}

void MediaControl::refresh()
{
    Media *engine = playlist_.loadedMedia();
    for (QWidget *w : {static_cast<QWidget *>(btnPlayPause), static_cast<QWidget *>(btnStop),
                       static_cast<QWidget *>(btnMute), static_cast<QWidget *>(tbVolume)})
        w->setEnabled(engine != nullptr);
    if (!engine) {
        tbPosition->setEnabled(false);
        // Still loading, or never: then the operator reads why.
        const QString failure = playlist_.engineFailure();
        lblMedia->setText(failure);
        lblMedia->setToolTip(failure);
        lblMedia->setStyleSheet(failure.isEmpty() ? mediaStyle : failureStyle);
        return;
    }
    const int state = engine->playState();
    const QString url = engine->URL();
    // A song that cannot be played says why instead of standing at 0:00.
    const QString songFailure = playlist_.songFailure();
    lblMedia->setStyleSheet(songFailure.isEmpty() ? mediaStyle : failureStyle);
    lblMedia->setText(!songFailure.isEmpty() ? songFailure : url.isEmpty() ? QString() : QFileInfo(url).fileName());
    lblMedia->setToolTip(songFailure.isEmpty() ? url : url + u'\n' + songFailure);

    const bool playing = state == Media::Playing;
    btnPlayPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    btnPlayPause->setToolTip(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));

    const bool loaded = state == Media::Playing || state == Media::Paused;
    const double duration = loaded ? engine->duration() : 0;
    const double position = loaded ? engine->currentPosition() : 0;
    if (!tbPosition->isSliderDown()) {
        const QSignalBlocker block(tbPosition);
        tbPosition->setRange(0, static_cast<int>(duration));
        tbPosition->setValue(static_cast<int>(position));
    }
    tbPosition->setEnabled(loaded && duration > 0);
    lblTime->setText(mediaTime(position) + QStringLiteral(" / ") + mediaTime(duration));

    const bool muted = engine->mute();
    {
        const QSignalBlocker block(btnMute);
        btnMute->setChecked(muted);
    }
    btnMute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    if (!tbVolume->isSliderDown()) {
        const QSignalBlocker block(tbVolume);
        tbVolume->setValue(engine->volume());
    }
}

} // namespace velmora
