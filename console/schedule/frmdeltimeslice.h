#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace velmora {

class WeekView;

// Deletes the selected slot of the shown program on the visible weekday only,
// or for good.
class TfrmDelTimeSlice : public QDialog {
    Q_OBJECT
public:
    // `view` shows the program it deletes from; by default the parent, when
    // that is a week view (the main window).
    explicit TfrmDelTimeSlice(QWidget *parent = nullptr, WeekView *view = nullptr);

    // Removes slot `slotId` with all its rows, in one transaction. Asks,
    // refreshes and sends nothing.
    static void DelTimeSlice(const QString &slotId);

    QRadioButton *rb, *rbAll;
    QPushButton *SpeedButton1, *SpeedButton2;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    WeekView *view_;
};

inline TfrmDelTimeSlice *frmDelTimeSlice = nullptr;

} // namespace velmora
