#pragma once

#include "data/specialdaystore.h"

#include <QCalendarWidget>
#include <QDialog>

#include <map>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

// The month view of 特殊日期: each special day shows its program (or 停播)
// and its note under the day's number.
class SpecialDayCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    using QCalendarWidget::QCalendarWidget;
    void setDays(std::map<QDate, SpecialDay> days);
    // What a day's cell says below its number, empty for an ordinary day.
    QString cellText(const QDate &date) const;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    std::map<QDate, SpecialDay> days_;
};

// 特殊日期: the special days in a month view and a list of the coming ones;
// a 管理员 adds, changes and removes a day or a range, and imports an
// iCalendar file after a preview. Every change goes to the operation log.
// Held by ScheduleCommands, shown modally behind the login gate.
class TfrmSpecialDays : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSpecialDays(QWidget *parent = nullptr);

    // Reads the days again and enables the changes for a 管理员 only.
    void FormShow();

    SpecialDayCalendar *calendar;
    QTableWidget *coming;
    QDateEdit *dtFrom, *dtTo;
    QComboBox *cbProgram;
    QLineEdit *edNote;
    QPushButton *btnSave, *btnRemove, *btnImport, *btnClose;

public slots:
    // Makes the range a special day with the chosen program and note.
    void btnSaveClick();
    // Makes the range ordinary days again, after asking.
    void btnRemoveClick();
    // An .ics file, its preview, and the days stored when the operator says so.
    void btnImportClick();
    // A day picked in the month view fills the fields with it.
    void calendarClicked(const QDate &date);

private:
    void fill();
    // The chosen program: "01" … "08", empty for 停播.
    QString chosenProgram() const;
};

} // namespace velmora
