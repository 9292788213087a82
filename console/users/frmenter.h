#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

// The login window. It has no title-bar buttons and ignores every way of
// closing it except a successful login and "取消".
class TfrmEnter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnter(QWidget *parent = nullptr);

    QComboBox *cmbyhm;
    QLineEdit *edtmm;
    QPushButton *bbtnqr;
    QPushButton *bbtnqx;
    // Shown while the accounts have no password yet: how to set one.
    QLabel *lblNoPassword;

public slots:
    void FormShow();
    void bbtnqrClick();
    void bbtnqxClick();
    // Escape and the window manager's close end up here; both are ignored.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(int result);
    bool closing_ = false;
};

} // namespace velmora
