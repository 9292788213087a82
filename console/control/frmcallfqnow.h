#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QToolButton;

namespace velmora {

class ZonePage;

// "即时呼叫": calls zones one by one or all at once and ends the call, which
// brings every zone back to the state it had before. Modal; every showing
// starts on page 0.
class TfrmCallFQNow : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCallFQNow(QWidget *parent = nullptr);

    // P001 … P032 by number.
    QToolButton *P(int number) const;
    int page() const;

    QFrame *Panel1;
    QToolButton *btnUp, *btnNext, *bbAllCall, *BitBtn1, *BitBtn2;
    ZonePage *zones;
    // Hidden: the pictures of a zone off and on.
    QLabel *ImgFQClose, *ImgFQOpen;

public slots:
    void FormShow();
    void btnUpClick();
    void btnNextClick();
    // One handler for all 32 zone buttons; `button` is 1 … 32.
    void P001Click(int button);
    void bbAllCallClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void SetFlag(int button);
    void RefreshPage();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
