// The port class on a real pseudo-terminal: line settings, exclusive use,
// failures to open, and the receive event.
#include "support/ptyline.h"

#include "hostlink/mscomm.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <termios.h>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

class PortTest : public ::testing::Test {
protected:
    PtyLine line;
    EnvGuard com1{"VELMORA_COM1", line.slavePath().toLocal8Bit()};
};

TEST_F(PortTest, OpensRaw9600EightNoneOneWithoutFlowControl)
{
    TMSComm port;
    port.setCommPort(1);
    port.setPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    // The master reads the settings of the console's side.
    termios tio{};
    ASSERT_EQ(tcgetattr(line.masterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(PortTest, ASecondOpenerOfTheSameLineIsRefused)
{
    TMSComm first, second;
    first.setCommPort(1);
    second.setCommPort(1);
    first.setPortOpen(true);
    EXPECT_THROW(second.setPortOpen(true), SerialError);
    EXPECT_FALSE(second.PortOpen());

    // The first keeps working, and once it lets go the line is free again.
    first.Output("H001\r");
    EXPECT_EQ(line.read(2000, 1), QByteArray("H001\r"));
    first.setPortOpen(false);
    EXPECT_NO_THROW(second.setPortOpen(true));
    EXPECT_TRUE(second.PortOpen());
    second.Output("I001\r");
    EXPECT_EQ(line.read(2000, 1), QByteArray("I001\r"));
}

TEST(Port, DevicesThatAreNoSerialLineFailAndStayClosed)
{
    QTemporaryFile plainFile;
    ASSERT_TRUE(plainFile.open());
    const QByteArray devices[] = {"/nonexistent/ttyUSB9", plainFile.fileName().toLocal8Bit(), "/dev/null"};
    for (const QByteArray &device : devices) {
        SCOPED_TRACE(device.toStdString());
        EnvGuard com2("VELMORA_COM2", device);
        TMSComm port;
        port.setCommPort(2);
        EXPECT_THROW(port.setPortOpen(true), SerialError);
        EXPECT_FALSE(port.PortOpen());
        EXPECT_THROW(port.Output("Q\r"), SerialError);
    }
}

TEST(Port, WithoutASettingComThreeIsTtyS2)
{
    qunsetenv("VELMORA_COM3");
    TMSComm port;
    port.setCommPort(3);
    try {
        port.setPortOpen(true);
    } catch (const SerialError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/dev/ttyS2"))) << e.what();
        EXPECT_FALSE(port.PortOpen());
        return;
    }
    GTEST_SKIP() << "this machine has a working /dev/ttyS2";
}

TEST(Port, PortNumbersOutsideOneToFourAndChangesWhileOpenAreRefused)
{
    TMSComm port;
    for (int bad : {0, 5, -1})
        EXPECT_THROW(port.setCommPort(bad), SerialError) << bad;
    EXPECT_EQ(port.CommPort(), 1);
    PtyLine line;
    EnvGuard com4("VELMORA_COM4", line.slavePath().toLocal8Bit());
    port.setCommPort(4);
    port.setPortOpen(true);
    EXPECT_THROW(port.setCommPort(2), SerialError);
    EXPECT_EQ(port.CommPort(), 4);
}

TEST_F(PortTest, ReceivedBytesRaiseTheEventOnTheMainThread)
{
    TMSComm port;
    port.setCommPort(1);
    port.setPortOpen(true);
    QThread *eventThread = nullptr;
    int event = 0, waiting = 0;
    QByteArray input;
    QObject::connect(&port, &TMSComm::OnComm, [&] {
        eventThread = QThread::currentThread();
        event = port.CommEvent();
        waiting = port.InBufferCount();
        input = port.Input();
    });
    QSignalSpy spy(&port, &TMSComm::OnComm);
    line.write("X005\r");
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(eventThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(event, 2);
    EXPECT_EQ(waiting, 5);
    // Raw bytes: the carriage return is not turned into a line feed.
    EXPECT_EQ(input, QByteArray("X005\r"));
    EXPECT_EQ(port.InBufferCount(), 0);

    // The next block comes alone.
    line.write("X128\r");
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(input, QByteArray("X128\r"));
}

TEST_F(PortTest, ClosingHandsOnWhatIsWaitingOnTheLine)
{
    TMSComm port;
    port.setCommPort(1);
    port.setPortOpen(true);
    QByteArray input;
    QObject::connect(&port, &TMSComm::OnComm, [&] { input += port.Input(); });
    line.write("X005\r");
    // Waiting in the driver, not yet seen by the event loop.
    pollfd p{port.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    port.setPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(input, QByteArray("X005\r"));
}

TEST_F(PortTest, InputLenLimitsEachRead)
{
    TMSComm port;
    port.setCommPort(1);
    port.setPortOpen(true);
    port.setInputLen(2);
    QSignalSpy spy(&port, &TMSComm::OnComm);
    line.write("ABCDE");
    ASSERT_TRUE(spy.wait(3000));
    // Let a block cut in two by the line arrive whole.
    while (port.InBufferCount() < 5 && spy.wait(500)) {
    }
    ASSERT_EQ(port.InBufferCount(), 5);
    EXPECT_EQ(port.Input(), QByteArray("AB"));
    EXPECT_EQ(port.InBufferCount(), 3);
    EXPECT_EQ(port.Input(), QByteArray("CD"));
    EXPECT_EQ(port.Input(), QByteArray("E"));
    port.setInputLen(0);
    line.write("XYZ");
    ASSERT_TRUE(spy.wait(3000));
    while (port.InBufferCount() < 3 && spy.wait(500)) {
    }
    EXPECT_EQ(port.Input(), QByteArray("XYZ"));
}

} // namespace
