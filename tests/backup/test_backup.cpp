#include "backup.h"
#include "form1.h"

#include "common/programfolder.h"
#include "common/qtdialogs.h"
#include "common/translations.h"
#include "common/settings.h"
#include "data/dm.h"
#include "data/schema.h"
#include "data/specialdaystore.h"
#include "data/sqlite.h"
#include "support/asnobody.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <thread>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

unsigned mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A console database whose zone 001 is called `marker`, so copies can be
// told apart by what they hold and not only by their bytes.
void makeDatabase(const QString &path, const QString &marker, const QString &key = DatabasePassword())
{
    createDatabase(path, key, 1);
    SqliteDb db;
    db.open(path, key);
    db.exec("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = '001'", {marker});
}

// What the console's data module reads from the database in `folder`.
QString markerSeenByConsole(const QString &folder)
{
    ScriptedDialogs quiet;
    Tdm1 dm(folder);
    dm.DataModuleCreate();
    if (!dm.connected())
        return QStringLiteral("<not opened: %1>").arg(quiet.texts().join(u' '));
    dm.OpenADO1("PRAGMA integrity_check");
    const QString integrity = dm.ADO1.str("integrity_check");
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("<corrupt: %1>").arg(integrity);
    dm.OpenADO1("SELECT 分区名称 FROM 分区设置 WHERE ID = ?", {"001"});
    return dm.ADO1.str("分区名称");
}

// Leaves in `folder` what a console killed right after committing `marker`
// leaves: DB.MDB without the change and a DB.MDB-wal (and -shm) holding it.
void makeCrashImage(const QString &folder, const QString &marker)
{
    QTemporaryDir live;
    const QString path = live.path() + "/DB.MDB";
    makeDatabase(path, QStringLiteral("before the crash"));
    SqliteDb db;
    db.open(path, DatabasePassword());
    db.exec("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = '001'", {marker});
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString to = folder + "DB.MDB" + suffix;
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(path + suffix, to)) << suffix;
    }
    ASSERT_GT(QFileInfo(folder + "DB.MDB-wal").size(), 0);
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && elsewhere.isValid());
        makeDatabase(db(), QStringLiteral("现用"));
        setProgramFolder(program.path());
    }
    void TearDown() override { setProgramFolder({}); }

    QString folder() const { return program.path() + "/"; }
    QString db() const { return folder() + "DB.MDB"; }
    QString other(const QString &name) const { return elsewhere.path() + "/" + name; }

    // A good backup with its own marker, chosen from another folder.
    QString backup(const QString &marker = QStringLiteral("备份"))
    {
        const QString path = other("backup.mdb");
        makeDatabase(path, marker);
        return path;
    }

    QTemporaryDir program;
    QTemporaryDir elsewhere;
};

// Holds the database as a running console does, in one of two ways.
struct Holder {
    const char *name;
    std::function<std::function<void()>(const QString &folder)> hold;
};

const Holder consoleInThisProcess{"data module", [](const QString &folder) -> std::function<void()> {
                                      auto dm = std::make_shared<Tdm1>(folder);
                                      dm->DataModuleCreate();
                                      EXPECT_TRUE(dm->connected());
                                      return [dm]() mutable { dm.reset(); };
                                  }};

const Holder consoleInAnotherProcess{
    "other process", [](const QString &folder) -> std::function<void()> {
        auto p = std::make_shared<QProcess>();
        p->start("flock", {"-s", folder + "DB.MDB", "sh", "-c", "echo locked; exec sleep 30"});
        EXPECT_TRUE(p->waitForReadyRead(10000)) << "flock did not take the lock";
        return [p] {
            p->kill();
            p->waitForFinished();
        };
    }};

} // namespace

