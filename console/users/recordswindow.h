#pragma once

#include "recordsmodel.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace velmora {

// What the operation log and the alarm log windows share: the date pickers
// "从" dtpStart and "到" dtpEnd, the read-only list over a RecordsModel, the
// "取消" button SpeedButton2, the refresh at every showing and the date
// handling. Nothing here writes the database.
class RecordsWindow : public QDialog {
    Q_OBJECT
public:
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QPushButton *SpeedButton2;
    RecordsModel *records;

public slots:
    virtual void FormShow() = 0;
    virtual void dtpEndChange() = 0;
    void SpeedButton2Click() { reject(); }

protected:
    // `headers` are the list's columns, with `widths` in pixels.
    RecordsWindow(QWidget *parent, const QString &name, const QString &caption, const QStringList &headers,
                  const QList<int> &widths);

    // Empties the list, runs the query and shows its rows in their order.
    void ShowRecords(const std::function<ResultSet()> &query);
    // Both pickers to the clock's date and time; no change event follows.
    void resetDates();
    // The chosen range as stored dates "YYYY-MM-DD".
    QString startDate() const;
    QString endDate() const;
    // Whether the start lies after the end. The pickers share the time of
    // day of the showing and only their dates change, so equal dates pass.
    bool startAfterEnd() const;

    QTableView *list() const { return list_; }
    // The bar above the list, for controls of one window only.
    QHBoxLayout *filterBar() const { return filterBar_; }

    void showEvent(QShowEvent *event) override;

private:
    QTableView *list_;
    QHBoxLayout *filterBar_;
};

} // namespace velmora
