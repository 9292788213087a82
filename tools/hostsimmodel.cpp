#include "hostsimmodel.h"

#include <algorithm>

namespace velmora::hostsim {

namespace {

struct Field {
    const char *name;
    int width;
    int min;
    int max;
};

bool allDigits(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString quoted(const QByteArray &bytes) { return u'"' + printable(bytes) + u'"'; }

QString padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

QString describe(char letter, const std::vector<Field> &fields)
{
    QStringList parts;
    for (const Field &f : fields)
        parts << QStringLiteral("%1 (%2 digit%3)").arg(QLatin1String(f.name)).arg(f.width).arg(f.width == 1 ? "" : "s");
    if (parts.isEmpty())
        return QStringLiteral("%1 takes no fields").arg(QLatin1Char(letter));
    return QStringLiteral("%1 takes %2").arg(QString(QLatin1Char(letter)), parts.join(QStringLiteral(" + ")));
}

// Checks fixed-width decimal fields one after the other; on success the
// values land in `values`.
std::optional<QString> checkFields(const QByteArray &text, qsizetype from, const std::vector<Field> &fields,
                                   std::vector<int> &values)
{
    qsizetype pos = from;
    for (const Field &f : fields) {
        const QByteArray part = text.mid(pos, f.width);
        if (!allDigits(part))
            return QStringLiteral("%1 %2 is not decimal digits").arg(QLatin1String(f.name), quoted(part));
        const int value = part.toInt();
        if (value < f.min || value > f.max)
            return QStringLiteral("%1 %2 out of range %3-%4")
                .arg(QLatin1String(f.name), QString::fromLatin1(part), padded(f.min, f.width), padded(f.max, f.width));
        values.push_back(value);
        pos += f.width;
    }
    return std::nullopt;
}

std::optional<QString> checkExact(char letter, const QByteArray &command, const std::vector<Field> &fields,
                                  std::vector<int> &values)
{
    int width = 0;
    for (const Field &f : fields)
        width += f.width;
    if (command.size() - 1 != width)
        return QStringLiteral("wrong field width: %1, got %2").arg(describe(letter, fields), quoted(command.mid(1)));
    return checkFields(command, 1, fields, values);
}

// "HHMM" with a real hour and minute.
bool validTime(const QByteArray &hhmm)
{
    return hhmm.size() == 4 && allDigits(hhmm) && hhmm.left(2).toInt() <= 23 && hhmm.mid(2).toInt() <= 59;
}

QString weekdayName(int day)
{
    static const char *names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return day >= 1 && day <= 7 ? QLatin1String(names[day - 1]) : QStringLiteral("?");
}

// Slot frames number the source types their own way.
QString slotTypeName(const QString &code)
{
    static const char *names[] = {"none", "CD机", "MP3机", "PC声卡", "收音机", "麦克风"};
    const int n = code.toInt();
    return n >= 0 && n <= 5 ? QString::fromUtf8(names[n]) : QStringLiteral("?");
}

// "001 002 005-009": numbers 1-based, consecutive runs joined.
QString ranges(const std::vector<int> &numbers, int width)
{
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (j - i >= 2)
            parts << padded(numbers[i], width) + u'-' + padded(numbers[j], width);
        else
            for (std::size_t k = i; k <= j; ++k)
                parts << padded(numbers[k], width);
        i = j + 1;
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(u' ');
}

template <std::size_t N>
QString flagged(const std::array<bool, N> &flags, int width)
{
    std::vector<int> on;
    for (std::size_t i = 0; i < N; ++i)
        if (flags[i])
            on.push_back(static_cast<int>(i) + 1);
    if (on.size() == N)
        return QStringLiteral("all");
    return ranges(on, width);
}

QString weekdaysText(const QString &digits)
{
    if (digits.isEmpty())
        return QStringLiteral("(no weekday)");
    static const char *shortNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList names;
    for (QChar c : digits)
        names << QLatin1String(shortNames[c.digitValue() - 1]);
    return names.join(u' ') + QStringLiteral(" (") + digits + u')';
}

QString hhmm(const QString &t) { return t.left(2) + u':' + t.mid(2); }

} // namespace

QString printable(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return text;
}

std::optional<QByteArray> parseHex(const QString &text)
{
    QString compact = text;
    compact.remove(u' ').remove(u'\t');
    if (compact.isEmpty() || compact.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : compact)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
    return QByteArray::fromHex(compact.toLatin1());
}

std::optional<SlotFrame> parseSlotFrame(const QByteArray &frame, QString *error)
{
    const auto bad = [&](const QString &what) -> std::optional<SlotFrame> {
        if (error)
            *error = QStringLiteral("bad slot frame: ") + what;
        return std::nullopt;
    };
    if (!frame.startsWith('B'))
        return bad(QStringLiteral("does not start with B"));
    qsizetype pos = 1;
    // A run of digits up to the next marker letter.
    const auto digitRun = [&]() {
        const qsizetype from = pos;
        while (pos < frame.size() && frame[pos] >= '0' && frame[pos] <= '9')
            ++pos;
        return frame.mid(from, pos - from);
    };
    const auto marker = [&](char letter) {
        if (pos < frame.size() && frame[pos] == letter) {
            ++pos;
            return true;
        }
        return false;
    };
    const auto found = [&]() {
        return pos < frame.size() ? quoted(frame.mid(pos, 1)) : QStringLiteral("the end");
    };

    SlotFrame slot;
    const QByteArray head = digitRun();
    if (head.size() < 2)
        return bad(QStringLiteral("program must be 2 digits, got %1").arg(quoted(head)));
    const int program = head.left(2).toInt();
    if (program < 1 || program > 8)
        return bad(QStringLiteral("program %1 out of range 01-08").arg(QString::fromLatin1(head.left(2))));
    slot.program = QString::fromLatin1(head.left(2));
    const QByteArray weekdays = head.mid(2);
    if (weekdays.size() > 7)
        return bad(QStringLiteral("more than 7 weekday digits %1").arg(quoted(weekdays)));
    for (char d : weekdays)
        if (d < '1' || d > '7')
            return bad(QStringLiteral("weekday %1 out of range 1-7").arg(QLatin1Char(d)));
    slot.weekdays = QString::fromLatin1(weekdays);

    if (!marker('C'))
        return bad(QStringLiteral("expected marker C after the weekdays, found %1").arg(found()));
    const QByteArray times = digitRun();
    if (times.size() != 8)
        return bad(QStringLiteral("start and end must be 8 digits HHMMHHMM, got %1").arg(quoted(times)));
    if (!validTime(times.left(4)))
        return bad(QStringLiteral("impossible start time %1").arg(quoted(times.left(4))));
    if (!validTime(times.mid(4)))
        return bad(QStringLiteral("impossible end time %1").arg(quoted(times.mid(4))));
    slot.start = QString::fromLatin1(times.left(4));
    slot.end = QString::fromLatin1(times.mid(4));

    if (!marker('F'))
        return bad(QStringLiteral("expected marker F after the times, found %1").arg(found()));
    const QByteArray blocks = digitRun();
    if (blocks.size() != 8 * outputBlocks)
        return bad(QStringLiteral("expected %1 output blocks of 8 digits (%2 digits), got %3 digits")
                       .arg(outputBlocks)
                       .arg(8 * outputBlocks)
                       .arg(blocks.size()));
    for (int i = 0; i < outputBlocks; ++i) {
        const QByteArray block = blocks.mid(8 * i, 8);
        std::vector<int> values;
        static const std::vector<Field> layout = {
            {"input", 2, 0, 16}, {"type", 1, 0, 5}, {"address", 2, 0, 16}, {"item", 3, 0, 999}};
        if (const auto e = checkFields(block, 0, layout, values))
            return bad(QStringLiteral("output %1: %2").arg(padded(i + 1, 2), *e));
        slot.outputs.push_back({QString::fromLatin1(block.left(2)), QString::fromLatin1(block.mid(2, 1)),
                                QString::fromLatin1(block.mid(3, 2)), QString::fromLatin1(block.mid(5, 3))});
    }

    const auto idList = [&](const char *what, QStringList &into) -> std::optional<QString> {
        const QByteArray ids = digitRun();
        if (ids.size() % 3 != 0)
            return QStringLiteral("%1 must be 3 digits each, got %2").arg(QLatin1String(what), quoted(ids));
        for (qsizetype i = 0; i < ids.size(); i += 3) {
            const QByteArray id = ids.mid(i, 3);
            if (id.toInt() < 1 || id.toInt() > zoneCount)
                return QStringLiteral("%1 %2 out of range 001-128").arg(QLatin1String(what), QString::fromLatin1(id));
            into << QString::fromLatin1(id);
        }
        return std::nullopt;
    };
    if (!marker('G'))
        return bad(QStringLiteral("expected marker G after the output blocks, found %1").arg(found()));
    if (const auto e = idList("zone", slot.zones))
        return bad(*e);
    if (!marker('H'))
        return bad(QStringLiteral("expected marker H after the zones, found %1").arg(found()));
    if (const auto e = idList("power circuit", slot.power))
        return bad(*e);
    if (pos != frame.size())
        return bad(QStringLiteral("unexpected %1 after the power circuits").arg(quoted(frame.mid(pos))));
    return slot;
}

HostModel::HostModel() { state_.volume.fill(-1); }

Verdict HostModel::apply(const QByteArray &command, qint64 atMs)
{
    ++state_.commands;
    std::vector<int> v;
    std::optional<QString> error;
    const auto fields = [&](std::vector<Field> f) {
        error = checkExact(command.at(0), command, f, v);
        return !error;
    };
    const char letter = command.isEmpty() ? '\0' : command.at(0);
    HostState &s = state_;
    switch (letter) {
    case 'H':
        if (fields({{"zone", 3, 1, zoneCount}}))
            s.zoneOn[v[0] - 1] = true;
        break;
    case 'I':
        if (fields({{"zone", 3, 1, zoneCount}}))
            s.zoneOn[v[0] - 1] = false;
        break;
    case 'L':
        if (fields({{"zone", 3, 1, zoneCount}}))
            s.zoneCalled[v[0] - 1] = true;
        break;
    case 'Q':
        if (fields({}))
            s.zoneOn.fill(true);
        break;
    case 'Z':
        if (fields({}))
            s.zoneOn.fill(false);
        break;
    case 'E':
        if (fields({}))
            s.powerOn.fill(true);
        break;
    case 'N':
        if (fields({}))
            s.powerOn.fill(false);
        break;
    case 'K':
        if (fields({}))
            s.zoneCalled.fill(true);
        break;
    case 'M':
        if (fields({}))
            s.zoneCalled.fill(false);
        break;
    case 'X':
        if (fields({}))
            s.playing.fill(std::nullopt);
        break;
    case 'C':
        // One monitor path: listening to a channel leaves the one before.
        if (fields({{"monitor channel", 2, 1, channelCount}})) {
            s.monitor.fill(false);
            s.monitor[v[0] - 1] = true;
        }
        break;
    case 'G':
        if (fields({{"monitor channel", 2, 1, channelCount}}))
            s.monitor[v[0] - 1] = false;
        break;
    case 'J':
        if (fields({{"source", 2, 0, channelCount}, {"output", 2, 1, channelCount}}))
            s.route[v[1] - 1] = v[0];
        break;
    case 'A':
        if (fields({{"output", 2, 1, channelCount}, {"volume", 2, 0, 79}}))
            s.volume[v[0] - 1] = v[1];
        break;
    case 'S':
        if (fields({{"alarm mode", 1, 0, 6}}))
            s.alarmMode = v[0];
        break;
    case 'D':
        if (fields({{"program", 2, 0, 8}}))
            s.running = v[0];
        break;
    case 'F':
        // Syncing all programs clears "01" to "16"; the host has eight, the
        // others clear nothing.
        if (fields({{"program", 2, 1, 16}}))
            s.programs.erase(v[0]);
        break;
    case 'P': {
        static const std::vector<Field> head = {
            {"output", 2, 1, channelCount}, {"source", 2, 1, channelCount}, {"type", 1, 0, 5}};
        const qsizetype rest = command.size() - 6;
        if (rest != 5 && rest != 3) {
            error = QStringLiteral("wrong field width: P takes output (2 digits) + source (2 digits) + type (1 digit) "
                                   "+ [address (2 digits)] + item (3 digits), got %1")
                        .arg(quoted(command.mid(1)));
            break;
        }
        std::vector<Field> all = head;
        if (rest == 5)
            all.push_back({"address", 2, 0, channelCount});
        all.push_back({"item", 3, 0, 999});
        error = checkFields(command, 1, all, v);
        if (error)
            break;
        const int item = v.back();
        if (item == 0)
            s.playing[v[0] - 1].reset();
        else
            s.playing[v[0] - 1] =
                HostState::Playing{v[1], v[2], rest == 5 ? QString::fromLatin1(command.mid(6, 2)) : QString(), item};
        break;
    }
    case 'T': {
        if (command.size() != 14) {
            error = QStringLiteral("wrong field width: T takes date and time (12 digits yymmddhhmmss) + weekday "
                                   "(1 digit), got %1")
                        .arg(quoted(command.mid(1)));
            break;
        }
        const QByteArray digits = command.mid(1);
        if (!allDigits(digits)) {
            error = QStringLiteral("date and time %1 is not decimal digits").arg(quoted(digits));
            break;
        }
        const QDate date(2000 + digits.left(2).toInt(), digits.mid(2, 2).toInt(), digits.mid(4, 2).toInt());
        if (!date.isValid()) {
            error = QStringLiteral("impossible date %1").arg(quoted(digits.left(6)));
            break;
        }
        const QTime time(digits.mid(6, 2).toInt(), digits.mid(8, 2).toInt(), digits.mid(10, 2).toInt());
        if (!time.isValid()) {
            error = QStringLiteral("impossible time %1").arg(quoted(digits.mid(6, 6)));
            break;
        }
        const int weekday = digits.mid(12, 1).toInt();
        if (weekday < 1 || weekday > 7) {
            error = QStringLiteral("weekday %1 out of range 1-7").arg(weekday);
            break;
        }
        if (weekday != date.dayOfWeek()) {
            error = QStringLiteral("impossible weekday %1: %2 is a %3 (%4)")
                        .arg(weekday)
                        .arg(date.toString(Qt::ISODate), weekdayName(date.dayOfWeek()))
                        .arg(date.dayOfWeek());
            break;
        }
        s.clockSetTo = QDateTime(date, time);
        s.clockSetAtMs = atMs;
        break;
    }
    case 'B': {
        QString why;
        const std::optional<SlotFrame> slot = parseSlotFrame(command, &why);
        if (!slot) {
            error = why;
            break;
        }
        s.programs[slot->program.toInt()].push_back(*slot);
        break;
    }
    case '\0':
        error = command.isEmpty() ? QStringLiteral("empty command") : QStringLiteral("unknown letter \"\\x00\"");
        break;
    default:
        error = QStringLiteral("unknown letter %1").arg(quoted(command.left(1)));
        break;
    }
    if (error) {
        ++s.rejected;
        return {false, *error};
    }
    return {};
}

std::optional<QDateTime> HostModel::hostClock(qint64 nowMs) const
{
    if (!state_.clockSetTo)
        return std::nullopt;
    return state_.clockSetTo->addMSecs(nowMs - state_.clockSetAtMs);
}

QString HostModel::stateText(qint64 nowMs) const
{
    const HostState &s = state_;
    QStringList lines;
    lines << QStringLiteral("host state after %1 commands (%2 rejected)").arg(s.commands).arg(s.rejected);
    if (const auto now = hostClock(nowMs))
        lines << QStringLiteral("  clock          %1 %2")
                     .arg(now->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), weekdayName(now->date().dayOfWeek()));
    else
        lines << QStringLiteral("  clock          not set");
    lines << QStringLiteral("  running        %1").arg(s.running ? padded(s.running, 2) : QStringLiteral("none"));
    if (s.alarmMode < 0)
        lines << QStringLiteral("  alarm mode     not set");
    else if (s.alarmMode == 6)
        lines << QStringLiteral("  alarm mode     6 (all)");
    else
        lines << QStringLiteral("  alarm mode     %1 (N±%1)").arg(s.alarmMode);
    lines << QStringLiteral("  zones on       %1").arg(flagged(s.zoneOn, 3));
    lines << QStringLiteral("  zones called   %1").arg(flagged(s.zoneCalled, 3));
    lines << QStringLiteral("  power on       %1").arg(flagged(s.powerOn, 3));
    QStringList routes, volumes, playing;
    for (int i = 0; i < channelCount; ++i) {
        if (s.route[i])
            routes << QStringLiteral("%1<-%2").arg(padded(i + 1, 2), padded(s.route[i], 2));
        if (s.volume[i] >= 0)
            volumes << QStringLiteral("%1:-%2").arg(padded(i + 1, 2)).arg(s.volume[i]);
        if (const auto &p = s.playing[i])
            playing << QStringLiteral("%1<-source %2 type %3%4 item %5")
                           .arg(padded(i + 1, 2), padded(p->source, 2))
                           .arg(p->type)
                           .arg(p->address.isEmpty() ? QString() : QStringLiteral(" address ") + p->address)
                           .arg(padded(p->item, 3));
    }
    const QString none = QStringLiteral("none");
    lines << QStringLiteral("  routing        %1").arg(routes.isEmpty() ? none : routes.join(u' '));
    lines << QStringLiteral("  volume         %1").arg(volumes.isEmpty() ? none : volumes.join(u' '));
    lines << QStringLiteral("  monitor        %1").arg(flagged(s.monitor, 2));
    lines << QStringLiteral("  playing now    %1").arg(playing.isEmpty() ? none : playing.join(QStringLiteral(", ")));
    QStringList stored;
    for (const auto &[program, frames] : s.programs)
        stored << QStringLiteral("%1 (%2 slot%3)").arg(padded(program, 2)).arg(frames.size()).arg(frames.size() == 1 ? "" : "s");
    lines << QStringLiteral("  programs       %1").arg(stored.isEmpty() ? none : stored.join(QStringLiteral(", ")));
    return lines.join(u'\n') + u'\n';
}

QString HostModel::programsText() const
{
    if (state_.programs.empty())
        return QStringLiteral("no programs stored\n");
    QStringList lines;
    for (const auto &[program, frames] : state_.programs) {
        lines << QStringLiteral("program %1: %2 slot%3")
                     .arg(padded(program, 2))
                     .arg(frames.size())
                     .arg(frames.size() == 1 ? "" : "s");
        int n = 0;
        for (const SlotFrame &slot : frames) {
            lines << QStringLiteral("  slot %1  %2-%3  %4")
                         .arg(++n)
                         .arg(hhmm(slot.start), hhmm(slot.end), weekdaysText(slot.weekdays));
            lines << QStringLiteral("    output  input  type          address  item");
            int closed = 0;
            for (std::size_t i = 0; i < slot.outputs.size(); ++i) {
                const OutputBlock &b = slot.outputs[i];
                if (b.input == QLatin1String("00") && b.item == QLatin1String("000")) {
                    ++closed;
                    continue;
                }
                const QString type = slotTypeName(b.type) + QStringLiteral(" (") + b.type + u')';
                lines << QStringLiteral("    %1      %2     %3%4%5")
                             .arg(padded(static_cast<int>(i) + 1, 2), b.input, type.leftJustified(14), b.address.leftJustified(9),
                                  b.item);
            }
            if (closed)
                lines << QStringLiteral("    (%1 output%2 closed: input 00)").arg(closed).arg(closed == 1 ? "" : "s");
            lines << QStringLiteral("    zones   %1").arg(slot.zones.isEmpty() ? QStringLiteral("none") : slot.zones.join(u' '));
            lines << QStringLiteral("    power   %1").arg(slot.power.isEmpty() ? QStringLiteral("none") : slot.power.join(u' '));
        }
    }
    return lines.join(u'\n') + u'\n';
}

QList<CommandSplitter::Command> CommandSplitter::feed(const QByteArray &bytes, qint64 atMs)
{
    QList<Command> done;
    for (char c : bytes) {
        if (c == '\r') {
            done.append({pending_, pending_.isEmpty() ? atMs : pendingStart_});
            pending_.clear();
            continue;
        }
        if (pending_.isEmpty())
            pendingStart_ = atMs;
        pending_.append(c);
    }
    return done;
}

QString Session::handle(const CommandSplitter::Command &command)
{
    const Verdict verdict = model_.apply(command.bytes, command.startMs);
    QString line = QString::number(command.startMs) + u' ' + printable(command.bytes) + u' '
                   + (verdict.ok ? QStringLiteral("OK") : QStringLiteral("ERROR ") + verdict.error);
    if (previousStart_ && command.startMs - *previousStart_ < minimumGapMs - readingErrorMs)
        line += QStringLiteral(" TOO SOON (%1 ms after the previous command)").arg(command.startMs - *previousStart_);
    previousStart_ = command.startMs;
    return line;
}

} // namespace velmora::hostsim
