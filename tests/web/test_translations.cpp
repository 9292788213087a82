// Qt's own texts (standard buttons, the file dialog) in Chinese.
#include "common/translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

using namespace velmora;

TEST(QtTranslations, StandardButtonsAndTheFileDialogSpeakChinese)
{
    QTranslator translator;
    ASSERT_TRUE(loadQtTranslations(translator)) << "Debian's qt6-translations-l10n is missing";
    {
        QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        EXPECT_EQ(dialog.labelText(QFileDialog::Reject), QStringLiteral("取消"));
        EXPECT_TRUE(dialog.labelText(QFileDialog::LookIn).contains(QStringLiteral("查找")))
            << dialog.labelText(QFileDialog::LookIn).toStdString();
    }
    QCoreApplication::removeTranslator(&translator);
}
