#include "frmbasicset.h"

#include "portswitch.h"
#include "settingsrules.h"
#include "settingswidgets.h"

#include "common/clock.h"
#include "common/settings.h"
#include "common/state.h"
#include "data/runsettingsstore.h"
#include "data/schema.h"
#include "data/sourcestore.h"
#include "hostlink/alarmstore.h"
#include "hostlink/hostlink.h"
#include "hostlink/serialdevices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kShutdownAt = QStringLiteral("当前设置的定时关机时间为:");
const QString kNoShutdown = QStringLiteral("当前没有设置定时关机");
const QString kChanged = QStringLiteral("修改成功！");

// The index of a stored number from `first` to `last`, -1 for anything else.
int storedIndex(const QString &stored, int first, int last)
{
    bool ok = false;
    const int n = stored.trimmed().toInt(&ok);
    return ok && n >= first && n <= last ? n - first : -1;
}

// The port tab's failures, under "失败" as the port change's always were.
void failed(const QString &text)
{
    dialogs().message({QStringLiteral("失败"), text, Icon::Question, Buttons::Ok, Answer::Ok});
}

QWidget *page(QTabWidget *pc, const char *name, const QString &caption)
{
    auto *w = new QWidget(pc);
    w->setObjectName(QString::fromLatin1(name));
    pc->addTab(w, caption);
    return w;
}

// A tab holding one radio group and its "修改" below it.
void radioTab(QWidget *tab, TRadioGroup *group, QPushButton *change)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(change);
    auto *column = new QVBoxLayout(tab);
    column->addWidget(group);
    column->addStretch();
    column->addLayout(buttons);
}

} // namespace

TfrmBasicSet::TfrmBasicSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBasicSet"));
    setWindowTitle(QStringLiteral("基本设置"));
    setModal(true);
    resize(640, 480);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    buildPortTab();
    buildAlarmModeTab();
    buildSourcesTab();
    buildShutdownTab();
    buildAlarmMusicTab();

    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("完成"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton1Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc, 1);
    layout->addLayout(buttons);
}

