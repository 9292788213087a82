#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

class Tdm1;

// One row of 用户设置. `password` is the stored form (see password.h).
struct UserRow {
    long long id = 0;
    QString name;
    QString password;
    QString power;
};

// Every statement on the users table (用户设置): the login, the user
// management windows and the operation log window's user list.
class UserStore {
public:
    explicit UserStore(Tdm1 &dm);
    // On the console's data module, dm1.
    UserStore();

    // Every user in stored order; the password is left empty.
    std::vector<UserRow> list();
    // 姓名 of every user, in the order they were added.
    QStringList names();
    // The user called `name` (the first if several); none when there is no
    // such row.
    std::optional<UserRow> find(const QString &name);
    // Whether a user other than row `exceptId` is called `name`.
    bool nameTaken(const QString &name, long long exceptId);
    // How many users have the right `power`.
    int countWithPower(const QString &power);

    // `password` is the stored form.
    void add(const QString &name, const QString &password, const QString &power);
    void update(long long id, const QString &name, const QString &power);
    void update(long long id, const QString &name, const QString &power, const QString &password);
    void setPassword(long long id, const QString &password);
    void setPassword(const QString &name, const QString &password);
    void remove(long long id);

private:
    Tdm1 &dm_;
};

} // namespace velmora
