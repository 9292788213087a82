#pragma once

#include "aliases.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

// What sets one alias tab apart from the others.
struct AliasTab {
    AliasTable table;
    QString caption;
    // "ID" first, the alias heading last.
    QStringList headings;
    // Object names of the list, the edit and the "修改" button.
    const char *list;
    const char *edit;
    const char *button;
};

// One alias tab: the list of a table's rows, the edit beside "重新命名" and
// "修改", which renames the selected row to the edit's text.
class TAliasGrid : public QWidget {
    Q_OBJECT
public:
    TAliasGrid(const AliasTab &tab, QWidget *parent = nullptr);

    const AliasTab &tab() const { return tab_; }
    // Fills the list from the table.
    void Update();

    QTableWidget *lv;
    QLineEdit *edt;
    QPushButton *SpeedButton;

public slots:
    // The selected line's alias into the edit.
    void lvClick();
    // The edit's text as the selected line's alias, on screen and stored.
    void SpeedButtonClick();

signals:
    void aliasChanged(velmora::AliasTable table, const QString &id);

private:
    int aliasColumn() const;

    AliasTab tab_;
};

} // namespace velmora