void TfrmBasicSet::buildPortTab()
{
    QWidget *tab = page(pc, "TabSheet1", QStringLiteral("串口选择"));
    rgCom = new TRadioGroup(QStringLiteral("串口"), {"COM1", "COM2", "COM3", "COM4"}, tab);
    rgCom->setObjectName(QStringLiteral("rgCom"));
    SpeedButton5 = makeButton(tab, "SpeedButton5", QStringLiteral("修改"));
    connect(SpeedButton5, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton5Click);

    auto *mapping = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        lblComDevice[i] = new QLabel(tab);
        lblComDevice[i]->setObjectName(QStringLiteral("lblComDevice%1").arg(i + 1));
        lblComDevice[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        mapping->addWidget(lblComDevice[i]);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(rgCom);
    top->addLayout(mapping, 1);

    lvDevices = makeReportList(tab, "lvDevices", {"设备", "厂商与型号", "保存为"});
    lvDevices->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvDevices->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    sbFindDevices = makeButton(tab, "sbFindDevices", QStringLiteral("查找串口设备"));
    sbUseDevice = makeButton(tab, "sbUseDevice", QStringLiteral("设为所选COM口"));
    sbLineCheck = makeButton(tab, "sbLineCheck", QStringLiteral("线路检测"));
    lblConfigRights = new QLabel(tab);
    lblConfigRights->setObjectName(QStringLiteral("lblConfigRights"));
    lblConfigRights->setWordWrap(true);
    lblConfigRights->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    connect(sbFindDevices, &QPushButton::clicked, this, &TfrmBasicSet::sbFindDevicesClick);
    connect(sbUseDevice, &QPushButton::clicked, this, &TfrmBasicSet::sbUseDeviceClick);
    connect(sbLineCheck, &QPushButton::clicked, this, &TfrmBasicSet::sbLineCheckClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sbFindDevices);
    buttons->addWidget(sbUseDevice);
    buttons->addStretch();
    buttons->addWidget(sbLineCheck);
    buttons->addWidget(SpeedButton5);
    auto *column = new QVBoxLayout(tab);
    column->addLayout(top);
    column->addWidget(lvDevices, 1);
    column->addWidget(lblConfigRights);
    column->addLayout(buttons);
}

void TfrmBasicSet::showPortMapping()
{
    for (int i = 0; i < 4; ++i)
        lblComDevice[i]->setText(comMappingText(i + 1));
    const QString problem = configWriteProblem();
    lblConfigRights->setText(problem);
    lblConfigRights->setVisible(!problem.isEmpty());
    sbUseDevice->setEnabled(problem.isEmpty());
}

void TfrmBasicSet::buildAlarmModeTab()
{
    QWidget *tab = page(pc, "TabSheet2", QStringLiteral("报警模式"));
    rgAlarmModal = new TRadioGroup(QStringLiteral("报警模式"), alarmModeItems(), tab, 2);
    rgAlarmModal->setObjectName(QStringLiteral("rgAlarmModal"));
    SpeedButton4 = makeButton(tab, "SpeedButton4", QStringLiteral("修改"));
    connect(SpeedButton4, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton4Click);
    radioTab(tab, rgAlarmModal, SpeedButton4);
}

void TfrmBasicSet::buildSourcesTab()
{
    QWidget *tab = page(pc, "TabSheet3", QStringLiteral("音源设置"));
    lvVs = makeReportList(tab, "lvVs", {"ID", "音源类型", "地址码", "音源别名"});
    cmbVS = new QComboBox(tab);
    cmbVS->setObjectName(QStringLiteral("cmbVS"));
    cmbVS->addItems(sourceTypes());
    cmbVS->setMinimumWidth(110);
    cmbVS->setCurrentIndex(-1);
    cmbAddr = new QComboBox(tab);
    cmbAddr->setObjectName(QStringLiteral("cmbAddr"));
    cmbAddr->addItems(sourceAddresses());
    cmbAddr->setMinimumWidth(70);
    cmbAddr->setCurrentIndex(-1);
    SpeedButton2 = makeButton(tab, "SpeedButton2", QStringLiteral("修改"));
    SpeedButton3 = makeButton(tab, "SpeedButton3", QStringLiteral("删除"));
    Label5 = new QLabel(QStringLiteral("请注意,修改了程序涉及到的音源,有可能导致该程序播放不正常,建议在编程之前设置好音源."
                                       "如果音源有变动,请重新检查程序的正确性!"),
                        tab);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    Label5->setStyleSheet(QStringLiteral("QLabel { color: green; }"));

    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("音源类型"), tab));
    fields->addWidget(cmbVS);
    fields->addWidget(new QLabel(QStringLiteral("音源地址码"), tab));
    fields->addWidget(cmbAddr);
    fields->addStretch();
    fields->addWidget(SpeedButton2);
    fields->addWidget(SpeedButton3);
    auto *column = new QVBoxLayout(tab);
    column->addWidget(lvVs, 1);
    column->addLayout(fields);
    column->addWidget(Label5);

    connect(lvVs, &QTableWidget::cellClicked, this, &TfrmBasicSet::lvVsClick);
    connect(lvVs, &QTableWidget::itemSelectionChanged, this, &TfrmBasicSet::lvVsClick);
    connect(cmbVS, &QComboBox::currentIndexChanged, this, &TfrmBasicSet::cmbVSChange);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton3Click);
}

