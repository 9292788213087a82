#pragma once

#include <QLabel>

namespace velmora {

// The row a console started again by the watcher (velmora --keep-running)
// logs: "控制台异常退出（<cause>），已自动重启".
QString restartText(const QString &cause);

// The status bar's word that the console ended by accident and was started
// again: logged once in the operation log, shown in red until an operator
// acknowledges it with a click. Main thread only.
class RestartNotice : public QLabel {
    Q_OBJECT
public:
    explicit RestartNotice(QWidget *parent = nullptr);

    // Logs and shows the cause the watcher gave this console, if any (it is
    // taken from the environment once, so a later call logs nothing).
    void logRestart();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace velmora
