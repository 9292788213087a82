#pragma once

#include "common/progressbar.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostsimmodel.h"
#include "support/consoletest.h"

#include <QCoreApplication>
#include <QList>
#include <QProgressBar>

#include <vector>

namespace velmora::test {

// The control windows' tests: COM1 open on the pseudo-terminal, somebody
// logged in, and the host's side read back as commands, each also checked
// by the simulator's model of the host.
class ControlTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        port_.setCommPort(1);
        port_.setPortOpen(true);
        setCommPort(&port_);
        LogIn("值班员", "操作员");
    }
    void TearDown() override
    {
        setCommPort(nullptr);
        ConsoleTest::TearDown();
    }

    // The commands the host got since the last call, without their
    // carriage returns. Each must be one the host accepts.
    QStringList sent()
    {
        QStringList out;
        for (const auto &c : splitter_.feed(line_.readAll(), 0)) {
            const hostsim::Verdict v = host_.apply(c.bytes, 0);
            EXPECT_TRUE(v.ok) << c.bytes.toStdString() << ": " << v.error.toStdString();
            out << QString::fromLatin1(c.bytes);
        }
        EXPECT_TRUE(splitter_.pending().isEmpty()) << splitter_.pending().toStdString();
        return out;
    }

    QStringList logTexts()
    {
        QStringList out;
        Query &q = dm1->ADO3;
        dm1->OpenADO3("SELECT 操作内容 FROM 用户操作记录 ORDER BY ID");
        for (; !q.eof(); q.next())
            out << q.str("操作内容");
        q.close();
        return out;
    }

    static void settle() { QCoreApplication::processEvents(); }

    TMSComm port_;
    hostsim::CommandSplitter splitter_;
    hostsim::HostModel host_;
};

// Every value the main window's progress bar takes while it is installed.
class ProgressRecorder {
public:
    ProgressRecorder()
    {
        bar_.setRange(0, 100);
        bar_.setValue(0);
        QObject::connect(&bar_, &QProgressBar::valueChanged, [this](int v) { values.push_back(v); });
        setProgressBar(&bar_);
    }
    ~ProgressRecorder() { setProgressBar(nullptr); }
    QProgressBar &bar() { return bar_; }
    std::vector<int> values;

private:
    QProgressBar bar_;
};

} // namespace velmora::test
