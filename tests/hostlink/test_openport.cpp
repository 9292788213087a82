// Opening the port at start-up from the stored port number.
#include "support/ptyline.h"

#include "common/pause.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <optional>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

const QString failed = QStringLiteral("打开串口失败，请在基本设置中重新选择！");

class OpenPortTest : public ::testing::Test {
protected:
    void SetUp() override { setCommPort(&port); }
    void TearDown() override { setCommPort(nullptr); }

    void storePort(const std::optional<QString> &value)
    {
        db.dm().ExecADO1("DELETE FROM 运行设置串口");
        if (value)
            db.dm().ExecADO1("INSERT INTO 运行设置串口 (串口) VALUES (?)", {*value});
    }

    test::TestDb db;
    test::ScriptedDialogs dialogs;
    PtyLine line;
    EnvGuard com1{"VELMORA_COM1", line.slavePath().toLocal8Bit()};
    TMSComm port;
};

TEST_F(OpenPortTest, FailuresShowTheMessageAndLeaveThePortClosed)
{
    QTemporaryFile plainFile;
    ASSERT_TRUE(plainFile.open());
    struct Case {
        const char *what;
        std::optional<QString> stored;
        QByteArray device;   // empty: the test's line
        bool lineInUse = false;
        QString says;        // empty: the message of no port chosen
        bool triedAgain = false;
    };
    const auto noPort = [](const char *stored, const char *why) {
        return QStringLiteral("打开串口失败：基本设置中保存的串口“%1”%2（只能是 1 到 4，即 COM1 到 COM4），"
                              "所以没有打开任何串口设备。")
            .arg(QString::fromUtf8(stored), QString::fromUtf8(why));
    };
    const std::vector<Case> cases = {
        {"no row", std::nullopt, {}, false, {}, false},
        {"empty port", QString(""), {}, false, {}, false},
        // A stored value that is no port: named, and why.
        {"port 0", QStringLiteral("0"), {}, false, noPort("0", "不是可用的串口号"), false},
        {"port 5", QStringLiteral("5"), {}, false, noPort("5", "不是可用的串口号"), false},
        {"port 7", QStringLiteral("7"), {}, false, noPort("7", "不是可用的串口号"), false},
        {"a letter", QStringLiteral("x"), {}, false, noPort("x", "不是数字"), false},
        {"not a number", QStringLiteral("COM1"), {}, false, noPort("COM1", "不是数字"), false},
        {"missing device", QStringLiteral("1"), "/nonexistent/ttyS0", false,
         QStringLiteral("打开串口失败：COM1 的设备 /nonexistent/ttyS0不存在。"), true},
        {"not a serial line", QStringLiteral("1"), plainFile.fileName().toLocal8Bit(), false,
         QStringLiteral("打开串口失败：COM1 的设备 %1不是串口。").arg(plainFile.fileName()), true},
        {"line in use", QStringLiteral("1"), {}, true,
         QStringLiteral("打开串口失败：串口 %1（COM1）正被其他程序使用").arg(line.slavePath()), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storePort(c.stored);
        // A port that was open before is closed by a failed opening.
        port.setCommPort(1);
        port.setPortOpen(!c.lineInUse);
        TMSComm other;
        if (c.lineInUse)
            other.setPortOpen(true);
        EnvGuard device("VELMORA_COM1", c.device.isEmpty() ? line.slavePath().toLocal8Bit() : c.device);
        dialogs.messages.clear();

        OpenPort();

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, Icon::Information);
        if (c.says.isEmpty()) {
            EXPECT_EQ(dialogs.messages[0].text, failed);
        } else {
            // The device and the cause, as the status bar shows them.
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(c.says)) << dialogs.messages[0].text.toStdString();
            EXPECT_EQ(dialogs.messages[0].text, port.FailureText());
        }
        EXPECT_FALSE(port.PortOpen());
        // A device that failed is tried again; no port number, nothing to try.
        EXPECT_EQ(port.PortWanted(), c.triedAgain);
        port.setPortOpen(false);
    }
}

TEST_F(OpenPortTest, TheStoredPortIsOpenedAndCarriesCommands)
{
    EnvGuard com3("VELMORA_COM3", line.slavePath().toLocal8Bit());
    EnvGuard noCom1("VELMORA_COM1", "/nonexistent/ttyS0");
    storePort(QStringLiteral("3"));
    OpenPort();
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(port.PortOpen());
    EXPECT_EQ(port.CommPort(), 3);

    RecordingPauser pauser;
    setPauser(&pauser);
    ZoneOn("007");
    setPauser(nullptr);
    EXPECT_EQ(line.read(2000, 1), QByteArray("H007\r"));
}

// A device only root may open (as /dev/ttyS0 was on a site's PC): the
// operator learns that, not that a group is missing.
TEST(OpenPortRights, AUserWithoutRightsOnTheDeviceLearnsTheRealCause)
{
    PtyLine line;
    const QByteArray device = line.slavePath().toLocal8Bit();
    ASSERT_EQ(chown(device.constData(), 0, 0), 0);
    ASSERT_EQ(chmod(device.constData(), 0600), 0);
    EnvGuard com1{"VELMORA_COM1", device};

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody, as an operator would be.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        TMSComm port;
        port.setCommPort(1);
        try {
            port.setPortOpen(true);
        } catch (const SerialError &e) {
            const QString text = e.operatorText();
            const bool told = e.systemError() == EACCES && text.contains(QString::fromLocal8Bit(device))
                              && text.contains(QStringLiteral("只有 root 才能打开")) && !text.contains("dialout 组中");
            _exit(told ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: another error or text, 3: could not drop rights";
}

} // namespace
