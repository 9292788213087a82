#pragma once

#include "frmbasicset.h"
#include "frmrename.h"

#include <QObject>

namespace velmora {

// The main window's settings commands with their windows, created once at
// start. Make it a member of the main window: the windows are its children
// and must not outlive it.
class SettingsCommands : public QObject {
    Q_OBJECT
public:
    // `mainWindow` parents the windows, so they are centred on it.
    explicit SettingsCommands(QWidget *mainWindow);

    // N11: login gate, then the alias window, modal.
    void N11Click();
    // N12: login gate, then the basic settings, modal.
    void N12Click();

    TfrmRename frmRename;
    TfrmBasicSet frmBasicSet;

signals:
    // A program was renamed; the program menu must show the new name now.
    void programNamesChanged();
};

} // namespace velmora
