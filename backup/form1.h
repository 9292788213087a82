#pragma once

#include "common/dialogs.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

// Ostrel's one window: export and import of the console's database.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1;
    QPushButton *Button2;
    // Run through the Dialogs seam by both buttons, with their own titles.
    FileRequest OpenDialog1;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The chosen file with the default extension added; empty on cancel.
    QString chooseFile(const QString &title);
};

} // namespace velmora
