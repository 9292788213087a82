#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

// Changes the logged-in user's own password.
class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassword(QWidget *parent = nullptr);

    QLabel *Label4;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;

public slots:
    void FormShow();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