TEST_F(Backup, ExportToANameWithoutExtensionMakesAnExactCopyWithMdbAdded)
{
    ScriptedDialogs dialogs;
    TForm1 form;
    dialogs.chooseNext({other("周一备份")});
    form.Button1Click();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest &r = dialogs.fileRequests[0];
    EXPECT_EQ(r.title, "备份到哪里?");
    // A save dialog: its button says 保存.
    EXPECT_EQ(r.kind, FileRequest::Kind::Save);
    EXPECT_FALSE(r.mustExist);
    EXPECT_EQ(r.filter, "数据库|*.mdb|所有文件|*.*");
    EXPECT_EQ(r.defaultExt, "mdb");

    EXPECT_EQ(entries(elsewhere.path()), QStringList{"周一备份.mdb"});
    EXPECT_EQ(readAll(other("周一备份.mdb")), readAll(db()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "提示");
    EXPECT_EQ(dialogs.messages[0].text, "导出成功！");
    EXPECT_EQ(dialogs.messages[0].icon, Icon::Information);
    // Owner and group may read a backup, nobody else.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(other("周一备份.mdb")), 0640 & ~mask);
}

TEST_F(Backup, ABackupIsReadableByItsOwnerAndGroupOnly)
{
    struct Case {
        const char *name;
        int before;  // -1: no file yet
        unsigned after;
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const Case cases[] = {
        {"new file", -1, 0640u & ~mask},
        {"over a file anyone reads", 0644, 0640},
        {"over a file anyone writes", 0666, 0640},
        {"over a private file", 0600, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = other("b.mdb");
        QFile::remove(target);
        if (c.before >= 0) {
            writeFile(target, "older backup");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(c.before)), 0);
        }
        ScriptedDialogs dialogs;
        exportDatabase(target);
        EXPECT_EQ(mode(target), c.after);
        EXPECT_EQ(readAll(target), readAll(db()));
    }
    // A restore keeps the database's own permissions: the console's group
    // must go on writing it.
    ASSERT_EQ(::chmod(QFile::encodeName(db()).constData(), 0660), 0);
    importDatabase(backup());
    EXPECT_EQ(mode(db()), 0660u);
}

TEST_F(Backup, TheExportDialogsButtonSaysSave)
{
    QTranslator chinese;
    ASSERT_TRUE(loadQtTranslations(chinese));
    useQtDialogs();
    QString accept;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            if (dialog->findChild<QDialogButtonBox *>()->buttonRole(b) == QDialogButtonBox::AcceptRole)
                accept = b->text();
        }
        dialog->reject();
    });
    poll.start(20);
    TForm1 form;
    form.Button1Click();
    poll.stop();
    setDefaultDialogs(nullptr);
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_TRUE(accept.startsWith(QStringLiteral("保存"))) << accept.toStdString();
}

TEST_F(Backup, ExportOverALongerFileReplacesItCompletelyAndKeepsItsPermissions)
{
    const QString target = other("old.mdb");
    writeFile(target, QByteArray(static_cast<int>(QFileInfo(db()).size()) * 3 + 17, 'x'));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    ScriptedDialogs dialogs;
    exportDatabase(target);
    EXPECT_EQ(readAll(target), readAll(db()));
    EXPECT_EQ(mode(target), 0640u);
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"old.mdb"});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Backup, CancellingTheDialogDoesNothing)
{
    for (auto button : {&TForm1::Button1Click, &TForm1::Button2Click}) {
        ScriptedDialogs dialogs;
        TForm1 form;
        const QByteArray before = readAll(db());
        (form.*button)();
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
        EXPECT_EQ(readAll(db()), before);
    }
}

TEST_F(Backup, ImportReplacesTheDatabaseAndTheConsoleOpensIt)
{
    const QString chosen = backup(QStringLiteral("恢复的"));
    const QByteArray chosenBytes = readAll(chosen);
    ScriptedDialogs dialogs;
    TForm1 form;
    dialogs.chooseNext({chosen});
    form.Button2Click();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "从哪里恢复?");
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, "导入成功！");
    EXPECT_EQ(dialogs.messages[0].caption, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, Icon::Information);
    EXPECT_EQ(readAll(db()), chosenBytes);
    EXPECT_EQ(readAll(chosen), chosenBytes);
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"backup.mdb"});
    EXPECT_EQ(markerSeenByConsole(folder()), "恢复的");
}

