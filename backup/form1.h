#pragma once

#include "backup.h"
#include "common/dialogs.h"

#include <QDialog>

class QLabel;
class QProgressBar;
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
    // Shown while a large file is copied.
    QProgressBar *ProgressBar1;
    // Run through the Dialogs seam by both buttons, with their own titles;
    // export saves (its button says 保存), import opens.
    FileRequest OpenDialog1;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The chosen file with the default extension added; empty on cancel.
    QString chooseFile(const QString &title, FileRequest::Kind kind);
    // Says so and returns true while a console holds the database.
    // The database in use, or not the user's to read (back up) or write
    // (restore): a box, and true.
    bool refusedBeforeChoosing(bool restore);
    // The copy's steps with its progress shown on ProgressBar1.
    CopySteps withProgress();
};

} // namespace velmora
