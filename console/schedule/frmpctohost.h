#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;
class QPushButton;

namespace velmora {

// The sync window: asks whether to download the shown program, or all
// programs, to the host and has the download (download.h) do it. Held by
// ScheduleCommands; shown modally after the main window has sent "T".
class TfrmPcToHost : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPcToHost(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QRadioButton *rb, *rbAll;
    QPushButton *SpeedButton1, *SpeedButton2;
    // "取消同步": shown while all programs go; a click takes effect before
    // the next program.
    QPushButton *sbCancel;

public slots:
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void sbCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool cancelAsked_ = false;
};

} // namespace velmora
