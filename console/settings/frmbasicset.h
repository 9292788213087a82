#pragma once

#include "common/dialogs.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

namespace velmora {

class TRadioGroup;

// "基本设置": the serial port, the alarm mode, the device on each audio
// source input, the daily shutdown and the alarm music. Each tab stores its
// setting with its own "修改"; "完成" only closes.
class TfrmBasicSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBasicSet(QWidget *parent = nullptr);

    QTabWidget *pc;
    // "串口选择": the COM number, what each leads to, the serial devices
    // present (a site's adapter is stored for a COM number in config.ini),
    // and the line check.
    TRadioGroup *rgCom;
    QPushButton *SpeedButton5;
    QLabel *lblComDevice[4];
    QPushButton *sbFindDevices;
    QTableWidget *lvDevices;
    QPushButton *sbUseDevice;
    QLabel *lblConfigRights;
    QPushButton *sbLineCheck;
    // "报警模式"
    TRadioGroup *rgAlarmModal;
    QPushButton *SpeedButton4;
    // "音源设置"
    QTableWidget *lvVs;
    QComboBox *cmbVS, *cmbAddr;
    QPushButton *SpeedButton2, *SpeedButton3;
    QLabel *Label5;
    // "自动关机"
    QLabel *Label3, *Label4;
    QTimeEdit *dtp;
    QRadioButton *rbYes, *rbNo;
    QPushButton *SpeedButton6;
    // "报警音乐"
    QTableWidget *lvAlarmMusic;
    QLineEdit *edtMusic;
    QPushButton *sbChoose, *sbChange;
    FileRequest op1;
    // The default alarm sound: played for an input without music of its own
    // or whose music cannot be played.
    QLabel *lblDefaultMusic;
    QLineEdit *edtDefaultMusic;
    QPushButton *sbChooseDefault, *sbChangeDefault;

    QPushButton *SpeedButton1;

public slots:
    void FormShow();
    void SpeedButton5Click();
    void sbFindDevicesClick();
    void sbUseDeviceClick();
    void sbLineCheckClick();
    void SpeedButton4Click();
    void lvVsClick();
    void cmbVSChange();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void rbNoClick();
    void SpeedButton6Click();
    void sbChooseClick();
    void sbChangeClick();
    void sbChooseDefaultClick();
    // Stores the default alarm sound; an empty edit brings back the siren
    // shipped with the programs.
    void sbChangeDefaultClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPortTab();
    void showPortMapping();
    void buildAlarmModeTab();
    void buildSourcesTab();
    void buildShutdownTab();
    void buildAlarmMusicTab();
    void showShutdown(const QString &time);
};

} // namespace velmora