TEST_F(Backup, RestoresIntoTheFileTheConsoleOpensWhenTwoCasesExist)
{
    // A stray "DB.mdb" beside the console's "DB.MDB" on a case-sensitive
    // disk: the restore must land where the console looks.
    makeDatabase(folder() + "DB.mdb", QStringLiteral("旧的杂项"));
    ScriptedDialogs dialogs;
    TForm1 form;
    dialogs.chooseNext({backup(QStringLiteral("恢复的"))});
    form.Button2Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"导入成功！"});
    EXPECT_EQ(markerSeenByConsole(folder()), "恢复的");
}

TEST_F(Backup, WhileTheConsoleHoldsTheDatabaseTheWindowRefusesBeforeItsFileDialog)
{
    const QString chosen = backup();
    for (const Holder *holder : {&consoleInThisProcess, &consoleInAnotherProcess}) {
        for (const bool import : {true, false}) {
            SCOPED_TRACE(std::string(holder->name) + (import ? " import" : " export"));
            const QByteArray before = readAll(db());
            const auto release = holder->hold(folder());
            {
                ScriptedDialogs dialogs;
                TForm1 form;
                import ? form.Button2Click() : form.Button1Click();
                EXPECT_TRUE(dialogs.fileRequests.empty());
                ASSERT_EQ(dialogs.messages.size(), 1u);
                EXPECT_EQ(dialogs.messages[0].icon, Icon::Warning);
                EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("请先退出控制台程序")))
                    << dialogs.messages[0].text.toStdString();
                EXPECT_TRUE(dialogs.messages[0].text.contains(db())) << dialogs.messages[0].text.toStdString();
            }
            release();
            EXPECT_EQ(readAll(db()), before);
            EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
        }
    }
}

// A user who may not read (back up) or write (restore) the database is told
// so, by name and with the command that helps.
TEST_F(Backup, AUserWithoutTheRightsIsToldWhatTheAdministratorMustDo)
{
    const QByteArray before = readAll(db());
    struct Case {
        const char *what;
        mode_t file, folder;
        bool restore;
        const char *said;
    };
    const Case cases[] = {
        {"backup of an unreadable database", 0600, 0755, false, "不能读取数据库"},
        {"restore over a read-only database", 0644, 0755, true, "不能改写数据库"},
        {"restore into a read-only folder", 0666, 0755, true, "不能改写数据库"},
        {"backup of a readable one", 0644, 0755, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(db()).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(program.path()).constData(), c.folder), 0);
        // The window asks this before its file dialog (no widget is made in
        // the child: it is forked from a process with threads).
        const QString said = test::asNobody([&] { return databaseRightsProblem(c.restore); });
        ::chmod(QFile::encodeName(program.path()).constData(), 0700);
        ::chmod(QFile::encodeName(db()).constData(), 0600);
        if (*c.said) {
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
            EXPECT_TRUE(said.contains("sudo adduser nobody velmora")) << said.toStdString();
            EXPECT_TRUE(said.contains(db())) << said.toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
    }
    EXPECT_EQ(readAll(db()), before);
}

// A console that starts after the window looked is still kept out by the
// locks of the copy itself.
TEST_F(Backup, NothingIsCopiedWhileTheConsoleHoldsTheDatabase)
{
    const QString chosen = backup();
    for (const Holder *holder : {&consoleInThisProcess, &consoleInAnotherProcess}) {
        for (const bool import : {true, false}) {
            SCOPED_TRACE(std::string(holder->name) + (import ? " import" : " export"));
            const QByteArray before = readAll(db());
            const QByteArray chosenBefore = readAll(chosen);
            const QString target = other("新备份.mdb");
            const auto release = holder->hold(folder());
            ScriptedDialogs dialogs;
            try {
                import ? importDatabase(chosen) : exportDatabase(target);
                ADD_FAILURE() << "copied while the database was held";
            } catch (const CopyError &e) {
                const QString text = QString::fromUtf8(e.what());
                EXPECT_TRUE(text.startsWith(QStringLiteral("无法"))) << e.what();
                EXPECT_TRUE(text.contains(QStringLiteral("请先退出控制台程序"))) << e.what();
                EXPECT_TRUE(text.contains(db())) << e.what();
                EXPECT_TRUE(text.contains("in use")) << e.what();
            }
            release();
            EXPECT_EQ(readAll(db()), before);
            EXPECT_EQ(readAll(chosen), chosenBefore);
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
            EXPECT_EQ(entries(elsewhere.path()), QStringList{"backup.mdb"});
        }
    }
}

