#pragma once

#include "frmdeltimeslice.h"
#include "frmnewexe.h"
#include "frmpctohost.h"
#include "frmspecialdays.h"

namespace velmora {

class WeekView;

// The main window's slot and sync commands, with their three windows,
// created once at start: the time-slot editor, the deletion window and the
// sync window. Make it a member of the main window: the windows are its
// children and must not outlive it. Main thread only.
class ScheduleCommands {
public:
    // `mainWindow` parents the windows, so they are centred on it; `view` is
    // the week view whose shown program they change (the main window).
    ScheduleCommands(QWidget *mainWindow, WeekView &view);

    // sbAdd and MenuItem1: login gate; refused when the shown program holds
    // kMaxSlotsPerProgram slots; then the editor in add mode, modal.
    void MenuItem1Click();
    // sbMod, MenuItem2 and a double click in a weekday list: login gate; a
    // selected slot; then the editor on it in modify mode, modal.
    void MenuItem2Click();
    // sbDel and N21: login gate; a selected slot; then the deletion window,
    // modal.
    void N21Click();
    // sbClear and N36: login gate; clears the shown program after asking,
    // and in the host too when the operator says so.
    void N36Click();
    // sbDownload: login gate; sends "T", then the sync window, modal.
    void sbDownloadClick();
    // 特殊日期 under 所有程序: login gate; then the special days, modal
    // (changes for a 管理员 only).
    void specialDaysClick();

    TfrmNewExe editor;
    TfrmDelTimeSlice deletion;
    TfrmPcToHost download;
    TfrmSpecialDays specialDays;

private:
    // Finds the slot selected in the visible tab; says so when there is none.
    bool slotSelected();

    WeekView &view_;
};

} // namespace velmora
