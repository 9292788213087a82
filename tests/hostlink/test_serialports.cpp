// Where COM1 … COM4 lead (environment, config.ini, default), the serial
// devices of a PC (a device folder of our own with pseudo-terminals standing
// in for the lines), the operator's text for each reason a port fails to
// open, a failed port change keeping the old port's wanted state, and the
// line check.
#include "support/ptyline.h"

#include "common/clock.h"
#include "common/inifile.h"
#include "common/pause.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostlink/porterror.h"
#include "hostlink/serialdevices.h"
#include "settings/portswitch.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

// A PC of our own: a device folder, the system's device information and a
// data folder; no VELMORA_COMn set.
class FakePc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(dev);
        QDir().mkpath(sys);
        QDir().mkpath(data);
        setDeviceFolder(dev);
        setSysFolder(sys);
        setProgramFolder(data);
    }
    void TearDown() override
    {
        setDeviceFolder({});
        setSysFolder({});
        setProgramFolder({});
    }
    void config(const QByteArray &text) { writeFile(data + "config.ini", text); }

    QTemporaryDir root;
    QString dev = root.filePath("dev") + "/";
    QString sys = root.filePath("sys") + "/";
    QString data = root.filePath("data") + "/";
    EnvGuard com1{"VELMORA_COM1", ""}, com2{"VELMORA_COM2", ""}, com3{"VELMORA_COM3", ""}, com4{"VELMORA_COM4", ""};
};

const QString kFtdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

// Built-in ttyS0 (a chip) and ttyS1 (none), an FTDI adapter on ttyUSB0 with
// its maker and model in sysfs, an ACM device known only by its stable
// name, and a stable name whose adapter is unplugged.
class FakeDevices : public FakePc {
protected:
    void SetUp() override
    {
        FakePc::SetUp();
        link(s0.slavePath(), dev + "ttyS0");
        link(s1.slavePath(), dev + "ttyS1");
        link(usb.slavePath(), dev + "ttyUSB0");
        link(acm.slavePath(), dev + "ttyACM0");
        link("../../ttyUSB0", dev + "serial/by-id/" + kFtdi);
        link("../../ttyACM0", dev + "serial/by-id/usb-Arduino_Uno_7563331-if00");
        link("../../ttyUSB7", dev + "serial/by-id/usb-Gone_Adapter_99-if00-port0");
        writeFile(sys + "class/tty/ttyS0/type", "4\n");
        writeFile(sys + "class/tty/ttyS1/type", "0\n");
        writeFile(sys + "devices/usb1/1-1/manufacturer", "FTDI\n");
        writeFile(sys + "devices/usb1/1-1/product", "FT232R USB UART\n");
        QDir().mkpath(sys + "devices/usb1/1-1/1-1:1.0");
        link("../../../devices/usb1/1-1/1-1:1.0", sys + "class/tty/ttyUSB0/device");
    }

    PtyLine s0, s1, usb, acm;
};

} // namespace

TEST(DataFolder, TheInstalledProgramsKeepTheirDataApartAnyOtherBuildBesideItself)
{
    QTemporaryDir dir;
    const QString opt = dir.filePath("opt/velmora");
    QDir().mkpath(opt);
    link(opt, dir.filePath("linked"));
    EXPECT_EQ(dataFolderFor(opt + "/", opt, "/var/opt/velmora"), "/var/opt/velmora/");
    EXPECT_EQ(dataFolderFor(dir.filePath("linked"), opt, "/var/opt/velmora"), "/var/opt/velmora/");
    EXPECT_EQ(dataFolderFor(dir.filePath("build/bin"), opt, "/var/opt/velmora"), dir.filePath("build/bin") + "/");
    EXPECT_EQ(dataFolderFor(opt, opt, ""), opt + "/");
    // Tests and tools that point the programs at a folder find the data there.
    setProgramFolder(dir.path());
    EXPECT_EQ(DataFolder(), dir.path() + "/");
    setProgramFolder({});
}

