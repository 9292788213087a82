#pragma once

#include "recordswindow.h"

#include <QComboBox>

namespace velmora {

// The operation log "操作记录": who did what on which day, filtered by a date
// range and by user.
class TfrmRecordOfOP : public RecordsWindow {
    Q_OBJECT
public:
    explicit TfrmRecordOfOP(QWidget *parent = nullptr);

    QComboBox *cmbUser;
    QTableView *const lvOP;

public slots:
    void FormShow() override;
    void dtpEndChange() override;
    void cmbUserChange();
};

} // namespace velmora
