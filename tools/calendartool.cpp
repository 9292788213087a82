#include "calendartool.h"

#include "data/dm.h"
#include "data/specialdaystore.h"
#include "common/clock.h"
#include "common/commandline.h"
#include "common/programfolder.h"
#include "common/names.h"
#include "common/safefile.h"
#include "schedule/icsimport.h"

#include <QDir>
#include <QTextStream>

#include <QRegularExpression>

#include <stdexcept>
#include <variant>

namespace velmora {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;

// The longest range one command takes: a school year and then some.
constexpr qint64 kLongestRange = 3 * 366;

// Special days of this century: a mistyped year (1900, 9999) is refused
// rather than stored where no one looks.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2099;

const QString kDateForm = QStringLiteral("日期写作 YYYY-MM-DD 或 YYYY/MM/DD，范围写作 日期..日期，早的一天在前");

// One day as the operator writes it: "2027-03-02", "2027-3-2" or
// "2027/03/02"; the problem in Chinese when it is none.
std::variant<QDate, QString> readDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QStringLiteral("“%1”不是日期：%2").arg(text, kDateForm);
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid())
        return QStringLiteral("%1 不是有效的日期（该月没有这一天）").arg(text);
    if (date.year() < kFirstYear || date.year() > kLastYear)
        return QStringLiteral("%1 的年份应在 %2 到 %3 之间").arg(text).arg(kFirstYear).arg(kLastYear);
    return date;
}

struct Wrong : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value after option `name` in `args`, taken out of them; none when the
// option is absent.
std::optional<QString> takeOption(QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args.size())
        throw Wrong(QStringLiteral("%1 后面缺少值").arg(name).toStdString());
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

std::pair<QDate, QDate> takeRange(QStringList &args)
{
    if (args.isEmpty())
        throw Wrong("缺少日期或日期范围");
    const auto range = readDateRange(args.takeFirst());
    if (const QString *problem = std::get_if<QString>(&range))
        throw Wrong(problem->toStdString());
    const auto [from, to] = std::get<std::pair<QDate, QDate>>(range);
    if (from.daysTo(to) >= kLongestRange)
        throw Wrong("一次最多三年");
    return {from, to};
}

// The value of --program: "01" … "08", or "" for none.
QString takeProgram(QStringList &args)
{
    const std::optional<QString> given = takeOption(args, QStringLiteral("--program"));
    if (!given)
        throw Wrong("缺少 --program NN|none（程序 01 到 08，或 none 停播）");
    const std::optional<QString> program = parseDayProgram(*given);
    if (!program)
        throw Wrong(QStringLiteral("程序“%1”不对：应为 01 到 08，或 none（停播）").arg(*given).toStdString());
    return *program;
}

void noneLeft(const QStringList &args)
{
    if (!args.isEmpty())
        throw Wrong(QStringLiteral("多余的参数“%1”").arg(args.first()).toStdString());
}

void usage(QTextStream &to)
{
    to << "usage: velmora-calendar [FOLDER] list\n"
          "       velmora-calendar [FOLDER] add DATE[..DATE] --program NN|none [--note TEXT]\n"
          "       velmora-calendar [FOLDER] remove DATE[..DATE]\n"
          "       velmora-calendar [FOLDER] import FILE.ics --program NN|none [--yes]\n"
          "\n"
          "管理控制台数据库中的特殊日期（特殊日期运行指定程序或停播）。\n"
          "Lists and changes the special days of the Velmora console's database\n"
          "DB.MDB in FOLDER (default: the console's own data folder, "
       << DataFolder()
       << "): on a special day the console runs the day's program\n"
          "(NN, 01 to 08) or none (停播). Dates are YYYY-MM-DD (or YYYY/MM/DD,\n"
          "years 2000 to 2099); DATE..DATE is a\n"
          "range, both days included. A day added again replaces the old one.\n"
          "import makes each day of the all-day events of an iCalendar file from\n"
          "today on, for two years, a special day with the event's summary as its\n"
          "note; it prints what it would add and overwrite, and stores it only\n"
          "with --yes.\n"
          "Close the console first: while it holds the database nothing is read\n"
          "or written.\n"
          "\n"
          "Exit status: 0 done, 1 the database could not be used, 2 wrong arguments.\n";
}