TEST_F(FakePc, TheEnvironmentThenConfigIniThenTheBuiltInPortNameTheDevice)
{
    config("[About]\nProductName=x\n[serialports]\ncom1 = /dev/serial/by-id/usb-a\nCOM2=\n; COM3=/dev/ttyUSB3\n");
    EnvGuard env4("VELMORA_COM4", "/dev/pts/9");
    struct Case {
        int port;
        QString device;
        ComMapping::Source source;
    };
    const std::vector<Case> cases = {
        {1, "/dev/serial/by-id/usb-a", ComMapping::Source::Config},
        {2, dev + "ttyS1", ComMapping::Source::Default},
        {3, dev + "ttyS2", ComMapping::Source::Default},
        {4, "/dev/pts/9", ComMapping::Source::Environment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        const ComMapping m = comMapping(c.port);
        EXPECT_EQ(m.device, c.device);
        EXPECT_EQ(m.source, c.source);
    }
    EnvGuard env1("VELMORA_COM1", "/dev/pts/8");
    EXPECT_EQ(comMapping(1).device, "/dev/pts/8");

    // Stored as the tab stores it, the rest of the file kept.
    storeComDevice(3, "/dev/ttyACM0");
    EXPECT_EQ(comMapping(3).device, "/dev/ttyACM0");
    EXPECT_EQ(comMapping(3).source, ComMapping::Source::Config);
    EXPECT_EQ(IniFile(configFile()).readString("About", "ProductName", {}), "x");
}

TEST_F(FakeDevices, TheListHoldsAnsweringBuiltInPortsAndAdaptersByTheirStableNames)
{
    PtyLine mapped;
    const std::vector<SerialDevice> devices = listSerialDevices({mapped.slavePath(), "/nonexistent/ttyUSB3"});
    QStringList rows;
    for (const SerialDevice &d : devices)
        rows << QStringList{d.path, d.name, d.description, d.preferredPath()}.join(" | ");
    const QString byId = dev + "serial/by-id/";
    const QStringList expected = {
        dev + "ttyS0 | ttyS0 | 主板串口 | " + dev + "ttyS0",
        dev + "ttyACM0 | ttyACM0 | Arduino Uno 7563331 | " + byId + "usb-Arduino_Uno_7563331-if00",
        dev + "ttyUSB0 | ttyUSB0 | FTDI FT232R USB UART | " + byId + kFtdi,
        mapped.slavePath() + " | " + QFileInfo(mapped.slavePath()).fileName() + " | 伪终端 | " + mapped.slavePath(),
    };
    EXPECT_EQ(rows, expected) << rows.join("\n").toStdString();
}

TEST_F(FakeDevices, EachComShowsItsDeviceAndWhetherItIsThere)
{
    config("[SerialPorts]\nCOM1=" + (dev + "serial/by-id/" + kFtdi).toUtf8() + "\nCOM3=" + dev.toUtf8()
           + "serial/by-id/usb-Gone_Adapter_99-if00-port0\n");
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    EnvGuard env4("VELMORA_COM4", plain.fileName().toLocal8Bit());
    EXPECT_EQ(comMappingText(1), "COM1：" + dev + "serial/by-id/" + kFtdi + "（FTDI FT232R USB UART，ttyUSB0，已连接）");
    EXPECT_EQ(comMappingText(2), "COM2：" + dev + "ttyS1（主板串口，没有应答）");
    EXPECT_EQ(comMappingText(3), "COM3：" + dev + "serial/by-id/usb-Gone_Adapter_99-if00-port0（Gone Adapter 99，未连接）");
    EXPECT_EQ(comMappingText(4), "COM4：" + plain.fileName() + "（不是串口） 由环境变量 VELMORA_COM4 指定");
}

// The console started from its folder, no environment variable: config.ini
// names COM1 by a link to the host's line, and an alarm frame arrives.
TEST_F(FakeDevices, APortMappedInConfigIniCarriesCommandsAndAlarms)
{
    config("[SerialPorts]\nCOM1=" + (dev + "serial/by-id/" + kFtdi).toUtf8() + "\n");
    test::TestDb db;
    test::ScriptedDialogs dialogs;
    TMSComm port;
    setCommPort(&port);
    OpenPort();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join("\n").toStdString();
    ASSERT_TRUE(port.PortOpen());
    RecordingPauser pauser;
    setPauser(&pauser);
    ZoneOn("005");
    setPauser(nullptr);
    EXPECT_EQ(usb.read(2000, 1), QByteArray("H005\r"));
    usb.write("X005\r");
    QByteArray received;
    QObject::connect(&port, &TMSComm::OnComm, [&] { received += port.Input(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == "X005\r"; }, 3000)) << received.toStdString();
    setCommPort(nullptr);
}

// What the operator reads for each cause, from the facts the system gives.
TEST(PortFailureText, EachCauseNamesTheDeviceAndWhatToDo)
{
    PortFailure base;
    base.port = 1;
    base.device = "/dev/ttyUSB0";
    const auto with = [&](const std::function<void(PortFailure &)> &change) {
        PortFailure f = base;
        change(f);
        return portFailureText(f);
    };
    const auto rights = [&](PortFailure &f) {
        f.error = EACCES;
        f.deviceKnown = true;
        f.mode = "crw-rw----";
        f.owner = "root";
        f.ownerIsRoot = true;
        f.group = "dialout";
        f.groupMayUse = true;
        f.user = "op";
    };
    struct Case {
        const char *what;
        QString text;
        QStringList mustHold;
    };
    const std::vector<Case> cases = {
        {"missing", with([](PortFailure &f) { f.error = ENOENT; }), {"COM1", "/dev/ttyUSB0", "不存在"}},
        {"not a serial line", with([](PortFailure &f) { f.step = PortFailure::Step::NotSerial; }),
         {"COM1", "/dev/ttyUSB0", "不是串口"}},
        {"outside the group", with(rights),
         {"/dev/ttyUSB0", "dialout 组", "op 不在该组中", "sudo adduser op dialout", "注销后重新登录"}},
        {"in the group from the next login",
         with([&](PortFailure &f) {
             rights(f);
             f.inGroupListed = true;
         }),
         {"/dev/ttyUSB0", "op 已加入 dialout 组", "请注销后重新登录"}},
        {"only root",
         with([&](PortFailure &f) {
             rights(f);
             f.mode = "crw-------";
             f.group = "root";
             f.groupIsRoot = true;
             f.groupMayUse = false;
         }),
         {"/dev/ttyUSB0", "只有 root 才能打开", "crw------- root:root"}},
        {"busy", with([](PortFailure &f) {
             f.step = PortFailure::Step::Lock;
             f.error = EWOULDBLOCK;
             f.holder = "velmora，进程 812";
         }),
         {"/dev/ttyUSB0", "正被其他程序使用（velmora，进程 812）"}},
        {"busy, exclusive", with([](PortFailure &f) { f.error = EBUSY; }), {"/dev/ttyUSB0", "正被其他程序使用"}},
        {"built-in port without a chip", with([](PortFailure &f) {
             f.device = "/dev/ttyS3";
             f.step = PortFailure::Step::Setup;
             f.error = EIO;
             f.builtInPort = true;
         }),
         {"/dev/ttyS3", "没有应答"}},
        {"anything else", with([](PortFailure &f) { f.error = EIO; }), {"/dev/ttyUSB0", "无法打开"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.text.startsWith("打开串口失败：")) << c.text.toStdString();
        for (const QString &part : c.mustHold)
            EXPECT_TRUE(c.text.contains(part)) << c.text.toStdString() << " lacks " << part.toStdString();
    }
    // "Log in again" is advice for a group matter only.
    EXPECT_FALSE(cases[0].text.contains("注销"));
    EXPECT_FALSE(cases[4].text.contains("注销"));
}

namespace {

// Opens COM1 in a child process with other rights and hands back what the
// operator would read. `drop` runs in the child before the opening.
QString failureAs(const std::function<bool()> &drop)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        if (!drop())
            _exit(3);
        TMSComm port;
        port.setCommPort(1);
        QByteArray text = "opened";
        try {
            port.setPortOpen(true);
        } catch (const SerialError &e) {
            text = e.operatorText().toUtf8();
            if (port.FailureText() != e.operatorText())
                text = "FailureText differs";
        }
        (void)!::write(fds[1], text.constData(), static_cast<size_t>(text.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return QString::fromUtf8(text);
}

// As nobody, in no group but `gid`.
bool becomeNobody(gid_t gid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(65534) == 0;
}

} // namespace

// The real causes on real devices: what the system reports decides the text.
TEST(PortFailureCause, TheSystemsAnswerDecidesTheText)
{
    const passwd *nobody = ::getpwuid(65534);
    const struct group *dialout = ::getgrnam("dialout");
    if (!nobody || !dialout || ::geteuid() != 0)
        GTEST_SKIP() << "needs root, nobody and the dialout group";
    const QString nobodyName = QString::fromLocal8Bit(nobody->pw_name);
    const gid_t dialoutGid = dialout->gr_gid;
    const gid_t nobodyGroup = nobody->pw_gid;

    PtyLine line;
    const QByteArray device = line.slavePath().toLocal8Bit();
    EnvGuard com1{"VELMORA_COM1", device};

    ASSERT_EQ(::chown(device.constData(), 0, dialoutGid), 0);
    ASSERT_EQ(::chmod(device.constData(), 0660), 0);
    QString text = failureAs([] { return becomeNobody(1); });
    EXPECT_TRUE(text.contains(line.slavePath())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo adduser %1 dialout").arg(nobodyName))) << text.toStdString();

    // nobody's own group, which this process does not carry: a login
    // started before the user joined it.
    ASSERT_EQ(::chown(device.constData(), 0, nobodyGroup), 0);
    text = failureAs([] { return becomeNobody(1); });
    EXPECT_TRUE(text.contains(QStringLiteral("已加入"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("请注销后重新登录"))) << text.toStdString();

    ASSERT_EQ(::chown(device.constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(device.constData(), 0600), 0);
    text = failureAs([nobodyGroup] { return becomeNobody(nobodyGroup); });
    EXPECT_TRUE(text.contains(QStringLiteral("只有 root 才能打开（crw------- root:root）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(line.slavePath())) << text.toStdString();

    // Missing, not a serial line and busy, as this user.
    TMSComm port;
    port.setCommPort(1);
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    struct Case {
        QByteArray device;
        QString says;
    };
    TMSComm holder;
    holder.setCommPort(1);
    const std::vector<Case> cases = {
        {"/nonexistent/ttyUSB0", "/nonexistent/ttyUSB0不存在"},
        {plain.fileName().toLocal8Bit(), plain.fileName() + "不是串口"},
        {device, QStringLiteral("正被其他程序使用（本程序，进程 %1）").arg(::getpid())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        EnvGuard env{"VELMORA_COM1", c.device};
        if (c.device == device)
            holder.setPortOpen(true);
        QString failed;
        try {
            port.setPortOpen(true);
        } catch (const SerialError &e) {
            failed = e.operatorText();
        }
        EXPECT_TRUE(failed.contains(c.says)) << failed.toStdString();
        EXPECT_EQ(port.FailureText(), failed);
        port.setPortOpen(false);
    }
}

TEST_F(FakePc, WritingTheMappingNeedsTheDataFoldersGroup)
{
    EXPECT_EQ(configWriteProblem(), QString());
    const struct group *dialout = ::getgrnam("dialout");
    if (!dialout || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and a group";
    // The data folder as the package makes it: setgid, for its group only.
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 02770), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        if (!becomeNobody(65534))
            _exit(3);
        const QByteArray text = configWriteProblem().toUtf8();
        (void)!::write(fds[1], text.constData(), static_cast<size_t>(text.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QString said = QString::fromUtf8(text);
    EXPECT_TRUE(said.contains("只有 dialout 组的成员才能修改串口映射")) << said.toStdString();
    EXPECT_TRUE(said.contains(data)) << said.toStdString();
}

// A failed port change while the line is down: the old port stays wanted
// and comes back by itself once its device is there.
TEST(PortChange, AFailedChangeKeepsTheOldPortWantedWhileItIsDown)
{
    QTemporaryDir dir;
    const QString com1Link = dir.filePath("com1");
    PtyLine line;
    EnvGuard com1{"VELMORA_COM1", com1Link.toLocal8Bit()};
    EnvGuard com3{"VELMORA_COM3", "/nonexistent/ttyS2"};
    TMSComm port;
    setCommPort(&port);
    port.setCommPort(1);
    EXPECT_THROW(port.setPortOpen(true), SerialError);
    ASSERT_TRUE(port.PortWanted());

    QString failure;
    EXPECT_FALSE(switchCommPort(3, &failure));
    EXPECT_TRUE(failure.contains("/nonexistent/ttyS2")) << failure.toStdString();
    EXPECT_EQ(port.CommPort(), 1);
    EXPECT_TRUE(port.PortWanted());
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(port.FailureText().contains(com1Link)) << port.FailureText().toStdString();

    // The device comes back: the silent retry finds it.
    link(line.slavePath(), com1Link);
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.PortOpen(); }, 8000));
    EXPECT_EQ(port.FailureText(), QString());

    // Not wanted before: a failed change leaves it closed and not tried.
    port.setPortOpen(false);
    EXPECT_FALSE(switchCommPort(3, &failure));
    EXPECT_FALSE(port.PortWanted());
    EXPECT_FALSE(port.PortOpen());
    setCommPort(nullptr);
}

TEST(LineCheck, SaysWhetherTheDeviceTookTheTimeCommand)
{
    PtyLine line;
    EnvGuard com1{"VELMORA_COM1", line.slavePath().toLocal8Bit()};
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5))};
    RecordingPauser pauser;
    setClock(&clock);
    setPauser(&pauser);
    TMSComm port;
    setCommPort(&port);
    port.setCommPort(1);
    port.setPortOpen(true);

    LineCheck check = checkLine();
    EXPECT_TRUE(check.accepted);
    EXPECT_TRUE(check.text.contains("COM1")) << check.text.toStdString();
    EXPECT_TRUE(check.text.contains(line.slavePath())) << check.text.toStdString();
    EXPECT_EQ(line.read(2000, 1), QByteArray("T2403051430052\r"));
    EXPECT_EQ(pauser.waits(), std::vector<int>{500});

    // The host's end is gone: the write is refused and the check says so.
    line.closeMaster();
    check = checkLine();
    EXPECT_FALSE(check.accepted);
    EXPECT_TRUE(check.text.contains("写入串口 " + line.slavePath())) << check.text.toStdString();

    port.setPortOpen(false);
    check = checkLine();
    EXPECT_FALSE(check.accepted);
    EXPECT_TRUE(check.text.contains("串口没有打开")) << check.text.toStdString();

    setCommPort(nullptr);
    setPauser(nullptr);
    setClock(nullptr);
}
