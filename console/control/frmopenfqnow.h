#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QToolButton;

namespace velmora {

class ZonePage;

// "开关分区": the 128 zones as pages of 32 buttons; a click switches one zone
// on or off, two buttons switch all zones. Modal; every showing starts on
// page 0.
class TfrmOpenFqNow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpenFqNow(QWidget *parent = nullptr);

    // P001 … P032 by number.
    QToolButton *P(int number) const;
    int page() const;

    QFrame *Panel1;
    QToolButton *btnUp, *btnNext, *btnAllOpen, *btnAllClose, *bbtnReturn;
    ZonePage *zones;
    // Hidden: holds the picture of a zone being called.
    QLabel *im2;

public slots:
    void FormShow();
    void btnUpClick();
    void btnNextClick();
    // One handler for all 32 zone buttons; `button` is 1 … 32.
    void P001Click(int button);
    void btnAllOpenClick();
    void btnAllCloseClick();
    void bbtnReturnClick();
    // Caption and picture of every zone button of the page.
    void RefreshPage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The pictures of the page after a bulk switch.
    void showStates();
    int otherControls() const;
};

} // namespace velmora
