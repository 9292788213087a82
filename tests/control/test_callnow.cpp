#include "control/frmcallnow.h"
#include "control/frmchangechunnelnow.h"
#include "control/instantbroadcast.h"
#include "control/instantplayliststore.h"
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "controlfixture.h"
#include "support/sinewav.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

TEST(InstantBroadcastRules, TypeCodesOfThePlayCommand)
{
    const std::pair<const char *, const char *> cases[] = {
        {"麦克风", "1"}, {"MP3机", "2"}, {"PC声卡", "3"}, {"CD机", "4"}, {"收音机", "5"}, {"", "0"}, {"录音机", "0"},
    };
    for (const auto &[type, code] : cases)
        EXPECT_EQ(playTypeCode(QString::fromUtf8(type)), code) << type;
}

TEST(InstantBroadcastRules, ItemNumbersAndAddressesAreReadWhole)
{
    for (const char *ok : {"000", "003", "999"})
        EXPECT_TRUE(isItemNumber(ok)) << ok;
    for (const char *bad : {"", "7", "07", "0a1", "１２３", "0001", "-01"})
        EXPECT_FALSE(isItemNumber(QString::fromUtf8(bad))) << bad;
    for (const char *ok : {"", "03", "99"})
        EXPECT_TRUE(isDeviceAddress(ok)) << ok;
    for (const char *bad : {"3", "003", "0x", " 3"})
        EXPECT_FALSE(isDeviceAddress(bad)) << bad;
}

