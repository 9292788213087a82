// Every file a program reads is opened without waiting and looked at before
// a byte is read: a named pipe, a link to /dev/zero, a folder or a file far
// too large for its kind is refused at once, in a sentence naming the file.
#include "common/inifile.h"
#include "common/mainthread.h"
#include "common/pause.h"
#include "common/safefile.h"
#include "control/songrules.h"
#include "settings/branding.h"
#include "support/badfiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

FileProblem expectedProblem(BadFile bad)
{
    switch (bad) {
    case BadFile::Pipe:
    case BadFile::DevZero:
        return FileProblem::NotRegular;
    case BadFile::Folder:
        return FileProblem::Folder;
    case BadFile::Oversized:
        return FileProblem::TooLarge;
    }
    return FileProblem::None;
}

class SafeFile : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(SafeFile, EveryKindRefusesWhatIsNoRegularFileOfASaneSize)
{
    const FileKind kinds[] = {kConfigFile, kCalendarFile, kImageFile, kHelpFile, kPageFile, kMusicFile, kDatabaseFile};
    for (const FileKind &kind : kinds) {
        for (const BadFile bad : allBadFiles()) {
            // Music and databases are streamed by their libraries: any size.
            if (bad == BadFile::Oversized && kind.mostBytes == 0)
                continue;
            SCOPED_TRACE(std::string(kind.what) + ", " + badFileName(bad));
            const QString file = path(QStringLiteral("文件"));
            makeBadFile(file, bad, kind.mostBytes);
            PipeWatch watch(file);
            try {
                readCheckedFile(file, kind);
                ADD_FAILURE() << "read";
            } catch (const FileRefused &e) {
                EXPECT_EQ(e.problem(), expectedProblem(bad));
                EXPECT_TRUE(e.explanation().contains(QString::fromUtf8(kind.what)));
                EXPECT_TRUE(e.explanation().contains(file)) << e.explanation().toStdString();
            }
            QString refusal;
            EXPECT_EQ(fileProblem(file, kind, &refusal), expectedProblem(bad));
            EXPECT_TRUE(refusal.contains(file));
            EXPECT_FALSE(watch.stuck());
        }
    }
    // What is fine is read whole; a missing file is said so.
    write(QStringLiteral("ok"), QByteArray(kConfigFile.mostBytes, 'x'));
    EXPECT_EQ(readCheckedFile(path(QStringLiteral("ok")), kConfigFile).size(), kConfigFile.mostBytes);
    EXPECT_EQ(fileProblem(path(QStringLiteral("ok")), kMusicFile), FileProblem::None);
    QString refusal;
    EXPECT_EQ(fileProblem(path(QStringLiteral("gone")), kConfigFile, &refusal), FileProblem::Missing);
    EXPECT_EQ(refusal, QStringLiteral("找不到配置文件“%1”。").arg(path(QStringLiteral("gone"))));
}

TEST_F(SafeFile, TheSentencesNameTheFileAndWhatIsWrong)
{
    const QString file = path(QStringLiteral("config.ini"));
    const struct {
        BadFile bad;
        QString text;
    } cases[] = {
        {BadFile::Pipe, "配置文件“%1”不是普通文件（是命名管道、设备或套接字），不能读取。请让管理员换成正常的文件。"},
        {BadFile::Folder, "配置文件“%1”是一个文件夹，不是文件，不能读取。请让管理员移走它。"},
        {BadFile::Oversized, "配置文件“%1”太大（超过1 MB），不是正常的配置文件，不能读取。请检查该文件。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(badFileName(c.bad));
        makeBadFile(file, c.bad, kConfigFile.mostBytes);
        PipeWatch watch(file);
        QString refusal;
        fileProblem(file, kConfigFile, &refusal);
        EXPECT_EQ(refusal, c.text.arg(file));
    }
}

// config.ini as the console and web read it: a bad one reads as no file,
// says why, and is never written through.
TEST_F(SafeFile, ABadConfigReadsAsNoneAndIsNotWrittenThrough)
{
    const QString file = path(QStringLiteral("config.ini"));
    for (const BadFile bad : allBadFiles()) {
        SCOPED_TRACE(badFileName(bad));
        makeBadFile(file, bad, kConfigFile.mostBytes);
        PipeWatch watch(file);
        const IniFile ini(file);
        EXPECT_FALSE(ini.exists());
        EXPECT_TRUE(ini.refusal().startsWith(QStringLiteral("配置文件“%1”").arg(file))) << ini.refusal().toStdString();
        EXPECT_EQ(ini.readString("SerialPorts", "COM1", "none"), "none");
        try {
            IniFile::writeString(file, "SerialPorts", "COM1", "/dev/ttyUSB0");
            ADD_FAILURE() << "written";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file));
        }
        EXPECT_FALSE(watch.stuck());
        EXPECT_FALSE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink() && bad != BadFile::Oversized)
            << "replaced by a regular file";
    }
    // A missing one is no fault.
    ::unlink(QFile::encodeName(file).constData());
    EXPECT_TRUE(IniFile(file).refusal().isEmpty());
}

