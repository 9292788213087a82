// The host simulator's parser, model and per-command report.
#include "hostsimmodel.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora::hostsim;

namespace {

const QByteArray closed14 = QByteArray("00000000").repeated(14);
const QByteArray example = "B0112345C08200840F" "03105101" "03000101" + closed14 + "G001002H001";
const QByteArray allClosed = QByteArray("00000000").repeated(16);

QByteArray frame(const QByteArray &head, const QByteArray &blocks, const QByteArray &tail)
{
    return head + blocks + tail;
}

struct Case {
    QByteArray command;
    bool ok;
    const char *error;  // part of the error text when not ok
};

TEST(HostParser, AcceptsGoodCommandsAndNamesWhatIsMalformed)
{
    const std::vector<Case> cases = {
        {"H007", true, ""},
        {"I128", true, ""},
        {"L001", true, ""},
        {"Q", true, ""}, {"Z", true, ""}, {"E", true, ""}, {"N", true, ""},
        {"K", true, ""}, {"M", true, ""}, {"X", true, ""},
        {"C01", true, ""}, {"G16", true, ""},
        {"J0312", true, ""}, {"J0012", true, ""},
        {"A0507", true, ""}, {"A0579", true, ""}, {"A1600", true, ""},
        {"P0102205012", true, ""}, {"P01043000", true, ""},
        {"S0", true, ""}, {"S6", true, ""},
        {"D00", true, ""}, {"D08", true, ""},
        {"F01", true, ""}, {"F16", true, ""},
        {"T2403051430052", true, ""},
        {"T2403102359597", true, ""},
        {"T0002290000002", true, ""},   // 29 February 2000, a Tuesday
        {example, true, ""},
        {frame("B01C00002359F", allClosed, "GH"), true, ""},           // no weekday, zone or power
        {frame("B081234567C12001300F", allClosed, "G128H128"), true, ""},

        {"", false, "empty command"},
        {"W001", false, "unknown letter \"W\""},
        {"h007", false, "unknown letter \"h\""},
        {"7", false, "unknown letter \"7\""},
        {"H07", false, "wrong field width"},
        {"H0007", false, "wrong field width"},
        {"H000", false, "zone 000 out of range 001-128"},
        {"H129", false, "zone 129 out of range"},
        {"H0a7", false, "not decimal digits"},
        {"Q1", false, "wrong field width: Q takes no fields"},
        {"C00", false, "monitor channel 00 out of range 01-16"},
        {"G17", false, "out of range"},
        {"J1701", false, "source 17 out of range 00-16"},
        {"J0300", false, "output 00 out of range"},
        {"J031", false, "wrong field width"},
        {"A0580", false, "volume 80 out of range 00-79"},
        {"A1707", false, "output 17 out of range"},
        {"P0102205", false, "wrong field width"},
        {"P0100205012", false, "source 00 out of range"},
        {"P01026012", false, "type 6 out of range"},
        {"P0102217012", false, "address 17 out of range"},
        {"S7", false, "alarm mode 7 out of range 0-6"},
        {"D09", false, "program 09 out of range 00-08"},
        {"F00", false, "program 00 out of range 01-16"},
        {"F17", false, "out of range"},
        {"T240305143005", false, "wrong field width"},
        {"T2402301200005", false, "impossible date"},
        {"T2313011200007", false, "impossible date"},
        {"T2403052430002", false, "impossible time"},
        {"T2403051460002", false, "impossible time"},
        {"T2403051430053", false, "impossible weekday 3: 2024-03-05 is a Tuesday (2)"},
        {"T2403051430058", false, "weekday 8 out of range"},
        {"T24030514300x2", false, "not decimal digits"},
        {frame("B01C08200840F", allClosed.left(120), "G001H001"), false, "16 output blocks"},
        {frame("B01C08200840F", allClosed + "00000000", "G001H001"), false, "16 output blocks"},
        {frame("B09C08200840F", allClosed, "GH"), false, "program 09 out of range"},
        {frame("B0", "", ""), false, "program must be 2 digits"},
        {frame("B0118C08200840F", allClosed, "GH"), false, "weekday 8 out of range"},
        {frame("B0112345671C08200840F", allClosed, "GH"), false, "more than 7 weekday digits"},
        {frame("B01F08200840F", allClosed, "GH"), false, "expected marker C"},
        {frame("B01C0820084F", allClosed, "GH"), false, "8 digits"},
        {frame("B01C24000840F", allClosed, "GH"), false, "impossible start time"},
        {frame("B01C08200860F", allClosed, "GH"), false, "impossible end time"},
        {frame("B01C08200840X", allClosed, "GH"), false, "expected marker F after the times, found \"X\""},
        {frame("B01C08200840F", "17000000" + allClosed.mid(8), "GH"), false, "output 01: input 17 out of range"},
        {frame("B01C08200840F", allClosed.left(8) + "03600000" + allClosed.mid(16), "GH"), false,
         "output 02: type 6 out of range"},
        {frame("B01C08200840F", allClosed, "H001"), false, "expected marker G"},
        {frame("B01C08200840F", allClosed, "G0012H"), false, "zone must be 3 digits each"},
        {frame("B01C08200840F", allClosed, "G129H"), false, "zone 129 out of range"},
        {frame("B01C08200840F", allClosed, "G001"), false, "expected marker H"},
        {frame("B01C08200840F", allClosed, "GH000"), false, "power circuit 000 out of range"},
        {frame("B01C08200840F", allClosed, "GH001X"), false, "unexpected \"X\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        HostModel model;
        const Verdict v = model.apply(c.command, 0);
        EXPECT_EQ(v.ok, c.ok) << v.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(v.error.contains(QString::fromUtf8(c.error))) << v.error.toStdString();
        }
        EXPECT_EQ(model.state().rejected, c.ok ? 0 : 1);
    }
}

TEST(HostParser, SlotFrameFieldsComeApart)
{
    QString error;
    const auto slot = parseSlotFrame(example, &error);
    ASSERT_TRUE(slot) << error.toStdString();
    EXPECT_EQ(slot->program, "01");
    EXPECT_EQ(slot->weekdays, "12345");
    EXPECT_EQ(slot->start, "0820");
    EXPECT_EQ(slot->end, "0840");
    ASSERT_EQ(slot->outputs.size(), 16u);
    const OutputBlock &first = slot->outputs[0];
    EXPECT_EQ(QStringList({first.input, first.type, first.address, first.item}),
              QStringList({"03", "1", "05", "101"}));
    const OutputBlock &second = slot->outputs[1];
    EXPECT_EQ(QStringList({second.input, second.type, second.address, second.item}),
              QStringList({"03", "0", "00", "101"}));
    EXPECT_EQ(slot->outputs[15].input, "00");
    EXPECT_EQ(slot->zones, QStringList({"001", "002"}));
    EXPECT_EQ(slot->power, QStringList({"001"}));
}

TEST(HostModel, AcceptedCommandsChangeTheHostAndRejectedOnesDoNot)
{
    HostModel m;
    const auto ok = [&](const QByteArray &c, qint64 at = 0) {
        const Verdict v = m.apply(c, at);
        EXPECT_TRUE(v.ok) << c.toStdString() << ": " << v.error.toStdString();
    };
    ok("H007");
    ok("H008");
    ok("I008");
    EXPECT_FALSE(m.apply("H000", 0).ok);
    const HostState &s = m.state();
    EXPECT_TRUE(s.zoneOn[6]);
    EXPECT_FALSE(s.zoneOn[7]);
    EXPECT_EQ(std::count(s.zoneOn.begin(), s.zoneOn.end(), true), 1);
    ok("Q");
    EXPECT_EQ(std::count(s.zoneOn.begin(), s.zoneOn.end(), true), 128);
    ok("Z");
    EXPECT_EQ(std::count(s.zoneOn.begin(), s.zoneOn.end(), true), 0);
    ok("E");
    EXPECT_TRUE(s.powerOn[127]);
    ok("N");
    EXPECT_FALSE(s.powerOn[0]);
    ok("L042");
    EXPECT_TRUE(s.zoneCalled[41]);
    ok("K");
    EXPECT_TRUE(s.zoneCalled[0]);
    ok("M");
    EXPECT_FALSE(s.zoneCalled[41]);

    ok("J0312");
    EXPECT_EQ(s.route[11], 3);
    ok("J0012");
    EXPECT_EQ(s.route[11], 0);
    ok("A0507");
    EXPECT_EQ(s.volume[4], 7);
    EXPECT_EQ(s.volume[5], -1);
    ok("C03");
    EXPECT_TRUE(s.monitor[2]);
    ok("G03");
    EXPECT_FALSE(s.monitor[2]);

    ok("P0102205012");
    ASSERT_TRUE(s.playing[0]);
    EXPECT_EQ(s.playing[0]->source, 2);
    EXPECT_EQ(s.playing[0]->address, "05");
    EXPECT_EQ(s.playing[0]->item, 12);
    ok("P01043000");
    EXPECT_FALSE(s.playing[0]);
    ok("P02043007");
    ok("X");
    EXPECT_FALSE(s.playing[1]);

    ok("S2");
    EXPECT_EQ(s.alarmMode, 2);
    ok("D01");
    EXPECT_EQ(s.running, 1);

    ok(example);
    ok(example);
    ok("B02C00002359F" + allClosed + "GH");
    EXPECT_EQ(s.programs.at(1).size(), 2u);
    ok("F01");
    EXPECT_EQ(s.programs.count(1), 0u);
    EXPECT_EQ(s.programs.at(2).size(), 1u);
    ok("F09");   // clears nothing the host has
    EXPECT_EQ(s.programs.size(), 1u);

    ok("T2403051430052", 1000);
    EXPECT_EQ(m.hostClock(3500), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7, 500)));
    EXPECT_FALSE(m.apply("T2403051430053", 4000).ok);
    EXPECT_EQ(m.hostClock(3500), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7, 500)));
    EXPECT_EQ(s.rejected, 2);
}

