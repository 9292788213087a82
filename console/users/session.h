#pragma once

#include <QObject>
#include <QString>

namespace velmora {

// Tells the main window when somebody logs in or out, so it can switch its
// login entries (N25, sbEnter) and logout entries (N27, sbExit).
class Session : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool loggedIn() const;

signals:
    void loginChanged(bool loggedIn);
};

// The one session notifier of the console.
Session &session();

// The only writers of CurrentUser and CurrentPower.
void LogIn(const QString &user, const QString &power);
void LogOut();

// First run: the account "管理员" has no password yet, so anyone may log in
// as it. The login window and the main window say so until it gets one.
bool administratorWithoutPassword();
// What the main window's status bar says while "管理员" is logged in
// without a password; empty otherwise.
QString passwordReminder();

// The login gate of every gated command: without a login it shows
// "未登录,请先登录！" and returns false.
bool CheckLogin();

} // namespace velmora
