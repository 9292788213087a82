#include "frmchangechunnelnow.h"

#include "channelpictures.h"
#include "channelrules.h"

#include "common/dialogs.h"
#include "common/progress.h"
#include "common/typedbox.h"
#include "data/ids.h"
#include "hostlink/hostlink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using Handler = void (TfrmChangeChunnelNow::*)();
constexpr std::array<Handler, 16> kHandlers = {
    &TfrmChangeChunnelNow::cmbinput01Change, &TfrmChangeChunnelNow::cmbinput02Change,
    &TfrmChangeChunnelNow::cmbinput03Change, &TfrmChangeChunnelNow::cmbinput04Change,
    &TfrmChangeChunnelNow::cmbinput05Change, &TfrmChangeChunnelNow::cmbinput06Change,
    &TfrmChangeChunnelNow::cmbinput07Change, &TfrmChangeChunnelNow::cmbinput08Change,
    &TfrmChangeChunnelNow::cmbinput09Change, &TfrmChangeChunnelNow::cmbinput10Change,
    &TfrmChangeChunnelNow::cmbinput11Change, &TfrmChangeChunnelNow::cmbinput12Change,
    &TfrmChangeChunnelNow::cmbinput13Change, &TfrmChangeChunnelNow::cmbinput14Change,
    &TfrmChangeChunnelNow::cmbinput15Change, &TfrmChangeChunnelNow::cmbinput16Change,
};

constexpr int kInputs = 17; // "00" … "16"
constexpr int kQuickColumns = 3;

QComboBox *makeInputBox(QWidget *parent, int output)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbinput") + Id2(output));
    makeTypedBox(box);
    for (int i = 0; i < kInputs; ++i)
        box->addItem(Id2(i));
    box->setCurrentIndex(0);
    box->lineEdit()->setMaxLength(2);
    box->lineEdit()->setAlignment(Qt::AlignRight);
    box->setFixedWidth(56);
    return box;
}

} // namespace

TfrmChangeChunnelNow::TfrmChangeChunnelNow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeChunnelNow"));
    setWindowTitle(QStringLiteral("通道切换"));
    setModal(true);
    setFixedSize(525, 327);

    auto *group = new QGroupBox(QStringLiteral("通道切换"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    for (int output = 1; output <= 16; ++output) {
        auto *frame = new QFrame(group);
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(4, 1, 4, 1);
        QComboBox *box = makeInputBox(frame, output);
        auto *label = new QLabel(QStringLiteral("输出到 ") + Id2(output), frame);
        row->addWidget(box);
        row->addWidget(label);
        row->addStretch();
        cmbinput[output - 1] = box;
        outputLabels[output - 1] = label;
        grid->addWidget(frame, (output - 1) % 8, (output - 1) / 8);

        const Handler handler = kHandlers[output - 1];
        // Only the operator's changes route: an item chosen from the list
        // or each keystroke. Text set by program code is only shown.
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, output] { leftBox(output); });
        routed_[output - 1] = box->currentText();
    }

    quickLabel = new QLabel(QStringLiteral("快速选择同一音源"), this);
    rg = new QGroupBox(this);
    rg->setObjectName(QStringLiteral("rg"));
    rgItems = new QButtonGroup(rg);
    auto *items = new QGridLayout(rg);
    items->setVerticalSpacing(2);
    const int rows = (kInputs + kQuickColumns - 1) / kQuickColumns;
    for (int i = 0; i < kInputs; ++i) {
        auto *item = new QRadioButton(Id2(i), rg);
        rgItems->addButton(item, i);
        // Filled column by column, as a radio group lays out its items.
        items->addWidget(item, i % rows, i / rows);
    }
    connect(rgItems, &QButtonGroup::idClicked, this, &TfrmChangeChunnelNow::rgClick);

    notePicture = new QLabel(this);
    notePicture->setPixmap(warningPicture(24));
    notePicture->setAlignment(Qt::AlignTop);
    Label30 = new QLabel(QStringLiteral("请注意:此处的\"00\"表示关闭!"), this);
    Label30->setObjectName(QStringLiteral("Label30"));
    Label30->setWordWrap(true);
    auto *note = new QHBoxLayout;
    note->addWidget(notePicture);
    note->addWidget(Label30, 1);

    SpeedButton1 = new QPushButton(QStringLiteral("完成"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmChangeChunnelNow::SpeedButton1Click);

    auto *right = new QVBoxLayout;
    right->addWidget(quickLabel);
    right->addWidget(rg);
    right->addLayout(note);
    right->addStretch();
    right->addWidget(SpeedButton1, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(right);
}

void TfrmChangeChunnelNow::setBoxText(int output, const QString &text)
{
    QComboBox *box = cmbinput[output - 1];
    const int item = box->findText(text);
    // A known item also becomes the current one, so leaving the box later
    // does not count as choosing it again.
    if (item >= 0)
        box->setCurrentIndex(item);
    else
        box->setEditText(text);
}

void TfrmChangeChunnelNow::showInput(int output, const QString &input)
{
    if (output < 1 || output > 16)
        return;
    setBoxText(output, input);
    if (isRoutableInput(input))
        routed_[output - 1] = input;
}

void TfrmChangeChunnelNow::leftBox(int output)
{
    if (!isRoutableInput(cmbinput[output - 1]->currentText()))
        setBoxText(output, routed_[output - 1]);
}

void TfrmChangeChunnelNow::hideEvent(QHideEvent *event)
{
    for (int output = 1; output <= 16; ++output)
        leftBox(output);
    QDialog::hideEvent(event);
}

void TfrmChangeChunnelNow::routeInput(int output, const QString &input)
{
    if (output < 1 || output > 16)
        return;
    setBoxText(output, input);
    cmbinputChange(output);
}

QString TfrmChangeChunnelNow::inputText(int output) const
{
    if (output < 1 || output > 16)
        return {};
    return cmbinput[output - 1]->currentText();
}

void TfrmChangeChunnelNow::cmbinputChange(int output)
{
    QComboBox *box = cmbinput[output - 1];
    const QString input = box->currentText();
    if (!isRoutableInput(input))
        return;
    if (box->currentIndex() != box->findText(input))
        setBoxText(output, input);
    SwitchChannel(input, Id2(output));
    routed_[output - 1] = input;
}

void TfrmChangeChunnelNow::changed(int output)
{
    guarded([&] { cmbinputChange(output); });
}

void TfrmChangeChunnelNow::rgClick()
{
    QAbstractButton *chosen = rgItems->checkedButton();
    if (!chosen)
        return;
    const QString input = chosen->text();
    // An error ends the round; the bar is cleared either way.
    const ShownProgress shown({});
    guarded([&] {
        for (int output = 1; output <= 16; ++output) {
            const int done = output < 16 ? 20 + 5 * output : 100;
            setProgressText(QStringLiteral("正在切换第 %1/16 路输出").arg(output));
            setBoxText(output, input);
            // The send's pause moves the bar.
            moveProgress(done, commandPauseMs);
            cmbinputChange(output);
            setProgress(done);
        }
    });
}

void TfrmChangeChunnelNow::SpeedButton1Click() { close(); }

} // namespace velmora
