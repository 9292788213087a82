#include "frmrename.h"

#include "settingswidgets.h"

#include "common/dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

QStringList idAnd(const char *aliasHeading) { return {QStringLiteral("ID"), QString::fromUtf8(aliasHeading)}; }

const std::array<AliasTab, 8> &aliasTabs()
{
    static const std::array<AliasTab, 8> tabs = {{
        {AliasTable::Sources, "音源别名", {"ID", "音源类型", "地址码", "音源别名"}, "lvVs", "edtVS", "SpeedButton2"},
        {AliasTable::Outputs, "输出通道别名", idAnd("功放名称"), "lvGF", "edtGF", "SpeedButton3"},
        {AliasTable::Zones, "分区别名", idAnd("分区名称"), "lvFQ", "edtFQ", "SpeedButton4"},
        {AliasTable::PowerCircuits, "电源别名", idAnd("电源名称"), "lvPower", "edtPower", "SpeedButton5"},
        {AliasTable::VolumeControllers, "音量控制器别名", idAnd("音量控制器名称"), "lvVolume", "edtVolume",
         "SpeedButton6"},
        {AliasTable::Monitors, "监听器别名", idAnd("监听名称"), "lvJT", "edtJT", "SpeedButton7"},
        {AliasTable::AlarmInputs, "报警路别名", idAnd("报警名称"), "lvAlarm", "edtAlarm", "SpeedButton8"},
        {AliasTable::Programs, "程序别名", idAnd("程序名称"), "lvExe", "edtExe", "SpeedButton9"},
    }};
    return tabs;
}

} // namespace

TfrmRename::TfrmRename(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("别名设置"));
    setModal(true);
    resize(720, 480);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const AliasTab &tab = aliasTabs()[i];
        tabs[i] = new TAliasGrid(tab, pc);
        pc->addTab(tabs[i], tab.caption);
        connect(tabs[i], &TAliasGrid::aliasChanged, this, [this](AliasTable table) {
            if (table == AliasTable::Programs)
                emit programNamesChanged();
        });
    }
    auto grid = [this](std::size_t i) { return tabs[i]; };
    lvVs = grid(0)->lv, edtVS = grid(0)->edt, SpeedButton2 = grid(0)->SpeedButton;
    lvGF = grid(1)->lv, edtGF = grid(1)->edt, SpeedButton3 = grid(1)->SpeedButton;
    lvFQ = grid(2)->lv, edtFQ = grid(2)->edt, SpeedButton4 = grid(2)->SpeedButton;
    lvPower = grid(3)->lv, edtPower = grid(3)->edt, SpeedButton5 = grid(3)->SpeedButton;
    lvVolume = grid(4)->lv, edtVolume = grid(4)->edt, SpeedButton6 = grid(4)->SpeedButton;
    lvJT = grid(5)->lv, edtJT = grid(5)->edt, SpeedButton7 = grid(5)->SpeedButton;
    lvAlarm = grid(6)->lv, edtAlarm = grid(6)->edt, SpeedButton8 = grid(6)->SpeedButton;
    lvExe = grid(7)->lv, edtExe = grid(7)->edt, SpeedButton9 = grid(7)->SpeedButton;

    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("完成"));
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc, 1);
    layout->addLayout(buttons);
}

void TfrmRename::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmRename::FormShow()
{
    guarded([this] {
        for (TAliasGrid *tab : tabs)
            tab->Update();
    });
}

} // namespace velmora