TEST_F(SafeFile, BrandingSaysWhichFileItLeftAside)
{
    write(QStringLiteral("config.ini"), "[About]\nProductName=城东中学\n");
    for (const char *name : {"icon.ico", "logo.jpg", "config.ini"}) {
        for (const BadFile bad : allBadFiles()) {
            SCOPED_TRACE(std::string(name) + ", " + badFileName(bad));
            const QString file = path(QString::fromLatin1(name));
            makeBadFile(file, bad, QLatin1String(name) == QLatin1String("config.ini") ? kConfigFile.mostBytes
                                                                                       : kImageFile.mostBytes);
            PipeWatch watch(file);
            const Branding b = readBranding(dir_.path());
            ASSERT_EQ(b.refusals.size(), 1);
            EXPECT_TRUE(b.refusals[0].contains(file));
            EXPECT_FALSE(watch.stuck());
            ::unlink(QFile::encodeName(file).constData());
            QDir(file).removeRecursively();
        }
        if (QLatin1String(name) != QLatin1String("config.ini"))
            continue;
        write(QStringLiteral("config.ini"), "[About]\nProductName=城东中学\n");
    }
    const Branding b = readBranding(dir_.path());
    EXPECT_TRUE(b.refusals.isEmpty());
    EXPECT_EQ(b.productName, "城东中学");
}

TEST_F(SafeFile, MusicThatIsNoFileIsNotPlayed)
{
    const QString file = path(QStringLiteral("alarm.mp3"));
    const struct {
        BadFile bad;
        const char *reason;
    } cases[] = {
        {BadFile::Pipe, "这不是普通文件（是命名管道、设备或套接字），不能播放"},
        {BadFile::DevZero, "这不是普通文件（是命名管道、设备或套接字），不能播放"},
        {BadFile::Folder, "这是一个文件夹，不是音频文件"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(badFileName(c.bad));
        makeBadFile(file, c.bad);
        PipeWatch watch(file);
        EXPECT_EQ(songFileProblem(file), QString::fromUtf8(c.reason));
        EXPECT_FALSE(watch.stuck());
    }
}

namespace {
// Counts the main thread's turns at serving the line.
class CountingWait : public MainThreadWait {
public:
    void waitUntil(std::chrono::steady_clock::time_point deadline) override
    {
        ++turns;
        std::this_thread::sleep_until(deadline);
    }
    int turns = 0;
};
} // namespace

// A read put aside runs on a thread of its own while the main thread serves
// the line, and hands back what it threw.
TEST(RunAside, TheMainThreadServesTheLineMeanwhile)
{
    ASSERT_TRUE(onMainThread());
    CountingWait wait;
    setMainThreadWait(&wait);
    std::thread::id ranOn;
    runAside([&] {
        ranOn = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_GE(wait.turns, 5);
    EXPECT_THROW(runAside([] { throw FileRefused(FileProblem::TooLarge, "x", kCalendarFile, "big"); }), FileRefused);
    setMainThreadWait(nullptr);
}
