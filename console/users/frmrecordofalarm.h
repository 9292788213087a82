#pragma once

#include "recordswindow.h"

namespace velmora {

// The alarm log "报警记录": every fire alarm received, filtered by a date range.
class TfrmRecordOfAlarm : public RecordsWindow {
    Q_OBJECT
public:
    explicit TfrmRecordOfAlarm(QWidget *parent = nullptr);

    QTableView *const lvAlarm;

public slots:
    void FormShow() override;
    void dtpEndChange() override;
};

} // namespace velmora
