#include "chmfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace velmora {

namespace {

QString &libraryName()
{
    static QString name = QStringLiteral("libchm.so.1");
    return name;
}

int loadCount = 0;

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

QByteArray objectPath(const QString &path)
{
    QString p = path;
    const int hash = p.indexOf(u'#');
    if (hash >= 0)
        p.truncate(hash);
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    return p.toUtf8();
}

// Text of a file inside the help file: UTF-8 when it says so or is valid,
// else the Chinese code page the help compilers write.
QString decodeText(const QByteArray &bytes)
{
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    auto gbk = QStringDecoder("GB18030");
    if (gbk.isValid())
        return gbk(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

QString helpNotInstalledText()
{
    return QStringLiteral("无法显示帮助：本机缺少帮助文件的阅读组件（libchm）。请让管理员安装它。");
}

QString helpDamagedText(const QString &path)
{
    return QStringLiteral("帮助文件 %1 已损坏，无法打开。请让管理员重新安装帮助文件。").arg(QDir::toNativeSeparators(path));
}

ChmLibrary *ChmLibrary::instancePointer()
{
    static ChmLibrary library;
    return &library;
}

ChmLibrary &ChmLibrary::instance()
{
    ChmLibrary &library = *instancePointer();
    if (library.handle_)
        return library;
    void *handle = dlopen(libraryName().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail(helpNotInstalledText());
    auto symbol = [handle](const char *name) {
        void *p = dlsym(handle, name);
        if (!p) {
            dlclose(handle);
            fail(helpNotInstalledText());
        }
        return p;
    };
    library.open = reinterpret_cast<decltype(library.open)>(symbol("chm_open"));
    library.close = reinterpret_cast<decltype(library.close)>(symbol("chm_close"));
    library.resolve = reinterpret_cast<decltype(library.resolve)>(symbol("chm_resolve_object"));
    library.retrieve = reinterpret_cast<decltype(library.retrieve)>(symbol("chm_retrieve_object"));
    library.enumerate = reinterpret_cast<decltype(library.enumerate)>(symbol("chm_enumerate"));
    library.handle_ = handle;
    ++loadCount;
    return library;
}

int ChmLibrary::loads() { return loadCount; }

void ChmLibrary::setLibraryName(const QString &name)
{
    ChmLibrary &library = *instancePointer();
    if (library.handle_) {
        dlclose(library.handle_);
        library = ChmLibrary();
    }
    libraryName() = name;
}

ChmFile::ChmFile(const QString &path)
{
    ChmLibrary &lib = ChmLibrary::instance();
    file_ = lib.open(path.toLocal8Bit().constData());
    if (!file_)
        fail(helpDamagedText(path));
    readSystem();
    if (!contentsFile_.isEmpty())
        contents_ = parseSitemap(decodeText(read(contentsFile_)));
    if (defaultTopic_.isEmpty() && !contents_.empty())
        defaultTopic_ = contents_.front().local;
    // A file cut off still opens, with its directory but not its pages:
    // refuse it rather than show an empty window.
    if (read(defaultTopic_.section(u'#', 0, 0)).isEmpty()) {
        lib.close(file_);
        file_ = nullptr;
        fail(helpDamagedText(path));
    }
}

ChmFile::~ChmFile()
{
    if (file_)
        ChmLibrary::instance().close(file_);
}

QByteArray ChmFile::read(const QString &path) const
{
    ChmLibrary &lib = ChmLibrary::instance();
    chmUnitInfo unit{};
    if (lib.resolve(file_, objectPath(path).constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return {};
    // Objects of a help file are small pages and pictures; a length beyond
    // this is a damaged file, not something to allocate.
    constexpr unsigned long long maxObject = 64ull << 20;
    if (unit.length > maxObject)
        return {};
    QByteArray bytes(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    const long long got = lib.retrieve(file_, &unit, reinterpret_cast<unsigned char *>(bytes.data()), 0,
                                       static_cast<long long>(unit.length));
    if (got < 0)
        return {};
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

bool ChmFile::contains(const QString &path) const
{
    chmUnitInfo unit{};
    return ChmLibrary::instance().resolve(file_, objectPath(path).constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

QStringList ChmFile::paths() const
{
    QStringList list;
    auto collect = [](chmFile *, chmUnitInfo *unit, void *context) -> int {
        static_cast<QStringList *>(context)->append(QString::fromUtf8(unit->path));
        return CHM_ENUMERATOR_CONTINUE;
    };
    ChmLibrary::instance().enumerate(file_, CHM_ENUMERATE_ALL, collect, &list);
    return list;
}

QString ChmFile::defaultTopic() const { return defaultTopic_; }

void ChmFile::readSystem()
{
    // #SYSTEM: a version word, then entries of (code, length, data), all
    // little-endian; code 0 names the contents file, code 2 the default topic.
    const QByteArray system = read(QStringLiteral("/#SYSTEM"));
    auto word = [&](qsizetype at) {
        return static_cast<unsigned>(static_cast<unsigned char>(system[at]))
               | static_cast<unsigned>(static_cast<unsigned char>(system[at + 1])) << 8;
    };
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const unsigned code = word(at);
        const qsizetype length = word(at + 2);
        at += 4;
        if (at + length > system.size())
            break;
        QByteArray data = system.mid(at, length);
        const qsizetype nul = data.indexOf('\0');
        if (nul >= 0)
            data.truncate(nul);
        if (code == 0)
            contentsFile_ = decodeText(data);
        else if (code == 2)
            defaultTopic_ = decodeText(data);
        at += length;
    }
    if (contentsFile_.isEmpty()) {
        for (const QString &p : paths()) {
            if (p.endsWith(QStringLiteral(".hhc"), Qt::CaseInsensitive)) {
                contentsFile_ = p;
                break;
            }
        }
    }
    if (!defaultTopic_.isEmpty() && !defaultTopic_.startsWith(u'/'))
        defaultTopic_.prepend(u'/');
}

std::vector<ChmTopic> ChmFile::parseSitemap(const QString &html)
{
    // A sitemap nests <UL> lists of <OBJECT type="text/sitemap"> entries,
    // each with <param name="Name"> and <param name="Local">.
    static const QRegularExpression token(
        QStringLiteral(R"re(<\s*(/?)\s*(ul|object)\b[^>]*>|<\s*param\s+name\s*=\s*"([^"]*)"\s+value\s*=\s*"([^"]*)"[^>]*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<ChmTopic> root;
    // One entry per open list; the outermost list is the root itself.
    std::vector<std::vector<ChmTopic> *> levels;
    ChmTopic pending;
    bool inObject = false;
    auto it = token.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        if (tag == QLatin1String("ul")) {
            if (closing) {
                if (!levels.empty())
                    levels.pop_back();
            } else if (levels.empty()) {
                levels.push_back(&root);
            } else {
                // A nested list belongs to the topic just before it.
                std::vector<ChmTopic> *current = levels.back();
                levels.push_back(current->empty() ? current : &current->back().children);
            }
        } else if (tag == QLatin1String("object")) {
            if (!closing) {
                inObject = true;
                pending = {};
            } else if (inObject) {
                inObject = false;
                if (!pending.name.isEmpty()) {
                    if (!pending.local.isEmpty() && !pending.local.startsWith(u'/'))
                        pending.local.prepend(u'/');
                    (levels.empty() ? &root : levels.back())->push_back(pending);
                }
            }
        } else if (inObject) {
            const QString name = m.captured(3).toLower();
            if (name == QLatin1String("name"))
                pending.name = m.captured(4);
            else if (name == QLatin1String("local"))
                pending.local = m.captured(4);
        }
    }
    return root;
}

} // namespace velmora