// The provider's words stay as detail under a Chinese sentence of what
// failed and what to do.
TEST_F(Backup, ErrorsSayInChineseWhatFailedAndWhatToDo)
{
    const QString chosen = backup();
    struct Case {
        const char *name;
        int err;           // from the replacement; 0: the case makes its own
        std::function<void(const CopySteps &)> run;
        QString what;      // the Chinese sentence's start
        QString todo;      // a word of what to do
        QString detail;    // the provider's words
    };
    const auto failRename = [](int err) {
        CopySteps steps;
        steps.rename = [err](const char *, const char *) {
            errno = err;
            return -1;
        };
        return steps;
    };
    const QString target = other("b.mdb");
    const Case cases[] = {
        {"read-only disk", EROFS, [&](const CopySteps &s) { exportDatabase(target, s); },
         "无法写入文件“" + target + "”", "只读", "Cannot create file \"" + target + "\". " + strerror(EROFS)},
        {"disk full", ENOSPC, [&](const CopySteps &s) { importDatabase(chosen, s); }, "无法写入文件“" + db() + "”",
         "空间不足", "Cannot create file \"" + db() + "\". " + strerror(ENOSPC)},
        {"no right", EACCES, [&](const CopySteps &s) { exportDatabase(target, s); }, "无法写入文件", "velmora 组",
         strerror(EACCES)},
        {"missing file", 0, [&](const CopySteps &) { importDatabase(other("没有.mdb")); },
         "无法打开文件“" + other("没有.mdb") + "”", "不存在", strerror(ENOENT)},
        {"a folder", 0, [&](const CopySteps &) { importDatabase(elsewhere.path()); }, "无法打开文件", "文件夹",
         strerror(EISDIR)},
        {"the database itself", 0, [&](const CopySteps &) { exportDatabase(db()); }, "无法写入文件“" + db() + "”",
         "另选一个文件", "It is the file being copied."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        try {
            c.run(c.err ? failRename(c.err) : CopySteps{});
            ADD_FAILURE() << "no error";
        } catch (const CopyError &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.startsWith(c.what)) << e.what();
            const QString sentence = text.section(QStringLiteral("详细信息"), 0, 0);
            EXPECT_TRUE(sentence.contains(c.todo)) << e.what();
            EXPECT_TRUE(text.section(QStringLiteral("详细信息"), 1).contains(c.detail)) << e.what();
        }
        EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    }
}

TEST_F(Backup, TheDatabaseItselfCannotBeChosen)
{
    ASSERT_EQ(::link(QFile::encodeName(db()).constData(), QFile::encodeName(other("hard.mdb")).constData()), 0);
    ASSERT_TRUE(QFile::link(db(), other("soft.mdb")));
    struct Case {
        const char *name;
        bool import;
        QString chosen;
        QString named; // the file the error box names
    };
    const Case cases[] = {
        {"export to DB.mdb", false, folder() + "DB.mdb", db()},
        {"export to DB (extension added)", false, folder() + "DB", db()},
        {"export to DB.MDB", false, db(), db()},
        {"import from DB.mdb", true, folder() + "DB.mdb", db()},
        {"import from a hard link", true, other("hard.mdb"), db()},
        {"export to a hard link", false, other("hard.mdb"), other("hard.mdb")},
        {"import from a symbolic link", true, other("soft.mdb"), db()},
        {"export to a symbolic link", false, other("soft.mdb"), db()},
    };
    const QByteArray before = readAll(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        TForm1 form;
        dialogs.chooseNext({c.chosen});
        c.import ? form.Button2Click() : form.Button1Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, Icon::Critical) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains("\"" + c.named + "\""))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(readAll(db()), before);
        EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
        EXPECT_EQ(entries(elsewhere.path()), QStringList({"hard.mdb", "soft.mdb"}));
        EXPECT_TRUE(QFileInfo(other("soft.mdb")).isSymLink());
    }
}

