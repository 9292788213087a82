#pragma once

#include <QDialog>

class QFrame;
class QToolButton;

namespace velmora {

// "开关电源": switches all power circuits on or off. Modal.
class TfrmOpenPowerNow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpenPowerNow(QWidget *parent = nullptr);

    QFrame *Panel1;
    QToolButton *btnAllOpen, *btnAllClose, *bbtnReturn;

public slots:
    void btnAllOpenClick();
    void btnAllCloseClick();
    void bbtnReturnClick();
    // The window shows no circuit states: only the progress bar moves.
    void RefreshPage();
};

} // namespace velmora
