#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace velmora {

// The user list, kept by administrators. Passwords are never listed.
class TfrmUserManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserManage(QWidget *parent = nullptr);

    QTreeWidget *lvUser;
    QLineEdit *edtName;
    QLineEdit *edtPassword;
    QComboBox *cmbPower;
    QPushButton *sbAdd;
    QPushButton *sbMod;
    QPushButton *sbDel;
    QPushButton *SpeedButton1;

public slots:
    void FormShow();
    void lvUserClick();
    void sbAddClick();
    void sbModClick();
    void sbDelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTreeWidgetItem *selectedLine() const;
    // Scrolls the list to the line of `name`, so a change is seen at once.
    void showLineOf(const QString &name);
};

} // namespace velmora
