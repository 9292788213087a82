#pragma once

#include "outputboxes.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace velmora {

// Routes the sixteen audio sources to the sixteen outputs: one box per
// output, and a quick choice that routes one source to all of them. The
// boxes keep what they show for the whole run.
class TfrmChangeChunnelNow : public QDialog, public OutputBoxes {
    Q_OBJECT
public:
    explicit TfrmChangeChunnelNow(QWidget *parent = nullptr);

    void showInput(int output, const QString &input) override;
    void routeInput(int output, const QString &input) override;
    QString inputText(int output) const override;

    // cmbinput01 … cmbinput16, by index 0 … 15.
    std::array<QComboBox *, 16> cmbinput{};
    std::array<QLabel *, 16> outputLabels{};
    QLabel *quickLabel;
    // The quick choice: the group and its 17 items "00" … "16" (ids 0 … 16).
    QGroupBox *rg;
    QButtonGroup *rgItems;
    QLabel *Label30;
    QLabel *notePicture;
    QPushButton *SpeedButton1;

public slots:
    // Sends "J" with the box's text and its output, when the text is an
    // input the host understands (two digits "00" … "16"); anything else,
    // such as a half-typed "1", sends nothing and stays in the box.
    void cmbinput01Change() { changed(1); }
    void cmbinput02Change() { changed(2); }
    void cmbinput03Change() { changed(3); }
    void cmbinput04Change() { changed(4); }
    void cmbinput05Change() { changed(5); }
    void cmbinput06Change() { changed(6); }
    void cmbinput07Change() { changed(7); }
    void cmbinput08Change() { changed(8); }
    void cmbinput09Change() { changed(9); }
    void cmbinput10Change() { changed(10); }
    void cmbinput11Change() { changed(11); }
    void cmbinput12Change() { changed(12); }
    void cmbinput13Change() { changed(13); }
    void cmbinput14Change() { changed(14); }
    void cmbinput15Change() { changed(15); }
    void cmbinput16Change() { changed(16); }
    // Routes the chosen item's input to outputs 01 … 16 in order.
    void rgClick();
    void SpeedButton1Click();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // A box left with text the host cannot take (a half-typed "1") shows
    // the input its output was last routed to again.
    void leftBox(int output);
    // The change handler of one box; throws what the send throws.
    void cmbinputChange(int output);
    // The same, from the operator: an error ends it with the error box.
    void changed(int output);
    void setBoxText(int output, const QString &text);

    // What each output was last routed to (sent, or shown for a slot).
    std::array<QString, 16> routed_;
};

} // namespace velmora
