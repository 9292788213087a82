// The zone, calling and power windows, with their commands on a
// pseudo-terminal checked by the host simulator's model.
#include "control/frmcallfqnow.h"
#include "control/frmopenfqnow.h"
#include "control/frmopenpowernow.h"
#include "control/zonecommands.h"
#include "control/zonepage.h"
#include "zonefixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

qint64 key(const QIcon &icon) { return icon.cacheKey(); }

// ---- Both zone windows: paging and pictures -------------------------------

template <class Window>
class ZoneWindowPaging : public ZoneTest {
protected:
    Window frm_;
};

using ZoneWindows = ::testing::Types<TfrmOpenFqNow, TfrmCallFQNow>;
TYPED_TEST_SUITE(ZoneWindowPaging, ZoneWindows);

TYPED_TEST(ZoneWindowPaging, OpensOnPageZeroAndStopsAtBothEnds)
{
    auto &frm = this->frm_;
    this->setZone("033", "1");
    frm.FormShow();
    EXPECT_EQ(frm.page(), 0);
    EXPECT_FALSE(frm.btnUp->isEnabled());
    EXPECT_TRUE(frm.btnNext->isEnabled());
    EXPECT_EQ(frm.P(1)->text(), "分区001");
    EXPECT_EQ(frm.P(32)->text(), "分区032");

    const struct {
        void (TypeParam::*click)();
        int page;
        bool up, next;
        const char *first, *last;
    } steps[] = {
        {&TypeParam::btnNextClick, 1, true, true, "分区033", "分区064"},
        {&TypeParam::btnNextClick, 2, true, true, "分区065", "分区096"},
        {&TypeParam::btnNextClick, 3, true, false, "分区097", "分区128"},
        {&TypeParam::btnUpClick, 2, true, true, "分区065", "分区096"},
        {&TypeParam::btnUpClick, 1, true, true, "分区033", "分区064"},
        {&TypeParam::btnUpClick, 0, false, true, "分区001", "分区032"},
    };
    for (const auto &s : steps) {
        (frm.*s.click)();
        EXPECT_EQ(frm.page(), s.page);
        EXPECT_EQ(frm.btnUp->isEnabled(), s.up) << s.page;
        EXPECT_EQ(frm.btnNext->isEnabled(), s.next) << s.page;
        EXPECT_EQ(frm.P(1)->text(), QString::fromUtf8(s.first)) << s.page;
        EXPECT_EQ(frm.P(32)->text(), QString::fromUtf8(s.last)) << s.page;
    }

    // A new showing starts on page 0 again, whatever was shown last.
    frm.btnNextClick();
    frm.FormShow();
    EXPECT_EQ(frm.page(), 0);
    EXPECT_FALSE(frm.btnUp->isEnabled());
    EXPECT_EQ(this->sent(), QStringList());
}

TYPED_TEST(ZoneWindowPaging, ButtonsShowTheirZonesAliasAndStatePicture)
{
    auto &frm = this->frm_;
    dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = '大厅' WHERE ID = '066'");
    this->setZone("066", "1");
    this->setZone("067", "2");
    this->setZone("068", "9");
    dm1->ExecADO1("DELETE FROM 分区设置 WHERE ID = '069'");
    frm.FormShow();
    frm.btnNextClick();
    frm.btnNextClick();
    const qint64 off = key(frm.zones->button(1)->icon());
    frm.P(3)->setIcon(frm.P(2)->icon());  // whatever it showed before
    const qint64 before = key(frm.P(4)->icon());
    frm.RefreshPage();
    EXPECT_EQ(frm.P(2)->text(), "大厅");
    EXPECT_NE(key(frm.P(2)->icon()), off);
    EXPECT_NE(key(frm.P(3)->icon()), off);
    EXPECT_NE(key(frm.P(3)->icon()), key(frm.P(2)->icon()));
    // An unknown state leaves the picture as it was.
    EXPECT_EQ(key(frm.P(4)->icon()), before);
    // A zone without a row: empty caption, the off picture.
    EXPECT_EQ(frm.P(5)->text(), "");
    EXPECT_EQ(key(frm.P(5)->icon()), off);
    EXPECT_EQ(this->pb_.value(), 0);
}

