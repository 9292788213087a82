#include "frmplaymusicnow.h"

#include "common/dialogs.h"
#include "mediacontrol.h"
#include "playlist.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString songFilter =
    QStringLiteral("MP3文件|*.mp3|CD音频|*.cd|MIDI声音文件|*.mid|WAV声音文件|*.wav|所有文件|*.*");
}

TfrmPlayMusicNow::TfrmPlayMusicNow(Playlist &playlist, QWidget *parent) : QDialog(parent), playlist_(playlist)
{
    setObjectName(QStringLiteral("frmPlayMusicNow"));
    setWindowTitle(QStringLiteral("音乐播放(关闭该窗口不影响播放)"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);

    mp1 = new MediaControl(playlist_, this);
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
    connect(cb1, &QCheckBox::clicked, this, &TfrmPlayMusicNow::cb1Click);
    connect(lstbsongname, &QListWidget::itemDoubleClicked, this, &TfrmPlayMusicNow::lstbsongnameDblClick);
    connect(lstbsongname, &QListWidget::itemSelectionChanged, this, &TfrmPlayMusicNow::listSelectionChanged);
    connect(lstbsongname, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(lstbsongname->viewport()->mapToGlobal(pos)); });

    connect(&playlist_, &Playlist::changed, this, &TfrmPlayMusicNow::refresh);
    connect(&playlist_, &Playlist::polled, this, [this] {
        if (mp1->isVisible())
            mp1->refresh();
    });
    FormCreate();
}

void TfrmPlayMusicNow::FormCreate()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() - 470, area.height() - 290);
    }
    refresh();
}

void TfrmPlayMusicNow::refresh()
{
    const QScopedValueRollback<bool> showing(refreshing_, true);
    const QStringList lines = playlist_.songs();
    if (songs() != lines) {
        lstbsongname->clear();
        lstbsongname->addItems(lines);
    }
    // -1 clears both the current line and the selection.
    if (selectedSong() != playlist_.selected() || lstbsongname->currentRow() != playlist_.selected())
        lstbsongname->setCurrentRow(playlist_.selected());
    cb1->setChecked(playlist_.loop());
    mp1->refresh();
}

void TfrmPlayMusicNow::listSelectionChanged()
{
    if (!refreshing_)
        playlist_.select(selectedSong());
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

void TfrmPlayMusicNow::N3Click()
{
    FileRequest request;
    request.kind = FileRequest::Kind::OpenMany;
    request.filter = songFilter;
    playlist_.addChosen(dialogs().chooseFiles(request));
}

void TfrmPlayMusicNow::N33Click() { playlist_.removeSelected(); }

void TfrmPlayMusicNow::N1Click() { playlist_.ClearSongs(Playlist::Owner::Operator); }

void TfrmPlayMusicNow::lstbsongnameDblClick() { playlist_.restartSelected(); }

void TfrmPlayMusicNow::cb1Click(bool on) { playlist_.SetLoop(on, Playlist::Owner::Operator); }

void TfrmPlayMusicNow::sbExitClick() { hide(); }

} // namespace velmora
