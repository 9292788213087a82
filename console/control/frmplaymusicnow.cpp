#include "frmplaymusicnow.h"

#include "common/dialogs.h"
#include "mediacontrol.h"
#include "mpvmedia.h"
#include "songrules.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString songFilter =
    QStringLiteral("MP3文件|*.mp3|CD音频|*.cd|MIDI声音文件|*.mid|WAV声音文件|*.wav|所有文件|*.*");
}

TfrmPlayMusicNow::TfrmPlayMusicNow(QWidget *parent)
    : QDialog(parent), owned_(std::make_unique<MpvMedia>()), media_(owned_.get())
{
    build();
}

TfrmPlayMusicNow::TfrmPlayMusicNow(Media &engine, QWidget *parent) : QDialog(parent), media_(&engine)
{
    build();
}

TfrmPlayMusicNow::~TfrmPlayMusicNow()
{
    // The panel and the timer go before the engine they read.
    timersong->stop();
    delete mp1;
    mp1 = nullptr;
}

void TfrmPlayMusicNow::build()
{
    setObjectName(QStringLiteral("frmPlayMusicNow"));
    setWindowTitle(QStringLiteral("音乐播放(关闭该窗口不影响播放)"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);

    mp1 = new MediaControl(*media_, this);
    mp1->setFixedSize(226, 229);

    lstbsongname = new QListWidget(this);
    lstbsongname->setObjectName(QStringLiteral("lstbsongname"));
    lstbsongname->setFixedSize(224, 200);
    lstbsongname->setSelectionMode(QAbstractItemView::SingleSelection);
    lstbsongname->setStyleSheet(QStringLiteral("QListWidget { background: #1f1f1f; color: white; }"));
    lstbsongname->setContextMenuPolicy(Qt::CustomContextMenu);

    // Narrow, so that the loop box fits beside them under the list.
    const auto button = [this](const QString &name, const QString &text, int width) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setFixedWidth(width);
        return b;
    };
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("+曲"), 32);
    SpeedButton4 = button(QStringLiteral("SpeedButton4"), QStringLiteral("-曲"), 32);
    SpeedButton5 = button(QStringLiteral("SpeedButton5"), QStringLiteral("清空"), 36);
    cb1 = new QCheckBox(QStringLiteral("循环播放"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    sbExit = button(QStringLiteral("sbExit"), QStringLiteral("关闭"), 36);

    PopupMenu1 = new QMenu(this);
    N33 = PopupMenu1->addAction(QStringLiteral("删除"));
    N1 = PopupMenu1->addAction(QStringLiteral("清空"));
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("添加"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton5);
    buttons->addWidget(cb1);
    buttons->addStretch();
    buttons->addWidget(sbExit);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addWidget(lstbsongname);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(mp1, 0, Qt::AlignTop);
    layout->addLayout(right);
    setFixedSize(455, 232);

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmPlayMusicNow::N3Click);
    connect(N3, &QAction::triggered, this, &TfrmPlayMusicNow::N3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmPlayMusicNow::N33Click);
    connect(N33, &QAction::triggered, this, &TfrmPlayMusicNow::N33Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmPlayMusicNow::N1Click);
    connect(N1, &QAction::triggered, this, &TfrmPlayMusicNow::N1Click);
    connect(sbExit, &QToolButton::clicked, this, &TfrmPlayMusicNow::sbExitClick);
    connect(lstbsongname, &QListWidget::itemDoubleClicked, this, &TfrmPlayMusicNow::lstbsongnameDblClick);
    connect(lstbsongname, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(lstbsongname->viewport()->mapToGlobal(pos)); });

    // Precise, so that the poll never skips the one-second window in which a
    // song counts as finished.
    timersong = new QTimer(this);
    timersong->setObjectName(QStringLiteral("timersong"));
    timersong->setTimerType(Qt::PreciseTimer);
    timersong->setInterval(1000);
    connect(timersong, &QTimer::timeout, this, &TfrmPlayMusicNow::timersongTimer);

    FormCreate();
    timersong->start();
}

void TfrmPlayMusicNow::FormCreate()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() - 470, area.height() - 290);
    }
    media_->setVolume(100);
    mp1->refresh();
}

void TfrmPlayMusicNow::showPlayer()
{
    mp1->refresh();
    show();
    raise();
    activateWindow();
}

int TfrmPlayMusicNow::selectedSong() const
{
    const QModelIndexList rows = lstbsongname->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QStringList TfrmPlayMusicNow::songs() const
{
    QStringList lines;
    for (int i = 0; i < lstbsongname->count(); ++i)
        lines << lstbsongname->item(i)->text();
    return lines;
}

void TfrmPlayMusicNow::selectSong(int index)
{
    // -1 clears both the current line and the selection.
    lstbsongname->setCurrentRow(index);
}

void TfrmPlayMusicNow::ClearSongs() { lstbsongname->clear(); }

void TfrmPlayMusicNow::AddSong(const QString &path) { lstbsongname->addItem(path); }

void TfrmPlayMusicNow::SetLoop(bool on) { cb1->setChecked(on); }

void TfrmPlayMusicNow::spbplaysongClick()
{
    if (lstbsongname->count() == 0)
        return;
    if (selectedSong() < 0)
        selectSong(0);
    media_->setURL(lstbsongname->item(selectedSong())->text());
    media_->play();
    mp1->refresh();
}

void TfrmPlayMusicNow::spbstopsongClick()
{
    media_->stop();
    media_->setURL(QString());
    mp1->refresh();
}

void TfrmPlayMusicNow::CloseMedia()
{
    media_->close();
    ClearSongs();
    mp1->refresh();
}

void TfrmPlayMusicNow::N3Click()
{
    FileRequest request;
    request.kind = FileRequest::Kind::OpenMany;
    request.filter = songFilter;
    const QStringList chosen = dialogs().chooseFiles(request);
    if (chosen.isEmpty())
        return;
    for (const QString &path : chosen)
        AddSong(path);
    // An earlier copy of the first chosen path counts as its line.
    const int first = songs().indexOf(chosen.first());
    selectSong(first);
    if (first == 0)
        spbplaysongClick();
}

void TfrmPlayMusicNow::N33Click()
{
    const int index = selectedSong();
    if (index < 0)
        return;
    delete lstbsongname->takeItem(index);
    // Nothing stays selected, so the first line follows the song that plays.
    selectSong(-1);
}

void TfrmPlayMusicNow::N1Click() { ClearSongs(); }

void TfrmPlayMusicNow::lstbsongnameDblClick()
{
    spbstopsongClick();
    spbplaysongClick();
}

void TfrmPlayMusicNow::sbExitClick() { hide(); }

void TfrmPlayMusicNow::timersongTimer()
{
    // A short song can end between two polls (the engine's position lags
    // by about the width of the window): it advances the list once. The end
    // is read first, so one that comes meanwhile is seen next time.
    const bool ended = media_->takeFinished();
    const int state = media_->playState();
    const bool endedUnseen = ended && state == Media::Stopped;
    if (endedUnseen
        || (state == Media::Playing && songFinished(media_->duration(), media_->currentPosition()))) {
        const int count = lstbsongname->count();
        if (count == 0) {
            spbstopsongClick();
        } else if (const int next = nextSong(selectedSong(), count, cb1->isChecked()); next >= 0) {
            selectSong(next);
            spbplaysongClick();
        }
    }
    if (mp1->isVisible())
        mp1->refresh();
}

} // namespace velmora