TEST(HostModel, ShowsStateAndStoredProgramsReadably)
{
    HostModel m;
    for (const QByteArray &c : {QByteArray("H005"), QByteArray("H006"), QByteArray("H007"), QByteArray("H009"),
                                QByteArray("S6"), QByteArray("D01"), example})
        ASSERT_TRUE(m.apply(c, 0).ok);
    const QString state = m.stateText(0);
    EXPECT_TRUE(state.contains(QStringLiteral("zones on       005-007 009"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("alarm mode     6 (all)"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("running        01"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("programs       01 (1 slot)"))) << state.toStdString();

    const QString table = m.programsText();
    const QStringList lines = table.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("program 01: 1 slot"))) << table.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("  slot 1  08:20-08:40  Mon Tue Wed Thu Fri (12345)"))) << table.toStdString();
    EXPECT_TRUE(table.contains(QRegularExpression(QStringLiteral("\n    01 +03 +CD机 \\(1\\) +05 +101\n"))))
        << table.toStdString();
    EXPECT_TRUE(table.contains(QRegularExpression(QStringLiteral("\n    02 +03 +none \\(0\\) +00 +101\n"))))
        << table.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    (14 outputs closed: input 00)"))) << table.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    zones   001 002"))) << table.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    power   001"))) << table.toStdString();
}