TEST_F(Backup, ImportRefusesWhatIsNotTheConsolesDatabase)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
    };
    const Case cases[] = {
        {"text file", [](const QString &p) { writeFile(p, "这不是数据库\n"); }},
        {"empty file", [](const QString &p) { writeFile(p, {}); }},
        {"another key", [](const QString &p) { makeDatabase(p, "x", QStringLiteral("另一个密码")); }},
        {"keyed, other tables",
         [](const QString &p) {
             SqliteDb d;
             d.open(p, DatabasePassword(), true);
             d.exec("CREATE TABLE 账目 (ID TEXT, 金额 TEXT)", {});
         }},
        {"one table missing",
         [](const QString &p) {
             makeDatabase(p, "x");
             SqliteDb d;
             d.open(p, DatabasePassword());
             d.exec("DROP TABLE 运行设置定时关机", {});
         }},
    };
    const QByteArray before = readAll(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir from;
        const QString chosen = from.path() + "/chosen.mdb";
        c.make(chosen);
        const QStringList around = entries(from.path());
        const QByteArray chosenBytes = readAll(chosen);

        ScriptedDialogs dialogs;
        TForm1 form;
        dialogs.chooseNext({chosen});
        form.Button2Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "提示");
        EXPECT_EQ(dialogs.messages[0].icon, Icon::Information);
        EXPECT_TRUE(dialogs.messages[0].text.contains("不能导入")) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(readAll(db()), before);
        EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
        EXPECT_EQ(entries(from.path()), around);
        EXPECT_EQ(readAll(chosen), chosenBytes);
    }
    EXPECT_EQ(markerSeenByConsole(folder()), "现用");
}

// A good backup with 64 bytes zeroed in one page: every page is checked
// before the copy, and the database stays as it was.
TEST_F(Backup, ADamagedBackupIsRefused)
{
    constexpr qint64 page = 1024;
    const QString chosen = backup(QStringLiteral("损坏的"));
    const QByteArray good = readAll(chosen);
    ASSERT_EQ(good.size() % page, 0);
    ASSERT_GT(good.size(), 14 * page);
    const struct {
        const char *what;
        qint64 at;
    } cases[] = {{"last page", good.size() - page + 200}, {"page 13", 12 * page + 200}};
    const QByteArray before = readAll(db());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = good;
        damaged.replace(c.at, 64, QByteArray(64, '\0'));
        writeFile(chosen, damaged);
        ScriptedDialogs dialogs;
        TForm1 form;
        dialogs.chooseNext({chosen});
        form.Button2Click();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"所选数据库文件已损坏(完整性检查未通过),不能导入!请另选一个完好的备份。"});
        EXPECT_EQ(readAll(db()), before);
        EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
        EXPECT_EQ(readAll(chosen), damaged);
    }
    EXPECT_EQ(markerSeenByConsole(folder()), "现用");
    // The same backup whole is taken.
    writeFile(chosen, good);
    EXPECT_NO_THROW(importDatabase(chosen));
    EXPECT_EQ(markerSeenByConsole(folder()), "损坏的");
}

// The database put in place is checked once more; when that fails, the
// replaced one comes back and nothing is left beside it.
TEST_F(Backup, AnImportWhoseResultFailsItsCheckPutsTheOldDatabaseBack)
{
    const QByteArray before = readAll(db());
    QString checked;
    CopySteps steps;
    steps.checkPlaced = [&](const QString &placed) {
        checked = placed;
        throw CopyRefused(QStringLiteral("坏了"));
    };
    EXPECT_THROW(importDatabase(backup(), steps), CopyRefused);
    EXPECT_EQ(checked, db());
    EXPECT_EQ(readAll(db()), before);
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    EXPECT_EQ(markerSeenByConsole(folder()), "现用");
    // The check the import makes by itself passes a good database.
    EXPECT_NO_THROW(checkPlacedDatabase(db()));
    ASSERT_TRUE(QFile::remove(other("backup.mdb")));
    importDatabase(backup(QStringLiteral("新的")));
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    EXPECT_EQ(markerSeenByConsole(folder()), "新的");
}