int run(const QString &folder, const QString &command, QStringList args, QTextStream &out)
{
    if (command == QLatin1String("list")) {
        noneLeft(args);
        Tdm1 dm(folder);
        for (const SpecialDay &d : SpecialDayStore(dm).days())
            out << d.date.toString(Qt::ISODate) << '\t' << dayProgramText(d.program) << '\t' << escapedControls(d.note)
                << '\n';
        return kDone;
    }
    if (command == QLatin1String("add")) {
        const QString note = takeOption(args, QStringLiteral("--note")).value_or(QString()).trimmed();
        if (const QString refusal = nameRefusal(note, kNoteRule); !refusal.isEmpty())
            throw Wrong(refusal.toStdString());
        const QString program = takeProgram(args);
        const auto [from, to] = takeRange(args);
        noneLeft(args);
        std::vector<SpecialDay> days;
        for (QDate d = from; d <= to; d = d.addDays(1))
            days.push_back({d, program, note});
        Tdm1 dm(folder);
        SpecialDayStore(dm).put(days);
        out << "已添加" << days.size() << "天：" << dayProgramText(program) << '\n';
        return kDone;
    }
    if (command == QLatin1String("remove")) {
        const auto [from, to] = takeRange(args);
        noneLeft(args);
        Tdm1 dm(folder);
        out << "已删除" << SpecialDayStore(dm).remove(from, to) << "天\n";
        return kDone;
    }
    if (command == QLatin1String("import")) {
        const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
        const QString program = takeProgram(args);
        if (args.isEmpty())
            throw Wrong("缺少要导入的 .ics 文件");
        const QString path = args.takeFirst();
        noneLeft(args);
        QByteArray text;
        try {
            text = readCheckedFile(path, kCalendarFile);
        } catch (const FileRefused &e) {
            throw Wrong(e.explanation().toStdString());
        }
        const QDate today = clock().now().date();
        Tdm1 dm(folder);
        SpecialDayStore store(dm);
        ImportPreview preview;
        try {
            preview = previewIcsImport(text, program, today, today.addYears(2), store);
        } catch (const NotICalendar &e) {
            throw Wrong(e.what());
        }
        // A file that gives no day is a mistake to tell, not a success.
        if (preview.added.empty())
            throw Wrong("文件中没有今天起两年内的全天事件，没有可导入的日期");
        for (const QString &line : previewLines(preview) + previewNotes(preview))
            out << line << '\n';
        if (!yes) {
            out << "未保存：加 --yes 再运行一次即保存以上日期\n";
            return kDone;
        }
        store.put(preview.added);
        out << "已保存" << preview.added.size() << "天\n";
        return kDone;
    }
    throw Wrong(QStringLiteral("未知命令“%1”（应为 list、add、remove 或 import；--help 显示用法）").arg(command).toStdString());
}

} // namespace

std::variant<std::pair<QDate, QDate>, QString> readDateRange(const QString &text)
{
    const QStringList parts = text.split(QStringLiteral(".."));
    if (parts.size() > 2)
        return QStringLiteral("“%1”不是日期或范围：%2").arg(text, kDateForm);
    std::vector<QDate> days;
    for (const QString &part : parts) {
        const auto day = readDate(part);
        if (const QString *problem = std::get_if<QString>(&day))
            return *problem;
        days.push_back(std::get<QDate>(day));
    }
    if (days.back() < days.front())
        return QStringLiteral("范围 %1 的第一天晚于最后一天：早的一天在前").arg(text);
    return std::pair{days.front(), days.back()};
}

std::optional<std::pair<QDate, QDate>> parseDateRange(const QString &text)
{
    const auto range = readDateRange(text);
    if (std::holds_alternative<QString>(range))
        return std::nullopt;
    return std::get<std::pair<QDate, QDate>>(range);
}

std::optional<QString> parseDayProgram(const QString &text)
{
    if (text == QLatin1String("none"))
        return QString();
    if (text.size() == 2 && isDayProgram(text))
        return text;
    return std::nullopt;
}

namespace {

int runTool(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.contains(QStringLiteral("--help"))) {
        usage(out);
        return kDone;
    }
    // Without a folder the tool works on the console's own database.
    static const QStringList commands = {QStringLiteral("list"), QStringLiteral("add"), QStringLiteral("remove"),
                                         QStringLiteral("import")};
    const bool folderGiven = !args.isEmpty() && !commands.contains(args[0]);
    const QString folder = folderGiven ? args[0] : DataFolder();
    const QStringList rest = folderGiven ? args.mid(1) : args;
    try {
        if (rest.isEmpty())
            throw Wrong("缺少命令（list、add、remove 或 import；--help 显示用法）");
        if (!QDir(folder).exists())
            throw Wrong(QStringLiteral("没有文件夹“%1”").arg(folder).toStdString());
        return run(folder, rest[0], rest.mid(1), out);
    } catch (const Wrong &e) {
        err << "velmora-calendar: " << QString::fromUtf8(e.what()).simplified() << '\n';
        return kWrongArguments;
    } catch (const DbInUse &) {
        err << "velmora-calendar: 控制台正在使用 " << folder << " 中的数据库，请先关闭控制台\n";
        return kFailed;
    } catch (const std::exception &e) {
        err << "velmora-calendar: " << toolErrorLine(e) << '\n';
        return kFailed;
    }
}

} // namespace

int runCalendarTool(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString said, complained;
    int status = 0;
    {
        QTextStream saidStream(&said), complainedStream(&complained);
        status = runTool(args, saidStream, complainedStream);
    }
    // Whatever a database or an argument holds, a terminal only shows it.
    const QString lines = QStringLiteral("\t\n");
    out << escapedControls(said, lines);
    err << escapedControls(complained, lines);
    return status;
}

} // namespace velmora
