#pragma once

#include "schedule/frmmain.h"
#include "support/consoletest.h"

#include <memory>

namespace velmora::test {

// A console test with the main window: start() creates it and runs its
// first showing; it goes before the console's state is reset.
class MainWindowTest : public ConsoleTest {
protected:
    void TearDown() override
    {
        frm_.reset();
        ConsoleTest::TearDown();
    }

    TfrmMain &start()
    {
        frm_ = std::make_unique<TfrmMain>();
        frm_->FormShow();
        return *frm_;
    }

    std::unique_ptr<TfrmMain> frm_;
};

} // namespace velmora::test