// A 10 GB file that is no database: refused at once, nothing written.
TEST_F(Backup, ImportChecksTheChosenFileBeforeCopyingIt)
{
    const QString chosen = other("huge.mdb");
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'v'));
        ASSERT_TRUE(f.resize(qint64(10) << 30));  // sparse
    }
    qint64 copied = 0;
    CopySteps steps;
    steps.progress = [&](qint64 done, qint64) { copied = std::max(copied, done); };
    steps.checkCopy = [&](const QString &) { ADD_FAILURE() << "copied before the check"; };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(importDatabase(chosen, steps), CopyRefused);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"huge.mdb"});
    EXPECT_EQ(markerSeenByConsole(folder()), "现用");
}

TEST_F(Backup, TheCheckLeavesTheChosenFileAndItsFolderAsTheyWere)
{
    const QString chosen = backup(QStringLiteral("只读盘上的"));
    const QByteArray bytes = readAll(chosen);
    ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0555), 0);
    ScriptedDialogs dialogs;
    EXPECT_NO_THROW(checkConsoleDatabase(chosen));
    EXPECT_NO_THROW(importDatabase(chosen));
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755);
    EXPECT_EQ(entries(elsewhere.path()), QStringList{"backup.mdb"});
    EXPECT_EQ(readAll(chosen), bytes);
    EXPECT_EQ(markerSeenByConsole(folder()), "只读盘上的");
}

TEST_F(Backup, ALargeCopyTellsItsProgressAndTheWindowShowsIt)
{
    // A database with room to spare after its pages: the console reads it
    // as it is.
    const QString chosen = backup(QStringLiteral("大的"));
    {
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(70) << 20));
    }
    std::vector<std::pair<qint64, qint64>> told;
    CopySteps steps;
    steps.progress = [&](qint64 done, qint64 total) { told.emplace_back(done, total); };
    importDatabase(chosen, steps);
    ASSERT_GE(told.size(), 8u);
    for (std::size_t i = 1; i < told.size(); ++i)
        EXPECT_GT(told[i].first, told[i - 1].first);
    EXPECT_EQ(told.back(), std::make_pair(qint64(70) << 20, qint64(70) << 20));
    EXPECT_EQ(markerSeenByConsole(folder()), "大的");

    // The window's bar shows during the copy and goes away after it.
    struct ShowCount : QObject {
        int shown = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            shown += e->type() == QEvent::Show;
            return false;
        }
    } count;
    ScriptedDialogs dialogs;
    TForm1 form;
    form.ProgressBar1->installEventFilter(&count);
    form.show();
    dialogs.chooseNext({other("大备份")});
    form.Button1Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"导出成功！"});
    EXPECT_GE(count.shown, 1);
    EXPECT_TRUE(form.ProgressBar1->isHidden());
    EXPECT_EQ(readAll(other("大备份.mdb")), readAll(db()));
}

TEST_F(Backup, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile)
{
    const QString chosen = backup();
    const QString target = other("old.mdb");
    writeFile(target, "an older backup");
    struct Case {
        const char *name;
        std::function<void(const CopySteps &)> run;
        QString source, destination;
    };
    const Case cases[] = {
        {"import", [&](const CopySteps &s) { importDatabase(chosen, s); }, chosen, db()},
        {"export", [&](const CopySteps &s) { exportDatabase(target, s); }, db(), target},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sourceBytes = readAll(c.source);
        const QByteArray before = readAll(c.destination);
        const QStringList folderBefore = entries(folder());
        const QStringList elsewhereBefore = entries(elsewhere.path());
        QByteArray copyAtRename;
        QString copyFolder;
        CopySteps steps;
        steps.rename = [&](const char *from, const char *) {
            copyAtRename = readAll(QFile::decodeName(from));
            copyFolder = QFileInfo(QFile::decodeName(from)).absolutePath();
            errno = EIO;
            return -1;
        };
        try {
            c.run(steps);
            ADD_FAILURE() << "the failed rename was reported as success";
        } catch (const CopyError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.destination)) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLocal8Bit(strerror(EIO)))) << e.what();
        }
        // The copy was complete and beside the destination before anything
        // was to be replaced.
        EXPECT_EQ(copyAtRename, sourceBytes);
        EXPECT_EQ(copyFolder, QFileInfo(c.destination).absolutePath());
        EXPECT_EQ(readAll(c.destination), before);
        EXPECT_EQ(entries(folder()), folderBefore);
        EXPECT_EQ(entries(elsewhere.path()), elsewhereBefore);
    }
    EXPECT_EQ(markerSeenByConsole(folder()), "现用");
}

