#include "form1.h"

#include "backup.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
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

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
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

QString TForm1::chooseFile(const QString &title)
{
    OpenDialog1.title = title;
    const QStringList files = dialogs().chooseFiles(OpenDialog1);
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    return withDefaultExt(files.first(), OpenDialog1.defaultExt);
}

void TForm1::Button1Click()
{
    const QString file = chooseFile(QStringLiteral("备份到哪里?"));
    if (file.isEmpty())
        return;
    if (guarded([&] { exportDatabase(file); }))
        notice(QStringLiteral("导出成功！"));
}

void TForm1::Button2Click()
{
    const QString file = chooseFile(QStringLiteral("从哪里恢复?"));
    if (file.isEmpty())
        return;
    bool refused = false;
    const bool done = guarded([&] {
        try {
            importDatabase(file);
        } catch (const CopyRefused &e) {
            refused = true;
            notice(QString::fromUtf8(e.what()));
        }
    });
    if (done && !refused)
        notice(QStringLiteral("导入成功！"));
}

} // namespace velmora
