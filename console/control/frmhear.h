#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

// Switches the sixteen monitor channels, at most one of them on. The states
// live in 监听设置 and are shown on every showing.
class TfrmHear : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHear(QWidget *parent = nullptr);

    // The legend.
    QLabel *ImgOpen;
    QLabel *ImgClose;
    QPushButton *BitBtn1;
    // Hear01 … Hear16, by index 0 … 15.
    std::array<QToolButton *, 16> Hear{};

public slots:
    void FormShow();
    // Toggles the monitor channel of the clicked button: the database first
    // (one transaction), then "C" or "G", then the log, then the buttons.
    void Hear01Click(QToolButton *button);
    void BitBtn1Click();

    // Reads every button's row: caption and picture.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
