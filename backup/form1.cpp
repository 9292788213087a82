#include "form1.h"

#include "common/progress.h"
#include "common/progressbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TForm1::TForm1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("数据导入与导出"));
    setWindowIcon(QIcon(QStringLiteral(":/ostrel/ostrel.png")));

    Label1 = new QLabel(QStringLiteral("导入导出之前,请确认程序已关闭,否则可能导入导出失败!"), this);
    Label1->setWordWrap(true);
    Label1->setFixedWidth(260);
    Button1 = new QPushButton(QStringLiteral("导出(备份)"), this);
    Button2 = new QPushButton(QStringLiteral("导入(恢复)"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFormat(QStringLiteral("正在复制 %p%"));
    ProgressBar1->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OpenDialog1.kind = FileRequest::Kind::Open;
    OpenDialog1.mustExist = false;
    OpenDialog1.filter = QStringLiteral("数据库|*.mdb|所有文件|*.*");
    OpenDialog1.defaultExt = QStringLiteral("mdb");

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

void TForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QString TForm1::chooseFile(const QString &title, FileRequest::Kind kind)
{
    OpenDialog1.title = title;
    OpenDialog1.kind = kind;
    const QStringList files = dialogs().chooseFiles(OpenDialog1);
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    return withDefaultExt(files.first(), OpenDialog1.defaultExt);
}

bool TForm1::refusedBeforeChoosing(bool restore)
{
    // Said before the file dialog: a file chosen in vain wastes the
    // operator's time.
    QString why = databaseRightsProblem(restore);
    if (why.isEmpty() && databaseInUse())
        why = QStringLiteral("控制台程序正在使用数据库“%1”,现在不能导入导出。\n请先退出控制台程序,再重试。")
                  .arg(QDir::toNativeSeparators(databasePath()));
    if (why.isEmpty())
        return false;
    Message m;
    m.caption = QStringLiteral("提示");
    m.text = why;
    m.icon = Icon::Warning;
    dialogs().message(m);
    return true;
}

CopySteps TForm1::withProgress()
{
    // Only a copy long enough to be watched shows its bar.
    constexpr qint64 largeCopy = 64 << 20;
    CopySteps steps;
    steps.progress = [this](qint64 done, qint64 total) {
        if (total < largeCopy)
            return;
        if (ProgressBar1->isHidden()) {
            ProgressBar1->show();
            setProgressBar(ProgressBar1);
        }
        setProgress(static_cast<int>(done * 100 / total));
        // Repaint only: the buttons take no click until the copy is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return steps;
}

namespace {
// Hides the bar again however the copy ends.
struct BarAfterCopy {
    QProgressBar *bar;
    ~BarAfterCopy()
    {
        if (progressBar() == bar)
            setProgressBar(nullptr);
        bar->hide();
    }
};
} // namespace

void TForm1::Button1Click()
{
    if (refusedBeforeChoosing(false))
        return;
    const QString file = chooseFile(QStringLiteral("备份到哪里?"), FileRequest::Kind::Save);
    if (file.isEmpty())
        return;
    const BarAfterCopy after{ProgressBar1};
    if (guarded([&] { exportDatabase(file, withProgress()); }))
        notice(QStringLiteral("导出成功！"));
}

void TForm1::Button2Click()
{
    if (refusedBeforeChoosing(true))
        return;
    const QString file = chooseFile(QStringLiteral("从哪里恢复?"), FileRequest::Kind::Open);
    if (file.isEmpty())
        return;
    const BarAfterCopy after{ProgressBar1};
    bool refused = false;
    const bool done = guarded([&] {
        try {
            importDatabase(file, withProgress());
        } catch (const CopyRefused &e) {
            refused = true;
            notice(QString::fromUtf8(e.what()));
        }
    });
    if (done && !refused)
        notice(QStringLiteral("导入成功！"));
}

} // namespace velmora
