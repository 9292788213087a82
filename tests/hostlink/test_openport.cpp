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
    };
    const std::vector<Case> cases = {
        {"no row", std::nullopt, {}},
        {"port 0", QStringLiteral("0"), {}},
        {"empty port", QString(""), {}},
        {"port 5", QStringLiteral("5"), {}},
        {"not a number", QStringLiteral("COM1"), {}},
        {"missing device", QStringLiteral("1"), "/nonexistent/ttyS0"},
        {"not a serial line", QStringLiteral("1"), plainFile.fileName().toLocal8Bit()},
        {"line in use", QStringLiteral("1"), {}, true},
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
        EXPECT_EQ(dialogs.messages[0].text, failed);
        EXPECT_EQ(dialogs.messages[0].icon, Icon::Information);
        EXPECT_FALSE(port.PortOpen());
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

// A user outside the group that owns the device gets EACCES; the console
// then names the group instead of the usual "choose another port".
TEST(OpenPortRights, AUserWithoutRightsOnTheDeviceLearnsWhichGroupGrantsThem)
{
    PtyLine line;
    const QByteArray device = line.slavePath().toLocal8Bit();
    ASSERT_EQ(chmod(device.constData(), 0600), 0);
    EnvGuard com1{"VELMORA_COM1", device};

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody, as an operator outside dialout would be.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        TMSComm port;
        port.setCommPort(1);
        try {
            port.setPortOpen(true);
        } catch (const SerialError &e) {
            _exit(e.systemError() == EACCES ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: another error, 3: could not drop rights";

    const QString text = noPortRightsText(QString::fromLocal8Bit(device));
    EXPECT_TRUE(text.contains("dialout"));
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(device)));
    EXPECT_TRUE(text.contains("权限"));
}

} // namespace