void TfrmBasicSet::buildShutdownTab()
{
    QWidget *tab = page(pc, "TabSheet4", QStringLiteral("自动关机"));
    Label3 = new QLabel(tab);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("设置关机时间为"), tab);
    Label4->setObjectName(QStringLiteral("Label4"));
    dtp = new QTimeEdit(tab);
    dtp->setObjectName(QStringLiteral("dtp"));
    dtp->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    rbYes = new QRadioButton(QStringLiteral("定时关机"), tab);
    rbYes->setObjectName(QStringLiteral("rbYes"));
    rbNo = new QRadioButton(QStringLiteral("手动关机"), tab);
    rbNo->setObjectName(QStringLiteral("rbNo"));
    SpeedButton6 = makeButton(tab, "SpeedButton6", QStringLiteral("修改"));

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(Label4);
    timeRow->addWidget(dtp);
    timeRow->addStretch();
    auto *choice = new QHBoxLayout;
    choice->addWidget(rbYes);
    choice->addWidget(rbNo);
    choice->addStretch();
    choice->addWidget(SpeedButton6);
    auto *column = new QVBoxLayout(tab);
    column->addWidget(Label3);
    column->addLayout(timeRow);
    column->addLayout(choice);
    column->addStretch();

    connect(rbYes, &QRadioButton::toggled, this, &TfrmBasicSet::rbNoClick);
    connect(rbNo, &QRadioButton::toggled, this, &TfrmBasicSet::rbNoClick);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmBasicSet::SpeedButton6Click);
}

