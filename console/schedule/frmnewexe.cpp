#include "frmnewexe.h"

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/names.h"
#include "common/progress.h"
#include "common/checklist.h"
#include "common/resourcelist.h"
#include "common/state.h"
#include "common/typedbox.h"
#include "data/dm.h"
#include "data/ids.h"
#include "data/programstore.h"
#include "data/sourcestore.h"
#include "data/zonestore.h"
#include "download.h"
#include "slotoverlap.h"
#include "slotstore.h"
#include "weekview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// clbWeek rows, Monday first: the order the weekdays are written in.
const QStringList kWeek = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};

// lvVs columns.
enum SourceColumn { colId, colType, colAddress, colAlias, colItem };

bool isAsciiDigits(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// An item number is three digits (the host reads exactly three).
bool validItemNumber(const QString &item) { return isAsciiDigits(item, 3); }

// A routing text names input "00" (output not opened) to "16".
bool validRouting(const QString &input) { return isAsciiDigits(input, 2) && input.toInt() <= 16; }

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(name != nullptr);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Items no wider than the grid cell they sit in: a long text is cut there
// instead of running into the next column's check box.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(QListView *list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        const QSize cell = list_->gridSize();
        if (cell.isValid())
            hint.setWidth(std::min(hint.width(), cell.width()));
        return hint;
    }

private:
    QListView *list_;
};

// A check list laid out in a fixed number of columns, whatever its width.
class ColumnList : public QListWidget {
public:
    ColumnList(QWidget *parent, int columns) : QListWidget(parent), columns_(columns)
    {
        setItemDelegate(new CellDelegate(this));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QListWidget::resizeEvent(event);
        setGridSize(QSize(std::max(1, viewport()->width() / columns_), fontMetrics().height() + 6));
    }

private:
    int columns_;
};

QListWidget *checkList(QWidget *parent, const char *name, int columns)
{
    auto *list = new ColumnList(parent, columns);
    list->setObjectName(QString::fromLatin1(name));
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setTextElideMode(Qt::ElideRight);
    // A fixed scroll bar keeps the width the columns are measured on.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The box ticked exactly while every item of the list is (and there is one).
void followItems(QListWidget *list, QCheckBox *all)
{
    const auto follow = [list, all] { all->setChecked(list->count() > 0 && checkedItems(list).size() == list->count()); };
    QObject::connect(list, &QListWidget::itemChanged, all, follow);
}

// A click in a time field selects its hours, so typing "0820" sets 08:20
// (the field moves on to the minutes by itself).
class ClickSelectsHours : public QObject {
public:
    explicit ClickSelectsHours(QTimeEdit *edit) : QObject(edit), edit_(edit)
    {
        if (auto *line = edit->findChild<QLineEdit *>())
            line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            edit_->setSelectedSection(QDateTimeEdit::HourSection);
        return false;
    }

private:
    QTimeEdit *edit_;
};

// The name box's list: long names are cut, and it reaches no further right
// than the editor (nor past the screen).
class NameBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        view()->setTextElideMode(Qt::ElideRight);
        view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int room = window()->geometry().right() - mapToGlobal(QPoint(0, 0)).x() + 1;
        view()->window()->setMaximumWidth(std::max(width(), room));
        QComboBox::showPopup();
    }
};

QString findSlot(const QString &program, const QString &name)
{
    return SlotStore().findId(program, name);
}

} // namespace

TfrmNewExe::TfrmNewExe(QWidget *parent, WeekView *view) : QDialog(parent), view_(view)
{
    setObjectName(QStringLiteral("frmNewExe"));
    setWindowTitle(QStringLiteral("新增时间段"));
    resize(622, 498);
    auto *column = new QVBoxLayout(this);
    buildHead(column);
    buildWeekRow(column);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);
    PageControl1->addTab(buildMusicTab(), QStringLiteral("声卡节目"));
    PageControl1->addTab(buildSourcesTab(), QStringLiteral("音源节目"));
    PageControl1->addTab(buildRoutingTab(), QStringLiteral("通道切换"));
    PageControl1->addTab(buildCheckTab("Label8", "请将程序运行时要要打开的分区勾选上", "clbFQ", "CheckBox9", Label8, clbFQ,
                                       CheckBox9),
                         QStringLiteral("分区"));
    PageControl1->addTab(buildCheckTab("Label12", "请将程序运行时要要打开的电源勾选上", "clbPower", "CheckBox10", Label12,
                                       clbPower, CheckBox10),
                         QStringLiteral("电源"));

    buildButtons(column);
    connectHandlers();
}

