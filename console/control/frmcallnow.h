#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class OutputBoxes;
class Playlist;

// Instant broadcast: plays one item of one installed source on one output
// at once, outside the schedule, or a list of files through the PC sound
// card. The routing goes through the channel window's boxes.
class TfrmcallNow : public QDialog {
    Q_OBJECT
public:
    TfrmcallNow(OutputBoxes &outputs, QWidget *parent = nullptr);

    // The music player that plays the sound card's files; none: no music.
    void setPlayer(Playlist *player) { player_ = player; }

    QLabel *Label1;
    QComboBox *cmboutput;
    QLabel *Label2;
    QComboBox *cmbinput;
    QLabel *Label3;
    QComboBox *cmbcontent;
    QPushButton *btnconfirm;
    QPushButton *btncancel;

    // The file filter of op1, the sound card's file dialog.
    static const QString op1Filter;

public slots:
    void FormShow();
    void cmbinputChange();
    void btnconfirmClick();
    void btncancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void broadcast();

    OutputBoxes &outputs_;
    Playlist *player_ = nullptr;
};

} // namespace velmora