TEST_F(Backup, AConsoleStartingDuringAnImportIsKeptOut)
{
    auto consoleStarts = [&] {
        ScriptedDialogs quiet;
        Tdm1 dm(folder());
        dm.DataModuleCreate();
        return dm.connected();
    };
    bool whileCopying = true, justAfterTheSwap = true;
    CopySteps steps;
    steps.checkCopy = [&](const QString &copy) {
        checkConsoleDatabase(copy);
        whileCopying = consoleStarts();
    };
    steps.rename = [&](const char *from, const char *to) {
        const int rc = ::rename(from, to);
        justAfterTheSwap = consoleStarts();
        return rc;
    };
    importDatabase(backup(QStringLiteral("恢复的")), steps);
    EXPECT_FALSE(whileCopying);
    EXPECT_FALSE(justAfterTheSwap);
    EXPECT_EQ(markerSeenByConsole(folder()), "恢复的");
}

TEST_F(Backup, ExportTakesInChangesStillInTheWal)
{
    makeCrashImage(folder(), QStringLiteral("崩溃前提交"));
    ScriptedDialogs dialogs;
    exportDatabase(other("b.mdb"));
    EXPECT_TRUE(dialogs.messages.empty());
    // The backup alone, without any -wal, holds the change.
    QTemporaryDir check;
    ASSERT_TRUE(QFile::copy(other("b.mdb"), check.path() + "/DB.MDB"));
    EXPECT_EQ(markerSeenByConsole(check.path() + "/"), "崩溃前提交");
    EXPECT_EQ(markerSeenByConsole(folder()), "崩溃前提交");
}

TEST_F(Backup, ExportRefusesAWalItCannotMerge)
{
    makeCrashImage(folder(), QStringLiteral("崩溃前提交"));
    qputenv("VELMORA_DB_PASSWORD", "不是这个密码");
    try {
        exportDatabase(other("b.mdb"));
        ADD_FAILURE() << "exported without the changes in the -wal";
    } catch (const CopyError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(db() + "-wal")) << e.what();
    }
    qunsetenv("VELMORA_DB_PASSWORD");
    EXPECT_EQ(entries(elsewhere.path()), QStringList{});
    // Nothing committed was lost on the way.
    EXPECT_EQ(markerSeenByConsole(folder()), "崩溃前提交");
}

TEST_F(Backup, ImportLeavesNoStaleWalForTheNewDatabase)
{
    makeCrashImage(folder(), QStringLiteral("旧库的提交"));
    const QString chosen = backup(QStringLiteral("恢复的"));
    ScriptedDialogs dialogs;
    importDatabase(chosen);
    EXPECT_EQ(readAll(db()), readAll(chosen));
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
    EXPECT_EQ(markerSeenByConsole(folder()), "恢复的");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Backup, AFailedImportKeepsTheOldDatabasesWalChanges)
{
    makeCrashImage(folder(), QStringLiteral("旧库的提交"));
    CopySteps steps;
    steps.rename = [](const char *, const char *) {
        errno = ENOSPC;
        return -1;
    };
    EXPECT_THROW(importDatabase(backup(), steps), CopyError);
    EXPECT_EQ(markerSeenByConsole(folder()), "旧库的提交");
}

TEST_F(Backup, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const QString fifo = other("backup.mdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should the import wait for a writer after all, one comes, and the
    // test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (w >= 0)
                ::close(w);
        }
    });
    const QByteArray before = readAll(db());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(importDatabase(fifo), CopyError);
    const auto took = std::chrono::steady_clock::now() - started;
    done = true;
    rescue.join();
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(readAll(db()), before);
    EXPECT_EQ(entries(folder()), QStringList{"DB.MDB"});
}

