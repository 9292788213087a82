#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QPushButton;
class QTableWidget;

namespace velmora {

// A report list: one line per row, whole-line selection, read-only, grid
// lines, the given column headings. The first column is the line's caption.
QTableWidget *makeReportList(QWidget *parent, const char *name, const QStringList &headings);
// Empties the list and adds one line per row, in order.
void fillReportList(QTableWidget *list, const std::vector<QStringList> &rows);
// The selected line, -1 when none is.
int selectedLine(const QTableWidget *list);
QString cellText(const QTableWidget *list, int line, int column);
void setCellText(QTableWidget *list, int line, int column, const QString &text);

// A push button that never reacts to Enter in a line edit.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption);

// A titled group of radio buttons, one chosen by index (-1: none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &title, const QStringList &items, QWidget *parent, int columns = 1);
    int itemIndex() const;
    void setItemIndex(int index);

private:
    QButtonGroup *group_;
};

} // namespace velmora
