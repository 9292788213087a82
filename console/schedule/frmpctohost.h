#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;
class QPushButton;

namespace velmora {

// Downloads the shown program, or all programs, to the host.
class TfrmPcToHost : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPcToHost(QWidget *parent = nullptr);

    // Clears program `id` in the host and sends every slot of it. Throws
    // SlotFrameError, before anything is sent, when a slot of the program
    // cannot make a well-formed frame.
    static void DownLoadExe(const QString &id);
    static void DownLoadTimeSlice(const QString &slotId);

    QLabel *Label1, *Label2;
    QRadioButton *rb, *rbAll;
    QPushButton *SpeedButton1, *SpeedButton2;

public slots:
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

inline TfrmPcToHost *frmPcToHost = nullptr;

// Downloads the shown program right after an edit, without the window and
// without pausing the host's running program. A slot that cannot be sent is
// reported and ends the download. Returns whether everything was sent.
bool DownloadShownProgram();

} // namespace velmora
