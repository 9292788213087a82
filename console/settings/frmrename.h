#pragma once

#include "aliasgrid.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace velmora {

// "别名设置": the aliases of every numbered resource, one tab per table.
class TfrmRename : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRename(QWidget *parent = nullptr);

    // The tabs in order: sources, outputs, zones, power circuits, volume
    // controllers, monitors, alarm inputs, programs.
    std::array<TAliasGrid *, 8> tabs{};

    QTabWidget *pc;
    QTableWidget *lvVs, *lvGF, *lvFQ, *lvPower, *lvVolume, *lvJT, *lvAlarm, *lvExe;
    QLineEdit *edtVS, *edtGF, *edtFQ, *edtPower, *edtVolume, *edtJT, *edtAlarm, *edtExe;
    QPushButton *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6, *SpeedButton7,
        *SpeedButton8, *SpeedButton9;
    QPushButton *SpeedButton1;

public slots:
    void FormShow();
    void UpdateVs() { tabs[0]->Update(); }

    void lvVsClick() { tabs[0]->lvClick(); }
    void lvGFClick() { tabs[1]->lvClick(); }
    void lvFQClick() { tabs[2]->lvClick(); }
    void lvPowerClick() { tabs[3]->lvClick(); }
    void lvVolumeClick() { tabs[4]->lvClick(); }
    void lvJTClick() { tabs[5]->lvClick(); }
    void lvAlarmClick() { tabs[6]->lvClick(); }
    void lvExeClick() { tabs[7]->lvClick(); }
    void SpeedButton2Click() { tabs[0]->SpeedButtonClick(); }
    void SpeedButton3Click() { tabs[1]->SpeedButtonClick(); }
    void SpeedButton4Click() { tabs[2]->SpeedButtonClick(); }
    void SpeedButton5Click() { tabs[3]->SpeedButtonClick(); }
    void SpeedButton6Click() { tabs[4]->SpeedButtonClick(); }
    void SpeedButton7Click() { tabs[5]->SpeedButtonClick(); }
    void SpeedButton8Click() { tabs[6]->SpeedButtonClick(); }
    void SpeedButton9Click() { tabs[7]->SpeedButtonClick(); }

signals:
    // A program got a new name: the program menu shows it at once.
    void programNamesChanged();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
