#pragma once

#include <QMainWindow>

namespace velmora {

class TMSComm;

// The console's main window: the week view of a broadcast program.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The serial line to the host; every command goes through it.
    TMSComm *MSComm1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shownOnce_ = false;
};

} // namespace velmora
