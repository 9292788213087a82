#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace velmora {

class WeekView;

// Deletes the selected slot of the shown program on the visible weekday only,
// or for good. Held by ScheduleCommands, which shows it modally once a slot
// is selected.
class TfrmDelTimeSlice : public QDialog {
    Q_OBJECT
public:
    // `view` is the week view the slot is selected in; it is told what
    // changed.
    explicit TfrmDelTimeSlice(WeekView &view, QWidget *parent = nullptr);

    // Removes slot `slotId` with all its rows, in one transaction. Asks,
    // refreshes and sends nothing.
    static void DelTimeSlice(const QString &slotId);

    // Names the slot and the day it is about, so the wrong one is not deleted.
    QLabel *lblSlot;
    QRadioButton *rb, *rbAll;
    QPushButton *SpeedButton1, *SpeedButton2;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    WeekView &view_;
};

} // namespace velmora
