#pragma once

#include "frmchangepassword.h"
#include "frmenter.h"
#include "frmusermanage.h"

namespace velmora {

// The main window's login, logout, user management and password change
// commands, with their three windows, created once at start. Make it a member
// of the main window: the windows are its children and must not outlive it.
class UserCommands {
public:
    // `mainWindow` parents the windows, so they are centred on it.
    explicit UserCommands(QWidget *mainWindow);

    // N25 and sbEnter: the login window, modal.
    void N25Click();
    // N27 and sbExit: log out.
    void N27Click();
    // N26: login gate, then administrators only, then user management, modal.
    void N26Click();
    // N37: login gate, then the password change, modal.
    void N37Click();

    TfrmEnter frmEnter;
    TfrmUserManage frmUserManage;
    TfrmChangePassword frmChangePassword;
};

} // namespace velmora
