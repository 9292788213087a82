#include "frmcallnow.h"

#include "instantbroadcast.h"
#include "instantplayliststore.h"
#include "outputboxes.h"
#include "playlist.h"

#include "common/dialogs.h"
#include "common/resourcelist.h"
#include "common/typedbox.h"
#include "data/channelstore.h"
#include "data/ids.h"
#include "data/sourcestore.h"
#include "hostlink/hostlink.h"
#include "users/operationlogstore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace velmora {

namespace {

const QString kSoundCard = QStringLiteral("PC声卡");
const QString kMicrophone = QStringLiteral("麦克风");
const QString kStopItem = QStringLiteral("000(停止播放)");

} // namespace

const QString TfrmcallNow::op1Filter =
    QStringLiteral("mp3文件|*.mp3|CD音频|*.cd|WAV/OGG音频文件|*.wav;*.ogg");

TfrmcallNow::TfrmcallNow(OutputBoxes &outputs, QWidget *parent) : QDialog(parent), outputs_(outputs)
{
    setObjectName(QStringLiteral("frmcallNow"));
    setWindowTitle(QStringLiteral("即时广播"));
    setModal(true);
    setFixedSize(240, 150);

    Label1 = new QLabel(QStringLiteral("输出通道"), this);
    cmboutput = new QComboBox(this);
    cmboutput->setObjectName(QStringLiteral("cmboutput"));
    Label2 = new QLabel(QStringLiteral("输入通道"), this);
    cmbinput = new QComboBox(this);
    cmbinput->setObjectName(QStringLiteral("cmbinput"));
    Label3 = new QLabel(QStringLiteral("节目编号"), this);
    cmbcontent = new QComboBox(this);
    cmbcontent->setObjectName(QStringLiteral("cmbcontent"));
    makeTypedBox(cmbcontent);
    cmbcontent->lineEdit()->setMaxLength(16);
    cmbcontent->addItem(kStopItem);
    for (int i = 1; i <= 16; ++i)
        cmbcontent->addItem(Id3(i));

    btnconfirm = new QPushButton(QStringLiteral("确认"), this);
    btnconfirm->setObjectName(QStringLiteral("btnconfirm"));
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    for (QPushButton *b : {btnconfirm, btncancel})
        b->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(cmboutput, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(cmbinput, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(cmbcontent, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnconfirm);
    buttons->addWidget(btncancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The operator's choice only; filling the list changes nothing.
    connect(cmbinput, &QComboBox::activated, this, &TfrmcallNow::cmbinputChange);
    connect(btnconfirm, &QPushButton::clicked, this, &TfrmcallNow::btnconfirmClick);
    connect(btncancel, &QPushButton::clicked, this, &TfrmcallNow::btncancelClick);
}

void TfrmcallNow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmcallNow::FormShow()
{
    guarded([this] {
        cmboutput->clear();
        cmbinput->clear();
        cmboutput->addItems(resourceItems(ChannelStore().aliases(ChannelTable::Outputs)));
        cmbinput->addItems(resourceItems(SourceStore().installedAliases()));
        cmboutput->setCurrentIndex(cmboutput->count() > 0 ? 0 : -1);
        cmbinput->setCurrentIndex(-1);
        cmbcontent->setCurrentIndex(0);
    });
}

void TfrmcallNow::cmbinputChange()
{
    // Any error here is ignored: the field keeps its state.
    try {
        const QString type = SourceStore().device(cmbinput->currentText().left(2)).type;
        if (type == kSoundCard) {
            cmbcontent->setEditText(QStringLiteral("000"));
            cmbcontent->setEnabled(false);
            FileRequest request;
            request.kind = FileRequest::Kind::OpenMany;
            request.filter = op1Filter;
            const QStringList files = dialogs().chooseFiles(request);
            if (!files.isEmpty())
                InstantPlaylistStore().replace(files);
        } else if (type == kMicrophone) {
            cmbcontent->setEditText(QStringLiteral("000"));
            cmbcontent->setEnabled(false);
        } else {
            cmbcontent->setEnabled(true);
        }
    } catch (const std::exception &) {
    }
}

void TfrmcallNow::btnconfirmClick()
{
    if (cmbinput->currentIndex() < 0) {
        notice(QStringLiteral("请选择输入通道！"));
        return;
    }
    // The host reads the item number as three digits whatever follows; a
    // shorter one would take its bytes from the next field.
    if (!isItemNumber(cmbcontent->currentText().left(3))) {
        notice(QStringLiteral("请输入节目编号！"));
        return;
    }
    guarded([this] { broadcast(); });
}

void TfrmcallNow::broadcast()
{
    const QString output = cmboutput->currentText().left(2);
    const QString input = cmbinput->currentText().left(2);
    const QString item = cmbcontent->currentText().left(3);
    const SourceDevice device = SourceStore().device(input);
    if (!isDeviceAddress(device.address))
        throw std::runtime_error("The address of source " + input.toStdString()
                                 + " is not two digits: " + device.address.toStdString());
    const Answer answer = dialogs().message({QStringLiteral("系统提示"), QStringLiteral("确定要开始广播？"),
                                             Icon::Information, Buttons::OkCancel, Answer::Ok});
    if (answer != Answer::Ok) {
        close();
        return;
    }
    PlayNow(output, input, playTypeCode(device.type), device.address, item);
    outputs_.routeInput(output.toInt(), input);
    // Whatever the source, the PC's music stops: the operator's choice,
    // which also ends alarm music.
    if (player_) {
        constexpr auto operatorAsks = Playlist::Owner::Operator;
        try {
            player_->Stop(operatorAsks);
        } catch (const std::exception &) {
        }
        if (device.type == kSoundCard) {
            player_->ClearSongs(operatorAsks);
            for (const QString &path : InstantPlaylistStore().paths())
                player_->AddSong(path, operatorAsks);
            try {
                player_->Play(operatorAsks);
            } catch (const std::exception &) {
            }
        }
    }
    OperationLogStore().LogOperation(QStringLiteral("即时广播"));
    close();
}

void TfrmcallNow::btncancelClick()
{
    if (guarded([] { InstantPlaylistStore().clear(); }))
        close();
}

} // namespace velmora
