#pragma once

#include "common/clock.h"
#include "common/pause.h"
#include "common/state.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/testdb.h"
#include "users/session.h"

#include <gtest/gtest.h>

namespace velmora::test {

// Monday 4 March 2024, 10:00:00.
inline const QDateTime kMonday(QDate(2024, 3, 4), QTime(10, 0, 0));

// What the console's window tests share: a new database, the host's end of
// COM1 on a pseudo-terminal, a clock standing on kMonday, recorded pauses,
// scripted dialogs, and nobody logged in with no program shown or running.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setClock(&clock_);
        setPauser(&pauses_);
        LogOut();
        resetConsoleState();
    }
    void TearDown() override
    {
        setClock(nullptr);
        setPauser(nullptr);
        LogOut();
        resetConsoleState();
    }

    FixedClock clock_{kMonday};
    RecordingPauser pauses_;
    PtyLine line_;
    EnvGuard com1_{"VELMORA_COM1", line_.slavePath().toLocal8Bit()};
    TestDb db_;
    ScriptedDialogs dialogs_;
};

} // namespace velmora::test