class InstantBroadcast : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(media_.isAvailable()) << "libmpv did not start";
        frm_.setPlayer(&player_);
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '03' WHERE ID = '05'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'PC声卡', 地址码 = '' WHERE ID = '06'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = '麦克风', 地址码 = '' WHERE ID = '07'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'MP3机', 地址码 = '12' WHERE ID = '11'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源名称 = '一楼CD' WHERE ID = '05'");
    }

    void open()
    {
        frm_.show();
        ASSERT_TRUE(frm_.isVisible());
    }
    // The operator picks an entry of a list.
    static void pick(QComboBox *list, const QString &prefix)
    {
        const int index = list->findText(prefix, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << prefix.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    QString wav(const QString &name)
    {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(writeSineWav(path, 3.0));
        return path;
    }
    bool playing(const QString &path)
    {
        QElapsedTimer t;
        t.start();
        while (!(media_.URL() == path && media_.playState() == Media::Playing)) {
            if (t.elapsed() > 10000)
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    QStringList items(QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    QTemporaryDir dir_;
    MpvMedia media_;
    Playlist player_{media_};
    TfrmChangeChunnelNow channels_;
    TfrmcallNow frm_{channels_};
};

TEST_F(InstantBroadcast, ShowingListsOutputsAndOnlyInstalledSources)
{
    open();
    EXPECT_EQ(frm_.windowTitle(), "即时广播");
    EXPECT_EQ(frm_.size(), QSize(240, 150));
    ASSERT_EQ(frm_.cmboutput->count(), 16);
    EXPECT_EQ(frm_.cmboutput->itemText(0), "01:功放01");
    EXPECT_EQ(frm_.cmboutput->currentIndex(), 0);
    EXPECT_EQ(items(frm_.cmbinput), (QStringList{"05:一楼CD", "06:音源06", "07:音源07", "11:音源11"}));
    EXPECT_EQ(frm_.cmbinput->currentIndex(), -1);
    EXPECT_EQ(frm_.cmbcontent->currentText(), "000(停止播放)");
    EXPECT_EQ(frm_.cmbcontent->count(), 17);
    EXPECT_EQ(frm_.cmbcontent->itemText(16), "016");
}

TEST_F(InstantBroadcast, ACdPlayerItemIsPlayedAndRouted)
{
    // The PC was playing music; an instant broadcast stops it.
    const QString song = wav("song.wav");
    player_.AddSong(song, Playlist::Owner::Operator);
    player_.Play(Playlist::Owner::Operator);
    ASSERT_TRUE(playing(song));

    open();
    pick(frm_.cmboutput, "02:");
    pick(frm_.cmbinput, "05:");
    EXPECT_TRUE(frm_.cmbcontent->isEnabled());
    frm_.cmbcontent->setEditText("003");
    dialogs_.answer(Answer::Ok);
    frm_.btnconfirmClick();

    EXPECT_EQ(sent(), (QStringList{"P0205403003", "J0502"}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const Message &question = dialogs_.messages[0];
    EXPECT_EQ(question.caption, "系统提示");
    EXPECT_EQ(question.text, "确定要开始广播？");
    EXPECT_EQ(question.icon, Icon::Information);
    EXPECT_EQ(question.buttons, Buttons::OkCancel);
    EXPECT_EQ(question.defaultButton, Answer::Ok);
    EXPECT_NE(media_.playState(), Media::Playing);
    EXPECT_EQ(channels_.inputText(2), "05");
    EXPECT_EQ(logTexts(), QStringList{"即时广播"});
    EXPECT_FALSE(frm_.isVisible());
    EXPECT_EQ(host_.state().route[1], 5);
    ASSERT_TRUE(host_.state().playing[1]);
    EXPECT_EQ(host_.state().playing[1]->item, 3);
}

TEST_F(InstantBroadcast, TheSoundCardPlaysTheChosenFilesFromTheFirst)
{
    const QStringList files = {wav("a.wav"), wav("b.wav")};
    open();
    dialogs_.chooseNext(files);
    pick(frm_.cmbinput, "06:");
    EXPECT_EQ(frm_.cmbcontent->currentText(), "000");
    EXPECT_FALSE(frm_.cmbcontent->isEnabled());
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].kind, FileRequest::Kind::OpenMany);
    EXPECT_EQ(dialogs_.fileRequests[0].filter, "mp3文件|*.mp3|CD音频|*.cd|WAV/OGG音频文件|*.wav;*.ogg");
    EXPECT_EQ(InstantPlaylistStore().paths(), files);

    // Choosing again and cancelling keeps the list.
    pick(frm_.cmbinput, "06:");
    EXPECT_EQ(InstantPlaylistStore().paths(), files);

    dialogs_.answer(Answer::Ok);
    frm_.btnconfirmClick();
    // No address: the item number follows the type code.
    EXPECT_EQ(sent(), (QStringList{"P01063000", "J0601"}));
    EXPECT_EQ(player_.songs(), files);
    EXPECT_TRUE(playing(files[0]));
    EXPECT_EQ(logTexts(), QStringList{"即时广播"});
}

// The operator's broadcast ends alarm music like any other: from then on
// the schedule plays again.
TEST_F(InstantBroadcast, ItEndsAlarmMusic)
{
    const QString alarm = wav("alarm.wav");
    player_.playAlarm({alarm}, true);
    ASSERT_TRUE(playing(alarm));
    open();
    pick(frm_.cmbinput, "07:");
    dialogs_.answer(Answer::Ok);
    frm_.btnconfirmClick();
    EXPECT_EQ(sent(), (QStringList{"P01071000", "J0701"}));
    EXPECT_NE(media_.playState(), Media::Playing);
    EXPECT_EQ(player_.owner(), Playlist::Owner::Operator);
}

TEST_F(InstantBroadcast, NewFilesReplaceTheListInOneGo)
{
    InstantPlaylistStore().replace({"/old/1.mp3", "/old/2.mp3", "/old/3.mp3"});
    open();
    dialogs_.chooseNext({"/new/x.mp3"});
    pick(frm_.cmbinput, "06:");
    EXPECT_EQ(InstantPlaylistStore().paths(), QStringList{"/new/x.mp3"});
}

TEST_F(InstantBroadcast, TheMicrophoneTakesNoItemAndNoFiles)
{
    open();
    pick(frm_.cmbinput, "07:");
    EXPECT_EQ(frm_.cmbcontent->currentText(), "000");
    EXPECT_FALSE(frm_.cmbcontent->isEnabled());
    EXPECT_TRUE(dialogs_.fileRequests.empty());
    pick(frm_.cmbinput, "11:");
    EXPECT_TRUE(frm_.cmbcontent->isEnabled());
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(InstantBroadcast, ItemNumbers)
{
    struct Case {
        const char *item;
        const char *frame;  // nothing sent when empty
    };
    const Case cases[] = {
        {"000(停止播放)", "P0111212000"},
        {"016", "P0111212016"},
        {"1234", "P0111212123"},
        {"7", ""},
        {"07", ""},
        {"", ""},
        {"0a1", ""},
    };
    for (const Case &c : cases) {
        dialogs_.messages.clear();
        open();
        pick(frm_.cmbinput, "11:");
        frm_.cmbcontent->setEditText(QString::fromUtf8(c.item));
        // The question is left to its default, OK.
        frm_.btnconfirmClick();
        const QStringList commands = sent();
        if (*c.frame) {
            EXPECT_EQ(commands, (QStringList{c.frame, "J1101"})) << c.item;
        } else {
            EXPECT_TRUE(commands.isEmpty()) << c.item;
            ASSERT_EQ(dialogs_.messages.size(), 1u) << c.item;
            EXPECT_EQ(dialogs_.messages[0].text, "请输入节目编号！");
            EXPECT_EQ(dialogs_.messages[0].caption, "提示");
            EXPECT_TRUE(frm_.isVisible()) << c.item;
        }
    }
}

TEST_F(InstantBroadcast, TypingAnItemNumberNeverCompletesToAListedOne)
{
    open();
    pick(frm_.cmbinput, "11:");
    QLineEdit *item = frm_.cmbcontent->lineEdit();
    item->clear();
    frm_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm_));
    item->setFocus();
    ASSERT_TRUE(item->hasFocus());
    // Completed inline, "01" would go out as item 010.
    QTest::keyClicks(item, "01");
    EXPECT_EQ(item->text(), "01");
    EXPECT_EQ(frm_.cmbcontent->currentText(), "01");
    frm_.btnconfirmClick();
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "请输入节目编号！");
}

TEST_F(InstantBroadcast, NoInputChosenIsRefused)
{
    open();
    frm_.btnconfirmClick();
    EXPECT_EQ(dialogs_.texts(), QStringList{"请选择输入通道！"});
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(frm_.isVisible());
}

TEST_F(InstantBroadcast, CancellingTheQuestionClosesWithoutSending)
{
    open();
    pick(frm_.cmbinput, "05:");
    frm_.cmbcontent->setEditText("003");
    dialogs_.answer(Answer::Cancel);
    frm_.btnconfirmClick();
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(logTexts().isEmpty());
    EXPECT_FALSE(frm_.isVisible());
}

TEST_F(InstantBroadcast, AnAddressTheHostWouldMisreadStopsBeforeAnythingIsSent)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 地址码 = '3' WHERE ID = '05'");
    open();
    pick(frm_.cmbinput, "05:");
    frm_.cmbcontent->setEditText("003");
    frm_.btnconfirmClick();
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_NE(dialogs_.messages[0].text, "确定要开始广播？");
}

TEST_F(InstantBroadcast, CancelEmptiesThePlaylistTheTitleBarDoesNot)
{
    InstantPlaylistStore().replace({"/music/a.mp3"});
    open();
    frm_.close();
    EXPECT_EQ(InstantPlaylistStore().paths(), QStringList{"/music/a.mp3"});
    open();
    frm_.btncancel->click();
    EXPECT_TRUE(InstantPlaylistStore().paths().isEmpty());
    EXPECT_FALSE(frm_.isVisible());
}

} // namespace
