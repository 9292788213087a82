#include "aliasgrid.h"

#include "settingswidgets.h"

#include "common/dialogs.h"
#include "common/names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

TAliasGrid::TAliasGrid(const AliasTab &tab, QWidget *parent) : QWidget(parent), tab_(tab)
{
    lv = makeReportList(this, tab.list, tab.headings);
    edt = new QLineEdit(this);
    edt->setObjectName(QString::fromLatin1(tab.edit));
    SpeedButton = makeButton(this, tab.button, QStringLiteral("修改"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("重新命名"), this));
    row->addWidget(edt, 1);
    row->addWidget(SpeedButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(lv, 1);
    column->addLayout(row);

    connect(lv, &QTableWidget::cellClicked, this, &TAliasGrid::lvClick);
    connect(lv, &QTableWidget::itemSelectionChanged, this, &TAliasGrid::lvClick);
    connect(SpeedButton, &QPushButton::clicked, this, &TAliasGrid::SpeedButtonClick);
}

int TAliasGrid::aliasColumn() const { return static_cast<int>(tab_.headings.size()) - 1; }

void TAliasGrid::Update() { fillReportList(lv, aliasLines(tab_.table)); }

void TAliasGrid::lvClick()
{
    const int line = selectedLine(lv);
    if (line < 0)
        return;
    edt->setText(cellText(lv, line, aliasColumn()));
}

void TAliasGrid::SpeedButtonClick()
{
    const int line = selectedLine(lv);
    if (line < 0)
        return;
    const QString id = cellText(lv, line, 0);
    const QString alias = edt->text();
    if (const QString refusal = nameRefusal(alias, kAliasRule); !refusal.isEmpty()) {
        notice(refusal);
        return;
    }
    guarded([&] {
        storeAlias(tab_.table, id, alias);
        setCellText(lv, line, aliasColumn(), alias);
        emit aliasChanged(tab_.table, id);
    });
}

} // namespace velmora