TYPED_TEST(ZoneWindowPaging, AnAliasCutOnItsButtonShowsWholeInTheTip)
{
    auto &frm = this->frm_;
    const QString alias = QStringLiteral("教学楼东侧三楼走廊一二三四");
    dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = '035'", {alias});
    dm1->ExecADO1("DELETE FROM 分区设置 WHERE ID = '036'");
    frm.FormShow();
    frm.btnNextClick();
    // The button is too narrow for it.
    EXPECT_GT(frm.P(3)->fontMetrics().horizontalAdvance(alias), frm.P(3)->width());
    EXPECT_EQ(frm.P(3)->toolTip(), alias);
    EXPECT_EQ(frm.P(2)->toolTip(), "分区034");
    EXPECT_EQ(frm.P(4)->toolTip(), "");
    // The tip follows the page.
    frm.btnUpClick();
    EXPECT_EQ(frm.P(3)->toolTip(), "分区003");
}

TYPED_TEST(ZoneWindowPaging, ARestoreByTheWindowManagerKeepsThePage)
{
    auto &frm = this->frm_;
    frm.setModal(false);
    frm.show();
    frm.btnNextClick();
    frm.btnNextClick();
    ASSERT_EQ(frm.page(), 2);
    // Minimised and restored: the window gets a spontaneous showing.
    frm.setWindowState(Qt::WindowMinimized);
    frm.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.page(), 2);
    EXPECT_EQ(frm.P(1)->text(), "分区065");
    EXPECT_TRUE(frm.btnUp->isEnabled());
    // A showing by the program starts on page 0.
    frm.hide();
    frm.show();
    EXPECT_EQ(frm.page(), 0);
    EXPECT_EQ(frm.P(1)->text(), "分区001");
    frm.hide();
}

TEST_F(ZoneTest, ZoneWindowPicturesAreItsBulkButtonsAndTheHiddenMicrophone)
{
    TfrmOpenFqNow frm;
    setZone("001", "0");
    setZone("002", "1");
    setZone("003", "2");
    frm.FormShow();
    EXPECT_EQ(key(frm.P(1)->icon()), key(frm.btnAllClose->icon()));
    EXPECT_EQ(key(frm.P(2)->icon()), key(frm.btnAllOpen->icon()));
    EXPECT_EQ(frm.P(3)->icon().pixmap(32).toImage(), frm.im2->pixmap().toImage());
    EXPECT_FALSE(frm.im2->isVisibleTo(&frm));
}

TEST_F(ZoneTest, CallWindowPicturesAreItsHiddenImagesAndTheAllCallButton)
{
    TfrmCallFQNow frm;
    setZone("001", "0");
    setZone("002", "1");
    setZone("003", "2");
    frm.FormShow();
    EXPECT_EQ(frm.P(1)->icon().pixmap(32).toImage(), frm.ImgFQClose->pixmap().toImage());
    EXPECT_EQ(frm.P(2)->icon().pixmap(32).toImage(), frm.ImgFQOpen->pixmap().toImage());
    EXPECT_EQ(key(frm.P(3)->icon()), key(frm.bbAllCall->icon()));
    EXPECT_FALSE(frm.ImgFQClose->isVisibleTo(&frm));
    EXPECT_FALSE(frm.ImgFQOpen->isVisibleTo(&frm));
}

