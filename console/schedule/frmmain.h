#pragma once

#include <QMainWindow>

namespace velmora {

// The console's main window: the week view of a broadcast program.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};

} // namespace velmora