void TfrmNewExe::buildHead(QVBoxLayout *column)
{
    Label32 = label(this, "Label32",
                    "技巧提示:在时间段名中选择一个与现在所编时间段类似的时间段,再修改时间段名及内容,可提高速度.");
    Label32->setStyleSheet(QStringLiteral("QLabel { color: green; }"));
    column->addWidget(Label32);

    auto *head = new QGridLayout;
    cmbExe = new QComboBox(this);
    cmbExe->setObjectName(QStringLiteral("cmbExe"));
    cmbExe->setEnabled(false);
    cmbTimeslice = new NameBox(this);
    cmbTimeslice->setObjectName(QStringLiteral("cmbTimeslice"));
    // Typing must never turn into an existing name (and load its slot).
    makeTypedBox(cmbTimeslice);
    // A long name is cut here; it must not widen the window.
    cmbTimeslice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbTimeslice->setMinimumContentsLength(16);
    dtstart = new QTimeEdit(this);
    dtstart->setObjectName(QStringLiteral("dtstart"));
    dtend = new QTimeEdit(this);
    dtend->setObjectName(QStringLiteral("dtend"));
    // Slots start and end on the minute.
    for (QTimeEdit *t : {dtstart, dtend}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        new ClickSelectsHours(t);
    }
    head->addWidget(label(this, nullptr, "程序"), 0, 0);
    head->addWidget(cmbExe, 0, 1);
    head->addWidget(label(this, nullptr, "时间段名"), 0, 2);
    head->addWidget(cmbTimeslice, 0, 3);
    head->addWidget(label(this, nullptr, "开始时间"), 1, 0);
    head->addWidget(dtstart, 1, 1);
    head->addWidget(label(this, nullptr, "结束时间"), 1, 2);
    head->addWidget(dtend, 1, 3);
    // The name rule is told while typing, not only on save.
    lblNameRule = new QLabel(this);
    lblNameRule->setObjectName(QStringLiteral("lblNameRule"));
    lblNameRule->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    head->addWidget(lblNameRule, 2, 2, 1, 2);
    column->addLayout(head);
}

