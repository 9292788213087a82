// The progress bar of long work, as an operator and a screen reader see it.
#include "common/progress.h"
#include "common/progressbar.h"

#include <gtest/gtest.h>

#include <QProgressBar>

using namespace velmora;

namespace {

TEST(ProgressBar, ItsTextIsGivenToAssistiveTechnology)
{
    QProgressBar bar;
    setProgressBar(&bar);
    setProgressText(QStringLiteral("第 1/3 个程序  第 2/5 个时间段"));
    EXPECT_EQ(bar.format(), "第 1/3 个程序  第 2/5 个时间段");
    EXPECT_EQ(bar.accessibleName(), "第 1/3 个程序  第 2/5 个时间段");
    EXPECT_EQ(bar.accessibleDescription(), "第 1/3 个程序  第 2/5 个时间段");
    // "%" is shown as it is, and read as it is.
    setProgressText(QStringLiteral("已完成 50%"));
    EXPECT_EQ(bar.format(), "已完成 50%%");
    EXPECT_EQ(bar.accessibleName(), "已完成 50%");
    setProgressText({});
    EXPECT_EQ(bar.accessibleName(), "进度");
    setProgressBar(nullptr);
}

} // namespace