TEST_F(ZoneTest, WindowsSizesTextsAndButtonGrid)
{
    TfrmOpenFqNow zones;
    TfrmCallFQNow call;
    TfrmOpenPowerNow power;
    EXPECT_EQ(zones.size(), QSize(637, 441));
    EXPECT_EQ(call.size(), QSize(649, 441));
    EXPECT_EQ(power.size(), QSize(158, 181));
    EXPECT_EQ(zones.windowTitle(), "开关分区");
    EXPECT_EQ(call.windowTitle(), "即时呼叫");
    EXPECT_EQ(power.windowTitle(), "开关电源");
    EXPECT_EQ(power.font().pixelSize(), 14);
    EXPECT_EQ(call.palette().color(QPalette::Window), QColor(Qt::white));

    const auto texts = [](std::initializer_list<QToolButton *> buttons) {
        QStringList t;
        for (QToolButton *b : buttons)
            t << b->objectName() + '=' + b->text();
        return t;
    };
    EXPECT_EQ(texts({zones.btnUp, zones.btnNext, zones.btnAllOpen, zones.btnAllClose, zones.bbtnReturn}),
              QStringList({"btnUp=上一页", "btnNext=下一页", "btnAllOpen=全开分区", "btnAllClose=全关分区",
                           "bbtnReturn=返回"}));
    EXPECT_EQ(texts({call.btnUp, call.btnNext, call.bbAllCall, call.BitBtn1, call.BitBtn2}),
              QStringList({"btnUp=上一页", "btnNext=下一页", "bbAllCall=全区呼叫", "BitBtn1=结束呼叫", "BitBtn2=返回"}));
    EXPECT_EQ(texts({power.btnAllOpen, power.btnAllClose, power.bbtnReturn}),
              QStringList({"btnAllOpen=全开电源", "btnAllClose=全关电源", "bbtnReturn=返回"}));

    zones.show();
    for (ZonePage *page : {zones.zones, call.zones}) {
        for (int b = 1; b <= 32; ++b) {
            QToolButton *button = page->button(b);
            EXPECT_EQ(button->objectName(), QStringLiteral("P%1").arg(b, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(button->size(), QSize(120, 40));
            EXPECT_TRUE(button->autoRaise());
        }
    }
    // 8 rows of 4, left to right, top to bottom, inside the window.
    const auto at = [&](int b) { return zones.P(b)->mapTo(&zones, QPoint(0, 0)); };
    EXPECT_EQ(at(2).y(), at(1).y());
    EXPECT_GT(at(2).x(), at(1).x());
    EXPECT_EQ(at(5).x(), at(1).x());
    EXPECT_GT(at(5).y(), at(1).y());
    EXPECT_EQ(at(29).x(), at(1).x());
    EXPECT_LE(at(32).x() + 120, 637);
    EXPECT_LE(at(32).y() + 40, 441);
    EXPECT_GT(at(1).y(), zones.Panel1->geometry().bottom());
}

// ---- The zone window: one zone ---------------------------------------------

struct ToggleCase {
    int page;
    int button;
    const char *before;
    const char *command;
    const char *after;
    const char *log;
};

class ToggleZone : public ZoneTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleZone, WritesSendsLogsAndShowsThePicture)
{
    const ToggleCase c = GetParam();
    const QString id = QString::fromLatin1(c.command).mid(1);
    setZone(id, c.before);
    if (QByteArray(c.before) == "1")
        host_.apply("H" + id.toLatin1(), 0);
    if (QByteArray(c.before) == "2")
        host_.apply("L" + id.toLatin1(), 0);
    TfrmOpenFqNow frm;
    frm.FormShow();
    for (int p = 0; p < c.page; ++p)
        frm.btnNextClick();
    frm.P(c.button)->click();

    EXPECT_EQ(sent(), QStringList{c.command});
    EXPECT_EQ(zone(id), c.after);
    EXPECT_EQ(logTexts(), QStringList{QString::fromUtf8(c.log)});
    const QIcon &expected = QByteArray(c.after) == "1" ? frm.btnAllOpen->icon() : frm.btnAllClose->icon();
    EXPECT_EQ(key(frm.P(c.button)->icon()), key(expected));
    EXPECT_EQ(pauses_.waits(), std::vector<int>{500});
    if (QByteArray(c.before) != "2") {
        expectHostAgrees();
    } else {
        // Switching off does not end the host's call; the console only says
        // "I", as it always has.
        EXPECT_TRUE(host_.state().zoneCalled[id.toInt() - 1]);
        EXPECT_FALSE(host_.state().zoneOn[id.toInt() - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, ToggleZone,
                         ::testing::Values(ToggleCase{2, 5, "0", "H069", "1", "开分区:069"},
                                           ToggleCase{0, 1, "1", "I001", "0", "关分区:001"},
                                           ToggleCase{3, 32, "0", "H128", "1", "开分区:128"},
                                           ToggleCase{1, 32, "2", "I064", "0", "关分区:064"}),
                         [](const auto &info) { return std::string(info.param.command) + "_from_" + info.param.before; });

TEST_F(ZoneTest, ZoneWithoutARowIsSwitchedOff)
{
    dm1->ExecADO1("DELETE FROM 分区设置 WHERE ID = '010'");
    TfrmOpenFqNow frm;
    frm.FormShow();
    frm.P(10)->click();
    EXPECT_EQ(sent(), QStringList{"I010"});
    EXPECT_EQ(logTexts(), QStringList{"关分区:010"});
    EXPECT_EQ(db_.count("SELECT count(*) FROM 分区设置"), 127);
}

// ---- Bulk switching in the zone and power windows ---------------------------

struct BulkCase {
    const char *button;
    const char *question;
    bool power;
    const char *state;
    const char *command;
    const char *log;
};

class BulkSwitching : public ZoneTest, public ::testing::WithParamInterface<BulkCase> {
protected:
    void click(const BulkCase &c)
    {
        const QString name = QString::fromLatin1(c.button);
        QDialog &window = c.power ? static_cast<QDialog &>(power_) : zones_;
        window.findChild<QToolButton *>(name)->click();
    }
    TfrmOpenFqNow zones_;
    TfrmOpenPowerNow power_;
};

TEST_P(BulkSwitching, OkSetsEveryRowSendsOneCommandAndLogs)
{
    const BulkCase c = GetParam();
    setZone("005", "1");
    host_.apply("H005", 0);
    zones_.FormShow();
    progress_.clear();
    dialogs_.answer(Answer::Ok);
    click(c);

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const Message &m = dialogs_.messages[0];
    EXPECT_EQ(m.caption, "确认");
    EXPECT_EQ(m.text, QString::fromUtf8(c.question));
    EXPECT_EQ(m.icon, Icon::Question);
    EXPECT_EQ(m.buttons, Buttons::OkCancel);
    EXPECT_EQ(m.defaultButton, Answer::Cancel);

    EXPECT_EQ(sent(), QStringList{c.command});
    const QStringList changed = c.power ? powerStates() : zoneStates();
    EXPECT_EQ(changed, repeated(c.state, 128));
    EXPECT_EQ(logTexts(), QStringList{QString::fromUtf8(c.log)});
    expectHostAgrees();
    // The progress bar starts at 3 and ends at 100, then 0.
    ASSERT_GE(progress_.size(), 3u);
    EXPECT_EQ(progress_.front(), 3);
    EXPECT_EQ(progress_[progress_.size() - 2], 100);
    EXPECT_EQ(progress_.back(), 0);
    if (!c.power) {
        const QIcon &expected = QByteArray(c.state) == "1" ? zones_.btnAllOpen->icon() : zones_.btnAllClose->icon();
        for (int b = 1; b <= 32; ++b)
            EXPECT_EQ(key(zones_.P(b)->icon()), key(expected)) << b;
    }
}

TEST_P(BulkSwitching, CancelChangesSendsAndLogsNothing)
{
    const BulkCase c = GetParam();
    setZone("005", "1");
    setZone("006", "2");
    db_.dm().connection().exec("UPDATE 电源设置 SET 状态 = '1' WHERE ID = '007'", {});
    const QStringList zonesBefore = zoneStates();
    const QStringList powerBefore = powerStates();
    dialogs_.answer(Answer::Cancel);
    click(c);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(zoneStates(), zonesBefore);
    EXPECT_EQ(powerStates(), powerBefore);
    EXPECT_EQ(logTexts(), QStringList());
    EXPECT_TRUE(pauses_.waits().empty());
}

TEST_P(BulkSwitching, DatabaseFailurePartWayLeavesEveryRowAsItWas)
{
    const BulkCase c = GetParam();
    // Every row has a value to lose: alternate states.
    for (int i = 1; i <= 128; i += 2) {
        setZone(Id3(i), "1");
        db_.dm().connection().exec("UPDATE 电源设置 SET 状态 = '1' WHERE ID = ?", {Id3(i)});
    }
    const QStringList zonesBefore = zoneStates();
    const QStringList powerBefore = powerStates();
    db_.dm().connection().exec("CREATE TEMP TRIGGER fail_zones BEFORE UPDATE ON 分区设置 WHEN NEW.ID = '065' "
                               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END",
                               {});
    db_.dm().connection().exec("CREATE TEMP TRIGGER fail_power BEFORE UPDATE ON 电源设置 WHEN NEW.ID = '065' "
                               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END",
                               {});
    dialogs_.answer(Answer::Ok);
    click(c);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    // A Chinese sentence, the database's own words as its detail.
    EXPECT_TRUE(dialogs_.messages[1].text.startsWith("数据库操作失败"));
    EXPECT_TRUE(dialogs_.messages[1].detail.contains("injected failure"));
    EXPECT_EQ(zoneStates(), zonesBefore);
    EXPECT_EQ(powerStates(), powerBefore);
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(logTexts(), QStringList());
    // The connection is usable again: no transaction was left open.
    setZone("001", "0");
    EXPECT_EQ(zone("001"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    AllFour, BulkSwitching,
    ::testing::Values(BulkCase{"btnAllOpen", "确实要全开分区吗？", false, "1", "Q", "全开分区"},
                      BulkCase{"btnAllClose", "确实要全关分区吗？", false, "0", "Z", "全关分区"},
                      BulkCase{"btnAllOpen", "确实要全开电源吗？", true, "1", "E", "全开电源"},
                      BulkCase{"btnAllClose", "确实要全关电源吗？", true, "0", "N", "全关电源"}),
    [](const auto &info) { return std::string(info.param.command); });

} // namespace
