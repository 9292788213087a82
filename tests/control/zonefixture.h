#pragma once

#include "common/progressbar.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostsimmodel.h"
#include "support/consoletest.h"
#include "users/session.h"

#include <QProgressBar>

#include <vector>

namespace velmora::test {

// A logged-in console with COM1 open on a pseudo-terminal, a progress bar
// that records every position it takes, and the host simulator's model fed
// with every command that reaches the line.
class ZoneTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        port_.setCommPort(1);
        port_.setPortOpen(true);
        setCommPort(&port_);
        setProgressBar(&pb_);
        pb_.setRange(0, 100);
        QObject::connect(&pb_, &QProgressBar::valueChanged, [this](int v) { progress_.push_back(v); });
        LogIn("管理员", "管理员");
    }
    void TearDown() override
    {
        setProgressBar(nullptr);
        setCommPort(nullptr);
        ConsoleTest::TearDown();
    }

    // The commands that reached the host since the last call, each applied
    // to the host model, which must accept it.
    QStringList sent()
    {
        QStringList out;
        for (const auto &c : splitter_.feed(line_.readAll(), 0)) {
            const hostsim::Verdict v = host_.apply(c.bytes, 0);
            EXPECT_TRUE(v.ok) << c.bytes.toStdString() << ": " << v.error.toStdString();
            out << QString::fromLatin1(c.bytes);
        }
        EXPECT_TRUE(splitter_.pending().isEmpty());
        return out;
    }

    // 状态 of every row of a table, in ID order.
    QStringList states(Sql sql)
    {
        QStringList out;
        for (const QStringList &row : db_.dm().connection().query(sql, {}).rows)
            out << row.value(0);
        return out;
    }
    QStringList zoneStates() { return states("SELECT 状态 FROM 分区设置 ORDER BY ID"); }
    QStringList savedStates() { return states("SELECT 状态 FROM 即时操作呼叫分区 ORDER BY ID"); }
    QStringList powerStates() { return states("SELECT 状态 FROM 电源设置 ORDER BY ID"); }
    QStringList sourceStates() { return states("SELECT 状态 FROM 音源设置 ORDER BY ID"); }
    QStringList logTexts() { return states("SELECT 操作内容 FROM 用户操作记录 ORDER BY ID"); }

    void setZone(const QString &id, const QString &state)
    {
        db_.dm().connection().exec("UPDATE 分区设置 SET 状态 = ? WHERE ID = ?", {state, id});
    }
    QString zone(const QString &id) { return db_.scalar("SELECT 状态 FROM 分区设置 WHERE ID = ?", {id}); }

    // The host holds what the console's tables say: a zone is called when
    // it is "2", otherwise on exactly when it is "1"; a circuit is on when
    // it is "1".
    void expectHostAgrees()
    {
        sent();
        const QStringList zones = zoneStates();
        const QStringList power = powerStates();
        const hostsim::HostState &h = host_.state();
        for (int i = 0; i < hostsim::zoneCount; ++i) {
            EXPECT_EQ(h.zoneCalled[i], zones[i] == "2") << "zone " << Id3(i + 1).toStdString();
            if (zones[i] != "2") {
                EXPECT_EQ(h.zoneOn[i], zones[i] == "1") << "zone " << Id3(i + 1).toStdString();
            }
            EXPECT_EQ(h.powerOn[i], power[i] == "1") << "power " << Id3(i + 1).toStdString();
        }
    }

    TMSComm port_;
    QProgressBar pb_;
    std::vector<int> progress_;
    hostsim::CommandSplitter splitter_;
    hostsim::HostModel host_;
};

inline QStringList repeated(const QString &value, int n) { return QStringList(n, value); }

} // namespace velmora::test