void TfrmNewExe::buildWeekRow(QVBoxLayout *column)
{
    auto *weekRow = new QHBoxLayout;
    clbWeek = checkList(this, "clbWeek", 7);
    clbWeek->setWrapping(false);
    clbWeek->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clbWeek->setFixedHeight(28);
    fillCheckList(clbWeek, kWeek);
    cbAll = new QCheckBox(QStringLiteral("全选/全不选"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    followItems(clbWeek, cbAll);
    weekRow->addWidget(clbWeek, 1);
    weekRow->addWidget(cbAll);
    column->addLayout(weekRow);
}

// "声卡节目": the PC sound-card playlist.
QWidget *TfrmNewExe::buildMusicTab()
{
    auto *music = new QWidget(PageControl1);
    auto *musicColumn = new QVBoxLayout(music);
    auto *musicRow = new QHBoxLayout;
    lbMusic = new QListWidget(music);
    lbMusic->setObjectName(QStringLiteral("lbMusic"));
    lbMusic->setSelectionMode(QAbstractItemView::SingleSelection);
    musicRow->addWidget(lbMusic, 1);
    auto *musicButtons = new QVBoxLayout;
    SpeedButton1 = button(music, "SpeedButton1", "新增");
    SpeedButton3 = button(music, "SpeedButton3", "删除");
    SpeedButton4 = button(music, "SpeedButton4", "清空");
    SpeedButton8 = button(music, "SpeedButton8", "置顶");
    SpeedButton9 = button(music, "SpeedButton9", "↑");
    SpeedButton10 = button(music, "SpeedButton10", "↓");
    SpeedButton7 = button(music, "SpeedButton7", "置底");
    for (QPushButton *b : {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton8, SpeedButton9, SpeedButton10,
                           SpeedButton7})
        musicButtons->addWidget(b);
    cbCyc = new QCheckBox(QStringLiteral("循环播放"), music);
    cbCyc->setObjectName(QStringLiteral("cbCyc"));
    musicButtons->addWidget(cbCyc);
    musicButtons->addStretch();
    musicRow->addLayout(musicButtons);
    musicColumn->addLayout(musicRow, 1);
    Label29 = label(music, "Label29",
                    "由于设备打开需要一定时间,为避免声卡节目过短,导致漏播歌曲,声卡节目将延迟45秒播放");
    Label33 = label(music, "Label33", "即:如果您设置的开始时间是8:20,则音乐播放的时间是8:20:45");
    musicColumn->addWidget(Label29);
    musicColumn->addWidget(Label33);
    return music;
}

// "音源节目": item numbers of the installed sources.
QWidget *TfrmNewExe::buildSourcesTab()
{
    auto *sources = new QWidget(PageControl1);
    auto *sourcesColumn = new QVBoxLayout(sources);
    lvVs = new QTableWidget(0, 5, sources);
    lvVs->setObjectName(QStringLiteral("lvVs"));
    lvVs->setHorizontalHeaderLabels({"ID", "音源类型", "地址码", "音源别名", "节目号"});
    lvVs->verticalHeader()->hide();
    lvVs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvVs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sourcesColumn->addWidget(lvVs, 1);
    auto *itemRow = new QHBoxLayout;
    ComboBox1 = new QComboBox(sources);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    makeTypedBox(ComboBox1);
    for (int n = 1; n <= 16; ++n)
        ComboBox1->addItem(Id3(n));
    ComboBox1->setCurrentText(QStringLiteral("001"));
    SpeedButton6 = button(sources, "SpeedButton6", "更改");
    Label10 = label(sources, "Label10", "可手动输入节目号");
    itemRow->addWidget(label(sources, nullptr, "节目号"));
    itemRow->addWidget(ComboBox1);
    itemRow->addWidget(SpeedButton6);
    itemRow->addWidget(Label10);
    itemRow->addStretch();
    sourcesColumn->addLayout(itemRow);
    Label5 = label(sources, "Label5", "CD机节目编号后两位表示曲目号,最前面一位表示的含义如下:");
    sourcesColumn->addWidget(Label5);
    const QStringList modes = {"重复播放该曲目", "从该曲目开始顺序播放", "播放该曲目即停止"};
    for (int d = 0; d < 3; ++d) {
        itemModeLabels[d] = label(sources, nullptr, QStringLiteral("\"%1\":").arg(d) + modes[d]);
        sourcesColumn->addWidget(itemModeLabels[d]);
    }
    return sources;
}

// "通道切换": the input of each output.
QWidget *TfrmNewExe::buildRoutingTab()
{
    auto *routing = new QWidget(PageControl1);
    auto *routingColumn = new QVBoxLayout(routing);
    auto *routingRow = new QHBoxLayout;
    auto *outputs = new QGridLayout;
    outputs->setHorizontalSpacing(4);
    QStringList inputs;
    for (int n = 0; n <= 16; ++n)
        inputs << Id2(n);
    for (int o = 0; o < 16; ++o) {
        auto *box = new QComboBox(routing);
        box->setObjectName(QStringLiteral("cmbinput%1").arg(Id2(o + 1)));
        makeTypedBox(box);
        box->addItems(inputs);
        box->lineEdit()->setMaxLength(2);
        box->setCurrentText(QStringLiteral("00"));
        cmbinput[o] = box;
        outputs->addWidget(label(routing, nullptr, "输出到 " + Id2(o + 1)), o / 4, (o % 4) * 2);
        outputs->addWidget(box, o / 4, (o % 4) * 2 + 1);
    }
    routingRow->addLayout(outputs, 1);
    rg = new QGroupBox(QStringLiteral("快速选择同一音源"), routing);
    rg->setObjectName(QStringLiteral("rg"));
    rgItems = new QButtonGroup(rg);
    auto *rgGrid = new QGridLayout(rg);
    rgGrid->setHorizontalSpacing(2);
    for (int n = 0; n <= 16; ++n) {
        auto *item = new QRadioButton(Id2(n), rg);
        rgItems->addButton(item, n);
        rgGrid->addWidget(item, n / 3, n % 3);
    }
    routingRow->addWidget(rg);
    routingColumn->addLayout(routingRow, 1);
    Label30 = label(routing, "Label30",
                    "请为每个输出通道选择一个输入通道,如果在音源节目中设置的音源没有输出到任何通道,不会播放!");
    Label31 = label(routing, "Label31", "如果选择为\"00\"表示该通道不打开(如果已经手动打开,也不会关闭)");
    routingColumn->addWidget(Label30);
    routingColumn->addWidget(Label31);
    return routing;
}

// "分区" and "电源": what the slot opens.
QWidget *TfrmNewExe::buildCheckTab(const char *labelName, const QString &hint, const char *listName,
                                   const char *boxName, QLabel *&hintLabel, QListWidget *&list, QCheckBox *&all)
{
    auto *w = new QWidget(PageControl1);
    auto *c = new QVBoxLayout(w);
    hintLabel = label(w, labelName, hint);
    list = checkList(w, listName, 7);
    // Seven "ID:name" columns fit the window's width in a smaller type.
    QFont small = list->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    list->setFont(small);
    all = new QCheckBox(QStringLiteral("全选/全不选"), w);
    all->setObjectName(QString::fromLatin1(boxName));
    followItems(list, all);
    c->addWidget(hintLabel);
    c->addWidget(list, 1);
    c->addWidget(all);
    return w;
}

void TfrmNewExe::buildButtons(QVBoxLayout *column)
{
    auto *buttons = new QHBoxLayout;
    sbSave = button(this, "sbSave", "新增");
    SpeedButton5 = button(this, "SpeedButton5", "取消");
    buttons->addStretch();
    buttons->addWidget(sbSave);
    buttons->addWidget(SpeedButton5);
    column->addLayout(buttons);
}

void TfrmNewExe::connectHandlers()
{
    // The buttons act on a click only, never on Enter in a field.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Every edit of the name by the operator, typed or picked, loads the slot
    // of that name; the editor's own changes of the text are blocked.
    connect(cmbTimeslice, &QComboBox::editTextChanged, this, [this](const QString &name) {
        lblNameRule->setText(name.isEmpty() ? QString() : nameRefusal(name, kSlotNameRule));
        guarded([this] { cmbTimesliceChange(); });
    });
    connect(sbSave, &QPushButton::clicked, this, &TfrmNewExe::sbSaveClick);
    connect(SpeedButton5, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton5Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton1Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton4Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton8Click);
    connect(SpeedButton9, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton9Click);
    connect(SpeedButton10, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton10Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton7Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmNewExe::SpeedButton6Click);
    connect(rgItems, &QButtonGroup::idClicked, this, &TfrmNewExe::rgClick);
    for (QComboBox *box : cmbinput)
        connect(box, &QComboBox::currentTextChanged, this, &TfrmNewExe::showQuickChoice);
    connect(cbAll, &QCheckBox::clicked, this, &TfrmNewExe::cbAllClick);
    connect(CheckBox9, &QCheckBox::clicked, this, &TfrmNewExe::CheckBox9Click);
    connect(CheckBox10, &QCheckBox::clicked, this, &TfrmNewExe::CheckBox10Click);
}

bool TfrmNewExe::addMode() const { return sbSave->text() == QStringLiteral("新增"); }

void TfrmNewExe::setModeCaptions(bool add)
{
    const QString caption = add ? QStringLiteral("新增时间段") : QStringLiteral("修改时间段");
    setWindowTitle(caption);
    sbSave->setText(add ? QStringLiteral("新增") : QStringLiteral("修改"));
}

void TfrmNewExe::setNameText(const QString &name)
{
    const QSignalBlocker block(cmbTimeslice);
    cmbTimeslice->setEditText(name);
}

QString TfrmNewExe::programId() const { return itemId(cmbExe->currentText()); }

void TfrmNewExe::selectShownProgram()
{
    const int index = ShownExeID.toInt() - 1;
    cmbExe->setCurrentIndex(index >= 0 && index < cmbExe->count() ? index : -1);
}

void TfrmNewExe::OpenForAdd()
{
    BasicSet();
    cmbExe->setCurrentIndex(-1);
    setNameText({});
    selectShownProgram();
    cmbExeChange();
    setModeCaptions(true);
}

void TfrmNewExe::OpenForModify(const QString &name)
{
    BasicSet();
    selectShownProgram();
    cmbExeChange();
    setNameText(name);
    cmbTimesliceChange();
    setModeCaptions(false);
}

void TfrmNewExe::resetForNext()
{
    cmbExe->setCurrentIndex(-1);
    setNameText({});
    BasicSet();
    selectShownProgram();
    cmbExeChange();
}

void TfrmNewExe::BasicSet()
{
    {
        const QSignalBlocker block(cmbTimeslice);
        cmbExe->clear();
        cmbExe->addItems(resourceItems(ProgramStore().aliases()));
        const QString name = cmbTimeslice->currentText();
        cmbTimeslice->clear();
        cmbTimeslice->setEditText(name);
    }
    ZoneStore zones;
    fillCheckList(clbFQ, resourceItems(zones.aliases(StateTable::Zones)));
    fillCheckList(clbPower, resourceItems(zones.aliases(StateTable::Power)));
    dtstart->setTime(clock().now().time());
    dtend->setTime(clock().now().time());
    setAllChecked(clbWeek, true);
    clbWeek->item(5)->setCheckState(Qt::Unchecked);
    clbWeek->item(6)->setCheckState(Qt::Unchecked);
    lbMusic->clear();
    // A new slot starts as a new slot: the last one's loop does not carry over.
    cbCyc->setChecked(false);
    fillSources();
    for (QComboBox *box : cmbinput)
        box->setCurrentText(QStringLiteral("00"));
    // Boxes that were "00" already say nothing of the change.
    showQuickChoice();
}

void TfrmNewExe::fillSources()
{
    lvVs->setRowCount(0);
    for (const SourceRow &source : SourceStore().installed()) {
        const int r = lvVs->rowCount();
        lvVs->insertRow(r);
        const QStringList cells = {source.id, source.type, source.address, source.name, QString()};
        for (int c = 0; c < cells.size(); ++c)
            lvVs->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TfrmNewExe::cmbExeChange()
{
    const QStringList names = SlotStore().names(programId());
    const QSignalBlocker block(cmbTimeslice);
    const QString name = cmbTimeslice->currentText();
    cmbTimeslice->clear();
    cmbTimeslice->addItems(names);
    cmbTimeslice->setEditText(name);
}

void TfrmNewExe::cmbTimesliceChange()
{
    const QString slot = findSlot(programId(), cmbTimeslice->currentText());
    if (slot.isEmpty())
        return;
    const SlotDraft stored = SlotStore().load(slot.toLongLong());
    dtstart->setTime(QTime::fromString(stored.start, QStringLiteral("HH:mm")));
    dtend->setTime(QTime::fromString(stored.end, QStringLiteral("HH:mm")));
    cbCyc->setChecked(stored.loop == QStringLiteral("是"));

    setAllChecked(clbWeek, false);
    for (const QString &weekday : stored.weekdays) {
        const int day = kWeek.indexOf(weekday);
        if (day >= 0)
            clbWeek->item(day)->setCheckState(Qt::Checked);
    }

    lbMusic->clear();
    for (const QString &path : stored.playlist)
        lbMusic->addItem(path);

    fillSources();
    for (const auto &[source, item] : stored.sources) {
        for (int r = 0; r < lvVs->rowCount(); ++r)
            if (lvVs->item(r, colId)->text() == source)
                lvVs->item(r, colItem)->setText(item);
    }

    for (const auto &[output, source] : stored.routing) {
        const int o = output.toInt();
        if (isAsciiDigits(output, 2) && o >= 1 && o <= 16)
            cmbinput[o - 1]->setCurrentText(source);
    }

    setAllChecked(clbFQ, false);
    for (const QString &zone : stored.zones)
        checkItemWithId(clbFQ, zone);

    setAllChecked(clbPower, false);
    for (const QString &power : stored.powers)
        checkItemWithId(clbPower, power);
}

QString TfrmNewExe::refusal() const
{
    if (cmbTimeslice->currentText().isEmpty())
        return QStringLiteral("时间段名不能为空！");
    if (QString name = nameRefusal(cmbTimeslice->currentText(), kSlotNameRule); !name.isEmpty())
        return name;
    const QString start = dtstart->time().toString(QStringLiteral("HHmm"));
    const QString end = dtend->time().toString(QStringLiteral("HHmm"));
    if (!(end > start))
        return QStringLiteral("开始时间应小于结束时间！");
    if (checkedItems(clbWeek).isEmpty())
        return QStringLiteral("请选择星期！");
    if (checkedItems(clbFQ).isEmpty())
        return QStringLiteral("请选择分区！");
    if (checkedItems(clbPower).isEmpty())
        return QStringLiteral("请选择电源！");
    // What the host cannot read is refused here rather than stored and then
    // refused by every download.
    for (int r = 0; r < lvVs->rowCount(); ++r) {
        const QString item = lvVs->item(r, colItem)->text();
        if (!item.isEmpty() && !validItemNumber(item))
            return "音源" + lvVs->item(r, colId)->text() + "的节目号应为三位数字！";
    }
    for (int o = 0; o < 16; ++o)
        if (!validRouting(cmbinput[o]->currentText()))
            return "输出到 " + Id2(o + 1) + "的输入通道应为00到16！";
    return {};
}

SlotDraft TfrmNewExe::draft() const
{
    SlotDraft s;
    s.program = programId();
    s.name = cmbTimeslice->currentText();
    s.start = dtstart->time().toString(QStringLiteral("HH:mm"));
    s.end = dtend->time().toString(QStringLiteral("HH:mm"));
    s.loop = cbCyc->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    s.weekdays = checkedItems(clbWeek);
    for (int i = 0; i < lbMusic->count(); ++i)
        s.playlist << lbMusic->item(i)->text();
    for (int r = 0; r < lvVs->rowCount(); ++r) {
        const QString item = lvVs->item(r, colItem)->text();
        if (!item.isEmpty())
            s.sources.emplace_back(lvVs->item(r, colId)->text(), item);
    }
    for (int o = 0; o < 16; ++o)
        s.routing.emplace_back(Id2(o + 1), cmbinput[o]->currentText());
    for (const QString &zone : checkedItems(clbFQ))
        s.zones << zone.left(3);
    for (const QString &power : checkedItems(clbPower))
        s.powers << power.left(3);
    return s;
}

void TfrmNewExe::SaveToExe() { SlotStore().insert(draft()); }

void TfrmNewExe::sbSaveClick()
{
    if (const QString refused = refusal(); !refused.isEmpty()) {
        notice(refused);
        return;
    }
    if (!guarded([this] { save(); }))
        setProgress(0);
}

void TfrmNewExe::save()
{
    const QString found = findSlot(programId(), cmbTimeslice->currentText());
    if (addMode()) {
        if (!found.isEmpty()) {
            notice(QStringLiteral("时间段已存在,请更名！"));
            return;
        }
        if (!overlapAccepted({}) || !confirm(QStringLiteral("确实要新增吗？")))
            return;
        dm1->transaction([this] { SaveToExe(); });
        ExeChanged = true;
        showChange();
        const bool another = confirm(QStringLiteral("新增完成,继续新增吗？"));
        resetForNext();
        if (!another)
            accept();
        return;
    }
    if (!overlapAccepted(found))
        return;
    if (!found.isEmpty()) {
        if (!confirm(QStringLiteral("确实要修改吗？")))
            return;
        // The old slot goes and the edited one comes in one step: a failure
        // leaves the old slot as it was.
        dm1->transaction([&] {
            SlotStore().remove(found);
            SaveToExe();
        });
    } else {
        if (!confirm(QStringLiteral("时间段不存在,是否作为新的时间段保存？")))
            return;
        dm1->transaction([this] { SaveToExe(); });
    }
    ExeChanged = true;
    showChange();
    accept();
}

bool TfrmNewExe::overlapAccepted(const QString &replaced)
{
    SlotStore store;
    std::vector<SlotDraft> others;
    for (const QString &id : store.ids(programId()))
        if (id != replaced)
            others.push_back(store.load(id.toLongLong()));
    const QStringList overlaps = overlapDetails(draft(), others);
    if (overlaps.isEmpty())
        return true;
    return confirm(QStringLiteral("该时间段与以下时间段时间重叠，并共用同一输出，主机和电脑会重复驱动它们！\n\n%1\n\n仍要保存吗？")
                       .arg(overlaps.join(u'\n')));
}

void TfrmNewExe::showChange()
{
    if (!view_)
        return;
    view_->updateFlag();
    view_->ShowExe(ShownExeID);
}

int TfrmNewExe::selectedLine() const
{
    QListWidgetItem *item = lbMusic->currentItem();
    return item && item->isSelected() ? lbMusic->row(item) : -1;
}

void TfrmNewExe::moveLine(int from, int to)
{
    QListWidgetItem *item = lbMusic->takeItem(from);
    lbMusic->insertItem(to, item);
    lbMusic->setCurrentRow(to);
}

void TfrmNewExe::SpeedButton1Click()
{
    FileRequest op1;
    op1.kind = FileRequest::Kind::OpenMany;
    op1.filter = QStringLiteral("MP3|*.mp3|CD|*.CD|WAV|*.WAV");
    lbMusic->addItems(dialogs().chooseFiles(op1));
}

void TfrmNewExe::SpeedButton3Click()
{
    const int line = selectedLine();
    if (line >= 0)
        delete lbMusic->takeItem(line);
}

void TfrmNewExe::SpeedButton4Click() { lbMusic->clear(); }

void TfrmNewExe::SpeedButton8Click()
{
    const int line = selectedLine();
    if (line > 0)
        moveLine(line, 0);
}

void TfrmNewExe::SpeedButton9Click()
{
    const int line = selectedLine();
    if (line > 0)
        moveLine(line, line - 1);
}

void TfrmNewExe::SpeedButton10Click()
{
    const int line = selectedLine();
    if (line >= 0 && line < lbMusic->count() - 1)
        moveLine(line, line + 1);
}

void TfrmNewExe::SpeedButton7Click()
{
    const int line = selectedLine();
    if (line >= 0 && line < lbMusic->count() - 1)
        moveLine(line, lbMusic->count() - 1);
}

void TfrmNewExe::SpeedButton6Click()
{
    const QList<QTableWidgetItem *> selected = lvVs->selectedItems();
    if (selected.isEmpty())
        return;
    const int r = selected.first()->row();
    const QString type = lvVs->item(r, colType)->text();
    if (type.isEmpty()) {
        notice(QStringLiteral("该音源还未设置！"));
        return;
    }
    if (type == QStringLiteral("PC声卡") || type == QStringLiteral("麦克风")) {
        notice(QStringLiteral("该音源无需设置节目编号！"));
        return;
    }
    lvVs->item(r, colItem)->setText(ComboBox1->currentText());
}

void TfrmNewExe::rgClick(int index)
{
    for (QComboBox *box : cmbinput)
        box->setCurrentText(Id2(index));
}

void TfrmNewExe::showQuickChoice()
{
    const QString first = cmbinput[0]->currentText();
    const bool same = std::all_of(cmbinput.begin(), cmbinput.end(),
                                  [&](const QComboBox *box) { return box->currentText() == first; });
    if (QAbstractButton *item = same && validRouting(first) ? rgItems->button(first.toInt()) : nullptr) {
        item->setChecked(true);
        return;
    }
    // Mixed inputs: no item of the quick choice is true.
    if (QAbstractButton *checked = rgItems->checkedButton()) {
        rgItems->setExclusive(false);
        checked->setChecked(false);
        rgItems->setExclusive(true);
    }
}

void TfrmNewExe::cbAllClick() { setAllChecked(clbWeek, cbAll->isChecked()); }
void TfrmNewExe::CheckBox9Click() { setAllChecked(clbFQ, CheckBox9->isChecked()); }
void TfrmNewExe::CheckBox10Click() { setAllChecked(clbPower, CheckBox10->isChecked()); }

void TfrmNewExe::SpeedButton5Click() { reject(); }

void TfrmNewExe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a real showing starts afresh; restoring a minimised window must
    // not forget that a save is waiting to be synced.
    if (!event->spontaneous())
        FormShow();
}

void TfrmNewExe::FormShow() { ExeChanged = false; }

void TfrmNewExe::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmNewExe::FormClose()
{
    if (!ExeChanged)
        return;
    ExeChanged = false;
    offerSync(ShownExeID, QStringLiteral("同步可能需要较长时间，请耐心等待！"));
}

} // namespace velmora