TEST(HostSession, CommandsAreCutAtCarriageReturnsWithTheirFirstByteTime)
{
    CommandSplitter splitter;
    EXPECT_TRUE(splitter.feed("H0", 10).isEmpty());
    const auto some = splitter.feed("07\rQ\rZ", 20);
    ASSERT_EQ(some.size(), 2);
    EXPECT_EQ(some[0].bytes, "H007");
    EXPECT_EQ(some[0].startMs, 10);
    EXPECT_EQ(some[1].bytes, "Q");
    EXPECT_EQ(some[1].startMs, 20);
    EXPECT_EQ(splitter.pending(), "Z");
    const auto rest = splitter.feed("\r\r", 700);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_EQ(rest[0].bytes, "Z");
    EXPECT_EQ(rest[0].startMs, 20);
    EXPECT_EQ(rest[1].bytes, "");
    EXPECT_EQ(splitter.pending(), "");
}

TEST(HostSession, ReportsEachCommandAndFlagsTooFastPacing)
{
    Session session;
    EXPECT_EQ(session.handle({"H007", 100}), "100 H007 OK");
    EXPECT_EQ(session.handle({"Q", 600}), "600 Q OK");
    EXPECT_EQ(session.handle({"H000", 1000}),
              "1000 H000 ERROR zone 000 out of range 001-128 TOO SOON (400 ms after the previous command)");
    EXPECT_EQ(session.handle({"Z\x01", 1449}),
              "1449 Z\\x01 ERROR wrong field width: Z takes no fields, got \"\\x01\" TOO SOON (449 ms after the "
              "previous command)");
    EXPECT_EQ(session.handle({"E", 1949}), "1949 E OK");
}

// A command the simulator read late makes the next gap look short: 488 ms
// was seen for a console that waited its 500 ms.
TEST(HostSession, AGapShortOnlyByTheSimulatorsReadingErrorIsNotFlagged)
{
    struct Case {
        qint64 gap;
        bool flagged;
    };
    for (const Case c : {Case{0, true}, Case{25, true}, Case{minimumGapMs - readingErrorMs - 1, true},
                         Case{minimumGapMs - readingErrorMs, false}, Case{488, false}, Case{499, false},
                         Case{500, false}}) {
        SCOPED_TRACE(c.gap);
        Session session;
        session.handle({"H001", 1000});
        EXPECT_EQ(session.handle({"H002", 1000 + c.gap}).contains(QStringLiteral("TOO SOON")), c.flagged);
    }
}

TEST(HostSession, HexAndPrintableBytes)
{
    EXPECT_EQ(parseHex("58 30 30 35 0d"), QByteArray("X005\r"));
    EXPECT_EQ(parseHex("5830 3035 0D"), QByteArray("X005\r"));
    EXPECT_EQ(parseHex("583"), std::nullopt);
    EXPECT_EQ(parseHex("zz"), std::nullopt);
    EXPECT_EQ(parseHex(""), std::nullopt);
    EXPECT_EQ(printable(QByteArray("A\r\\\xff", 4)), "A\\x0d\\x5c\\xff");
}

} // namespace
