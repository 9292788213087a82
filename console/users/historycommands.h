#pragma once

#include "frmrecordofalarm.h"
#include "frmrecordofop.h"

#include <QObject>

namespace velmora {

// The main window's history commands, the operation log (N23) and the alarm
// log (N24) with their windows, created once at start, and the hidden
// factory reset (N28, Ctrl+F9). Make it a member of the main window: the
// windows are its children and must not outlive it.
class HistoryCommands : public QObject {
    Q_OBJECT
public:
    // `mainWindow` parents the windows, so they are centred on it.
    explicit HistoryCommands(QWidget *mainWindow);

    // N23: login gate, then the operation log, modal.
    void N23Click();
    // N24: login gate, then the alarm log, modal.
    void N24Click();
    // N28: login gate, no operators, the question, the reset, the refresh
    // (factoryReset), the alarm mode "2" to the host, the message.
    void N28Click();
    // The reset of the database alone, moving the progress bar; all of it or
    // none of it. Throws on failure, with the bar back at 0.
    void GotoDefaule();

    TfrmRecordOfOP frmRecordOfOP;
    TfrmRecordOfAlarm frmRecordOfAlarm;

signals:
    // The database was reset: the week view and the program names must be
    // shown again.
    void factoryReset();
};

} // namespace velmora