TEST_F(Backup, StaleTemporaryCopiesOfAKilledOstrelAreRemoved)
{
    const auto make = [&](const QString &name, int ageSeconds) {
        const QString path = folder() + name;
        writeFile(path, "partial copy");
        const auto when = QDateTime::currentDateTime().addSecs(-ageSeconds);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(when, QFileDevice::FileModificationTime);
        return path;
    };
    const QStringList stale = {".DB.MDB.ostrel-Ab12Cd", ".DB.MDB.ostrel-Ab12Cd-wal", ".DB.MDB.ostrel-Ab12Cd-shm",
                               ".DB.MDB.ostrel-Xy34Zw-journal"};
    for (const QString &name : stale)
        make(name, 120);
    // Another Ostrel is copying just now, or only began a moment ago.
    const QString busy = make(".DB.MDB.ostrel-Busy01", 120);
    make(".DB.MDB.ostrel-Busy01-wal", 120);
    const int busyFd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    ASSERT_GE(busyFd, 0);
    ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);
    make(".DB.MDB.ostrel-Fresh1", 5);
    // Not ours.
    make(".DB.MDB.ostrel-toolong", 120);
    make(".DB.MDB.keep", 120);
    make("notes.ostrel-Ab12Cd", 120);

    const QString chosen = backup();
    importDatabase(chosen);

    EXPECT_EQ(entries(folder()), (QStringList{".DB.MDB.keep", ".DB.MDB.ostrel-Busy01", ".DB.MDB.ostrel-Busy01-wal",
                                              ".DB.MDB.ostrel-Fresh1", ".DB.MDB.ostrel-toolong", "DB.MDB",
                                              "notes.ostrel-Ab12Cd"}));
    EXPECT_EQ(markerSeenByConsole(folder()), "备份");

    // At start the same cleaning runs on its own.
    make(".DB.MDB.ostrel-Ab12Cd", 120);
    removeStaleCopies(db());
    EXPECT_FALSE(QFileInfo::exists(folder() + ".DB.MDB.ostrel-Ab12Cd"));
    EXPECT_TRUE(QFileInfo::exists(folder() + ".DB.MDB.ostrel-Busy01"));
    ::close(busyFd);
}

TEST(BackupWindow, CarriesItsOwnIcon)
{
    // The icon lives in the library's resources; a lost resource shows here.
    TForm1 form;
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_FALSE(form.windowIcon().pixmap(32).isNull());
}

TEST_F(Backup, ADatabaseFromBeforeTheLogTimesIsTakenInAndThenUpgraded)
{
    const QString chosen = backup(QStringLiteral("旧版本"));
    test::makeLogsOld(chosen);
    ScriptedDialogs dialogs;
    importDatabase(chosen);
    EXPECT_EQ(readAll(db()), readAll(chosen));
    EXPECT_TRUE(dialogs.messages.empty());
    // The console opens it and adds the columns; Ostrel backs it up again.
    EXPECT_EQ(markerSeenByConsole(folder()), "旧版本");
    exportDatabase(other("b.mdb"));
    EXPECT_NO_THROW(checkConsoleDatabase(other("b.mdb")));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The calendar travels with the database: a backup holds the special days
// and the calendar's memory, and restoring it brings both back.
TEST_F(Backup, TheSpecialDaysGoAndComeBackWithTheDatabase)
{
    const std::vector<SpecialDay> days = {{QDate(2024, 6, 20), "03", "期末考试"}, {QDate(2024, 10, 1), "", "国庆节"}};
    const CalendarState state{true, "01", {}};
    {
        ScriptedDialogs quiet;
        Tdm1 dm(folder());
        dm.DataModuleCreate();
        ASSERT_TRUE(dm.connected());
        SpecialDayStore(dm).put(days);
        SpecialDayStore(dm).setState(state);
    }
    ScriptedDialogs dialogs;
    exportDatabase(other("b.mdb"));
    {
        Tdm1 dm(folder());
        dm.DataModuleCreate();
        ASSERT_TRUE(dm.connected());
        SpecialDayStore(dm).remove(QDate(2024, 1, 1), QDate(2024, 12, 31));
        SpecialDayStore(dm).setState({});
    }
    importDatabase(other("b.mdb"));
    Tdm1 dm(folder());
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.connected());
    EXPECT_EQ(SpecialDayStore(dm).days(), days);
    EXPECT_EQ(SpecialDayStore(dm).state(), state);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(' ').toStdString();
}