void TfrmBasicSet::buildAlarmMusicTab()
{
    QWidget *tab = page(pc, "TabSheet5", QStringLiteral("报警音乐"));
    lvAlarmMusic = makeReportList(tab, "lvAlarmMusic", {"ID", "报警名称", "报警音乐"});
    edtMusic = new QLineEdit(tab);
    edtMusic->setObjectName(QStringLiteral("edtMusic"));
    sbChoose = makeButton(tab, "sbChoose", QStringLiteral("浏览"));
    sbChange = makeButton(tab, "sbChange", QStringLiteral("修改"));
    op1.kind = FileRequest::Kind::Open;
    op1.filter = QStringLiteral("MP3|*.mp3|CD|*.CD|WAV|*.WAV");

    auto *row = new QHBoxLayout;
    row->addWidget(edtMusic, 1);
    row->addWidget(sbChoose);
    row->addWidget(sbChange);
    lblDefaultMusic = new QLabel(QStringLiteral("默认报警音乐（报警路没有报警音乐或无法播放时播放）："), tab);
    lblDefaultMusic->setObjectName(QStringLiteral("lblDefaultMusic"));
    edtDefaultMusic = new QLineEdit(tab);
    edtDefaultMusic->setObjectName(QStringLiteral("edtDefaultMusic"));
    sbChooseDefault = makeButton(tab, "sbChooseDefault", QStringLiteral("浏览"));
    sbChangeDefault = makeButton(tab, "sbChangeDefault", QStringLiteral("修改"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addWidget(edtDefaultMusic, 1);
    defaultRow->addWidget(sbChooseDefault);
    defaultRow->addWidget(sbChangeDefault);
    auto *column = new QVBoxLayout(tab);
    column->addWidget(lvAlarmMusic, 1);
    column->addLayout(row);
    column->addWidget(lblDefaultMusic);
    column->addLayout(defaultRow);

    connect(sbChoose, &QPushButton::clicked, this, &TfrmBasicSet::sbChooseClick);
    connect(sbChange, &QPushButton::clicked, this, &TfrmBasicSet::sbChangeClick);
    connect(sbChooseDefault, &QPushButton::clicked, this, &TfrmBasicSet::sbChooseDefaultClick);
    connect(sbChangeDefault, &QPushButton::clicked, this, &TfrmBasicSet::sbChangeDefaultClick);
}

void TfrmBasicSet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmBasicSet::FormShow()
{
    guarded([this] {
        RunSettingsStore settings;
        rgCom->setItemIndex(storedIndex(settings.commPort(), 1, 4));
        showPortMapping();
        rgAlarmModal->setItemIndex(storedIndex(settings.alarmMode(), 0, 6));

        std::vector<QStringList> sources;
        for (const SourceRow &s : SourceStore().rows())
            sources.push_back({s.id, s.type, s.address, s.name});
        fillReportList(lvVs, sources);

        dtp->setTime(clock().now().time());
        if (const std::optional<QString> time = settings.shutdownTime()) {
            showShutdown(*time);
            const QTime at = QTime::fromString(*time, QStringLiteral("HH:mm:ss"));
            if (at.isValid())
                dtp->setTime(at);
            rbYes->setChecked(true);
        } else {
            showShutdown({});
            rbNo->setChecked(true);
        }
        rbNoClick();

        std::vector<QStringList> music;
        for (const AlarmInputRow &a : AlarmStore().inputs())
            music.push_back({a.id, a.name, a.music});
        fillReportList(lvAlarmMusic, music);
        edtDefaultMusic->setText(settings.defaultAlarmMusic());
    });
    pc->setCurrentIndex(3);
}

void TfrmBasicSet::showShutdown(const QString &time)
{
    Label3->setText(time.isEmpty() ? kNoShutdown : kShutdownAt + time);
}

void TfrmBasicSet::SpeedButton5Click()
{
    const int port = rgCom->itemIndex() + 1;
    QString failure;
    const bool switched = switchCommPort(port, &failure);
    showPortMapping();
    if (!switched) {
        failed(failure.isEmpty() ? QStringLiteral("打开串口失败,请重新选择！!") : failure);
        return;
    }
    guarded([port] {
        RunSettingsStore().setCommPort(port);
        notice(kChanged);
    });
}

void TfrmBasicSet::sbFindDevicesClick()
{
    QStringList mapped;
    for (int port = 1; port <= 4; ++port)
        mapped << comMapping(port).device;
    std::vector<QStringList> rows;
    for (const SerialDevice &d : listSerialDevices(mapped)) {
        const QString shown = d.name.isEmpty() || QFileInfo(d.path).fileName() == d.name
                                  ? d.path
                                  : QStringLiteral("%1（%2）").arg(d.path, d.name);
        rows.push_back({shown, d.description, d.preferredPath()});
    }
    fillReportList(lvDevices, rows);
    if (rows.empty())
        notice(QStringLiteral("没有找到串口设备。请检查 USB 串口适配器是否插好。"));
}

void TfrmBasicSet::sbUseDeviceClick()
{
    const int line = selectedLine(lvDevices);
    const int port = rgCom->itemIndex() + 1;
    if (line < 0 || port < 1) {
        notice(QStringLiteral("请先选择一个COM口和一个串口设备！"));
        return;
    }
    const QString device = cellText(lvDevices, line, 2);
    QString failure;
    bool opened = true;
    const bool stored = guarded([&] { opened = useComDevice(port, device, &failure); });
    showPortMapping();
    if (!stored)
        return;
    QString text = QStringLiteral("COM%1 已设为 %2。").arg(port).arg(device);
    if (comMapping(port).source == ComMapping::Source::Environment)
        text += QStringLiteral("\n但环境变量 VELMORA_COM%1 仍然指定了 %2，设置了该变量时 config.ini 中的设置不起作用。")
                    .arg(port)
                    .arg(comMapping(port).device);
    if (!opened) {
        failed(text + u'\n' + failure);
        return;
    }
    notice(kChanged + u'\n' + text);
}

void TfrmBasicSet::sbLineCheckClick()
{
    const LineCheck check = checkLine();
    showPortMapping();
    if (check.accepted)
        notice(check.text);
    else
        failed(check.text);
}

void TfrmBasicSet::SpeedButton4Click()
{
    const int mode = rgAlarmModal->itemIndex();
    if (mode < 0)
        return;
    guarded([mode] {
        RunSettingsStore().setAlarmMode(mode);
        // The console's own alarm path follows the stored mode at once,
        // whatever becomes of the command.
        AlarmMode = QString::number(mode);
        // Only a written "S" has reached the host: the line may break during
        // the send as well as be closed before it.
        const bool hostTold = SetAlarmMode(QString::number(mode));
        if (hostTold)
            notice(kChanged);
        else
            notice(QStringLiteral("报警模式已保存,但串口没有打开,主机没有收到新的报警模式！"));
    });
}

void TfrmBasicSet::lvVsClick()
{
    const int line = selectedLine(lvVs);
    if (line < 0)
        return;
    cmbAddr->setEnabled(true);
    cmbVS->setCurrentIndex(cmbVS->findText(cellText(lvVs, line, 1)));
    cmbVSChange();
    if (typeTakesAddress(cmbVS->currentText()))
        cmbAddr->setCurrentIndex(cmbAddr->findText(cellText(lvVs, line, 2)));
}

void TfrmBasicSet::cmbVSChange()
{
    const bool takesAddress = typeTakesAddress(cmbVS->currentText());
    if (!takesAddress)
        cmbAddr->setCurrentIndex(-1);
    cmbAddr->setEnabled(takesAddress);
}

void TfrmBasicSet::SpeedButton2Click()
{
    const int line = selectedLine(lvVs);
    if (line < 0)
        return;
    const QString type = cmbVS->currentText();
    const QString address = typeTakesAddress(type) ? cmbAddr->currentText() : QString();
    if (typeNeedsAddress(type) && address.isEmpty()) {
        notice(QStringLiteral("请输入地址码！"));
        return;
    }
    guarded([&] {
        SourceStore().setDevice(cellText(lvVs, line, 0), type, address);
        setCellText(lvVs, line, 1, type);
        setCellText(lvVs, line, 2, address);
    });
}

void TfrmBasicSet::SpeedButton3Click()
{
    const int line = selectedLine(lvVs);
    if (line < 0)
        return;
    guarded([&] {
        SourceStore().setDevice(cellText(lvVs, line, 0), QString(), QString());
        setCellText(lvVs, line, 1, QString());
        setCellText(lvVs, line, 2, QString());
    });
}

void TfrmBasicSet::rbNoClick() { dtp->setEnabled(!rbNo->isChecked()); }

void TfrmBasicSet::SpeedButton6Click()
{
    if (rbYes->isChecked()) {
        const QString time = shutdownText(dtp->time());
        guarded([&] {
            RunSettingsStore().setShutdownTime(time);
            showShutdown(time);
        });
    } else if (rbNo->isChecked()) {
        guarded([&] {
            RunSettingsStore().setShutdownTime(std::nullopt);
            showShutdown({});
        });
    }
}

void TfrmBasicSet::sbChooseClick()
{
    const QStringList files = dialogs().chooseFiles(op1);
    if (!files.isEmpty())
        edtMusic->setText(files.front());
}

void TfrmBasicSet::sbChangeClick()
{
    const int line = selectedLine(lvAlarmMusic);
    if (line < 0)
        return;
    const QString music = edtMusic->text();
    guarded([&] {
        AlarmStore().setMusic(cellText(lvAlarmMusic, line, 0), music);
        setCellText(lvAlarmMusic, line, 2, music);
    });
}

void TfrmBasicSet::sbChooseDefaultClick()
{
    const QStringList files = dialogs().chooseFiles(op1);
    if (!files.isEmpty())
        edtDefaultMusic->setText(files.front());
}

void TfrmBasicSet::sbChangeDefaultClick()
{
    const QString music = edtDefaultMusic->text().isEmpty() ? shippedAlarmSound() : edtDefaultMusic->text();
    guarded([&] {
        RunSettingsStore().setDefaultAlarmMusic(music);
        edtDefaultMusic->setText(music);
    });
}

void TfrmBasicSet::SpeedButton1Click() { accept(); }

} // namespace velmora
