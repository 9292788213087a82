// Start-up with a DB.MDB the console cannot use: one box in Chinese that
// names the file, the cause and what to do, nothing running behind it, the
// file as it was.
#include "common/settings.h"
#include "control/mpvmedia.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "schedule/startup.h"
#include "support/asnobody.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Also notes what existed while the box was up.
class WatchingDialogs : public ScriptedDialogs {
public:
    Answer message(const Message &m) override
    {
        windowsBehindBox.push_back(static_cast<int>(QApplication::topLevelWidgets().size()));
        return ScriptedDialogs::message(m);
    }
    std::vector<int> windowsBehindBox;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray goodDatabase()
{
    QTemporaryDir dir;
    createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
    return fileBytes(dir.path() + "/DB.MDB");
}

struct Case {
    const char *what;
    // Makes DB.MDB (or whatever stands under that name) in the folder.
    std::function<void(const QString &folder)> make;
    const char *cause;  // in the box's text
    const char *action; // in the box's text
    const char *password = nullptr;
};

} // namespace

TEST(StartUp, ADatabaseItCannotUseGivesOneChineseBoxAndTheConsoleEndsWithTheFileUnchanged)
{
    const QByteArray good = goodDatabase();
    const auto write = [](QByteArray bytes) {
        return [bytes](const QString &folder) { writeFile(folder + "/DB.MDB", bytes); };
    };
    const Case cases[] = {
        {"missing", [](const QString &) {}, "找不到这个文件", "数据导入与导出"},
        {"empty", write({}), "空的（0 字节）", "数据导入与导出"},
        {"cut inside a page", write(good.left(good.size() / 2 + 100)), "损坏或不完整", "数据导入与导出"},
        {"cut at a page's end", write(good.left(2 * 4096)), "损坏或不完整", "数据导入与导出"},
        {"not a database at all", write(QByteArray(8192, 'x')), "密码设置", "数据导入与导出"},
        {"someone else's tables with our key",
         [](const QString &folder) {
             SqliteDb d;
             d.open(folder + "/DB.MDB", DatabasePassword(), true);
             d.exec("CREATE TABLE 账目 (ID TEXT)", {});
             d.exec("PRAGMA journal_mode=DELETE", {});
         },
         "不是本系统的数据库", "数据导入与导出"},
        {"unencrypted",
         [](const QString &folder) {
             // Plain SQLite: no key at all.
             sqlite3 *d = nullptr;
             sqlite3_open(QFile::encodeName(folder + "/DB.MDB").constData(), &d);
             sqlite3_exec(d, "CREATE TABLE 分区设置 (ID TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(d);
         },
         "未加密", "数据导入与导出"},
        {"wrong password", write(good), "密码设置", "请先检查密码设置", "not the delivered key"},
        {"a directory", [](const QString &folder) { QDir(folder).mkdir("DB.MDB"); }, "文件夹", "数据导入与导出"},
        {"a device", [](const QString &folder) { QFile::link("/dev/zero", folder + "/DB.MDB"); }, "设备",
         "数据导入与导出"},
        {"a pipe", [](const QString &folder) { ::mkfifo(QFile::encodeName(folder + "/DB.MDB").constData(), 0600); },
         "设备或特殊文件", "数据导入与导出"},
        {"a link to itself", [](const QString &folder) { QFile::link(folder + "/DB.MDB", folder + "/DB.MDB"); },
         "循环的符号链接", "移走这个链接"},
        {"a link to nothing", [](const QString &folder) { QFile::link(folder + "/gone.MDB", folder + "/DB.MDB"); },
         "指向的文件不存在", "移走这个链接"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        c.make(dir.path());
        const QString path = dir.path() + "/DB.MDB";
        const QByteArray before = QFileInfo(path).isFile() ? fileBytes(path) : QByteArray();
        const QStringList around = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        if (c.password)
            qputenv("VELMORA_DB_PASSWORD", c.password);
        WatchingDialogs dialogs;
        MpvEngine engine;
        const int rc = runConsole(engine, dir.path());
        qunsetenv("VELMORA_DB_PASSWORD");

        EXPECT_NE(rc, 0);
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join("\n").toStdString();
        const Message &box = dialogs.messages[0];
        EXPECT_EQ(box.caption, kDatabaseUnusable);
        EXPECT_EQ(box.icon, Icon::Critical);
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(path))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.cause))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.action))) << box.text.toStdString();
        EXPECT_FALSE(box.detail.isEmpty());
        // No main window, so no timer, port or other box behind it.
        EXPECT_EQ(dialogs.windowsBehindBox, std::vector<int>{0});
        EXPECT_EQ(dm1, nullptr);
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(fileBytes(path), before);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), around);
    }
}

namespace {

// The box's text when a user other than root starts on `folder`: as root
// the test runs that part as nobody, in a child process.
QString textForAnotherUser(const QString &folder)
{
    return asNobody([&folder] {
        ScriptedDialogs dialogs;
        Tdm1 dm(folder);
        dm.DataModuleCreate();
        return dialogs.messages.size() == 1 ? dialogs.messages[0].text : QStringLiteral("<%1 boxes>").arg(dialogs.messages.size());
    });
}

} // namespace

TEST(StartUp, AUserWithoutTheRightsIsToldWhatTheAdministratorMustDo)
{
    struct RightsCase {
        const char *what;
        mode_t folderMode;
        mode_t fileMode;
        const char *expected;
    };
    const RightsCase cases[] = {
        // The user and the command by name, and the new login it needs.
        {"cannot enter the folder", 0700, 0600, "请让管理员执行 sudo adduser nobody velmora，把当前用户 nobody 加入 velmora 组，然后注销后重新登录"},
        {"cannot read the file", 0755, 0600, "请让管理员执行 sudo adduser nobody velmora"},
        {"read-only folder", 0555, 0666, "请让管理员检查该文件夹和文件的权限"},
        {"read-only file", 0777, 0444, "请让管理员检查该文件夹和文件的权限"},
    };
    for (const RightsCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/DB.MDB";
        createDatabase(path, DatabasePassword(), 1);
        const QByteArray before = fileBytes(path);
        const QByteArray folder = QFile::encodeName(dir.path());
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        const QString text = textForAnotherUser(dir.path());
        ::chmod(folder.constData(), 0700);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DB.MDB"});
    }
}
