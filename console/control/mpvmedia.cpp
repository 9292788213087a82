#include "mpvmedia.h"

#include "songrules.h"

#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <mpv/client.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace velmora {

// The libmpv functions the engine calls; only their types come from the
// header the program is compiled against.
struct MpvLibrary {
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;

    // Loads the library once per name and run (never unloaded); null, with
    // the operator's text in `failure`, when it cannot be loaded. Any thread.
    static const MpvLibrary *load(QString *failure);
};

namespace {

std::mutex libraryMutex;
QByteArray libraryFile = "libmpv.so.2";
// Tables stay for the whole run: engines made on them keep pointing there.
std::map<QByteArray, std::unique_ptr<MpvLibrary>> loadedLibraries;

QString notLoadedText(const QByteArray &file)
{
    return QStringLiteral("无法加载音乐播放引擎 %1，不能播放音乐（请安装软件包 libmpv2）").arg(QString::fromLocal8Bit(file));
}

QString notStartedText() { return QStringLiteral("音乐播放引擎无法启动，不能播放音乐"); }

template <class F>
bool resolve(void *handle, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function)
        qWarning("media engine: libmpv has no %s", name);
    return function != nullptr;
}

} // namespace

QByteArray mpvLibraryName()
{
    const std::lock_guard lock(libraryMutex);
    return libraryFile;
}

void setMpvLibraryName(const QByteArray &name)
{
    const std::lock_guard lock(libraryMutex);
    libraryFile = name;
}

const MpvLibrary *MpvLibrary::load(QString *failure)
{
    const std::lock_guard lock(libraryMutex);
    const QByteArray file = libraryFile;
    if (const auto found = loadedLibraries.find(file); found != loadedLibraries.end())
        return found->second.get();
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("media engine: %s", dlerror());
        if (failure)
            *failure = notLoadedText(file);
        return nullptr;
    }
    auto library = std::make_unique<MpvLibrary>();
    MpvLibrary &l = *library;
    const bool complete = resolve(handle, "mpv_client_api_version", l.client_api_version)
        && resolve(handle, "mpv_create", l.create) && resolve(handle, "mpv_set_option_string", l.set_option_string)
        && resolve(handle, "mpv_initialize", l.initialize)
        && resolve(handle, "mpv_terminate_destroy", l.terminate_destroy)
        && resolve(handle, "mpv_set_wakeup_callback", l.set_wakeup_callback)
        && resolve(handle, "mpv_wait_event", l.wait_event) && resolve(handle, "mpv_error_string", l.error_string)
        && resolve(handle, "mpv_command", l.command) && resolve(handle, "mpv_get_property", l.get_property)
        && resolve(handle, "mpv_set_property", l.set_property);
    // Another major version may lay out its structures differently.
    const bool matches = complete && (l.client_api_version() >> 16) == (MPV_CLIENT_API_VERSION >> 16);
    if (complete && !matches)
        qWarning("media engine: libmpv speaks client API %lu, the program %lu", l.client_api_version() >> 16,
                 static_cast<unsigned long>(MPV_CLIENT_API_VERSION >> 16));
    if (!matches) {
        dlclose(handle);
        if (failure)
            *failure = notLoadedText(file);
        return nullptr;
    }
    return loadedLibraries.emplace(file, std::move(library)).first->second.get();
}

mpv_handle *MpvMedia::start(const MpvLibrary &library, QString *failure)
{
    mpv_handle *handle = library.create();
    if (!handle) {
        qWarning("media engine: libmpv could not be created");
        if (failure)
            *failure = notStartedText();
        return nullptr;
    }
    const auto option = [&](const char *name, const char *value) {
        if (library.set_option_string(handle, name, value) < 0)
            qWarning("media engine: option %s=%s refused", name, value);
    };
    if (qEnvironmentVariable("VELMORA_AUDIO_OUTPUT") == QLatin1String("null"))
        option("ao", "null");
    // No silent fallback to the null output: a song the sound device cannot
    // play must not look as if it were playing.
    option("vo", "null");
    option("vid", "no");
    option("idle", "yes");
    option("terminal", "no");
    option("config", "no");
    option("load-scripts", "no");
    option("ytdl", "no");
    option("input-default-bindings", "no");
    if (library.initialize(handle) < 0) {
        qWarning("media engine: libmpv could not be initialised");
        library.terminate_destroy(handle);
        if (failure)
            *failure = notStartedText();
        return nullptr;
    }
    return handle;
}

MpvMedia::MpvMedia(QObject *parent) : QObject(parent)
{
    lib_ = MpvLibrary::load(&failure_);
    if (lib_)
        handle_ = start(*lib_, &failure_);
    attach();
}

MpvMedia::MpvMedia(const MpvLibrary &library, mpv_handle *handle, QObject *parent)
    : QObject(parent), lib_(&library), handle_(handle)
{
    attach();
}

void MpvMedia::attach()
{
    if (handle_)
        lib_->set_wakeup_callback(handle_, &MpvMedia::wakeup, this);
}

MpvMedia::~MpvMedia()
{
    if (!handle_)
        return;
    // After this returns the player thread no longer calls back into us.
    lib_->set_wakeup_callback(handle_, nullptr, nullptr);
    lib_->terminate_destroy(handle_);
}

// Called on a player thread: only queue the drain, at most once at a time.
void MpvMedia::wakeup(void *self)
{
    auto *media = static_cast<MpvMedia *>(self);
    if (!media->drainQueued_.exchange(true))
        QMetaObject::invokeMethod(media, &MpvMedia::drainEvents, Qt::QueuedConnection);
}

void MpvMedia::drainEvents()
{
    drainQueued_ = false;
    for (;;) {
        const mpv_event *event = lib_->wait_event(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_START_FILE)
            finished_ = false;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            finished_ = end->reason == MPV_END_FILE_REASON_EOF;
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString why = QString::fromUtf8(lib_->error_string(end->error));
                qWarning().noquote() << "media engine: cannot play" << url_ << "-" << why;
                playError_ = QStringLiteral("不是可以播放的音频文件，或文件已损坏（%1）").arg(why);
            }
        }
    }
}

void MpvMedia::load(const QString &path)
{
    // What cannot be a song is never handed over: a named pipe would hold
    // the player's opening (and its end) for ever.
    if (const QString problem = songFileProblem(path); !problem.isEmpty()) {
        command("stop");
        playError_ = problem;
        return;
    }
    // Always a local file: a stored path never turns into a stream, a device
    // or standard input whatever it looks like.
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8();
    const char *args[] = {"loadfile", url.constData(), "replace", nullptr};
    lib_->command(handle_, args);
}

void MpvMedia::command(const char *name)
{
    const char *args[] = {name, nullptr};
    lib_->command(handle_, args);
}

bool MpvMedia::readFlag(const char *name, bool fallback)
{
    int flag = 0;
    if (lib_->get_property(handle_, name, MPV_FORMAT_FLAG, &flag) < 0)
        return fallback;
    return flag != 0;
}

void MpvMedia::writeFlag(const char *name, bool on)
{
    int flag = on ? 1 : 0;
    lib_->set_property(handle_, name, MPV_FORMAT_FLAG, &flag);
}

bool MpvMedia::readDouble(const char *name, double &value)
{
    return lib_->get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) >= 0 && std::isfinite(value);
}

bool MpvMedia::idle() { return readFlag("idle-active", true); }

QString MpvMedia::takePlayError()
{
    if (handle_)
        drainEvents();
    return std::exchange(playError_, {});
}

bool MpvMedia::takeFinished()
{
    // Events already waiting count.
    if (handle_)
        drainEvents();
    return std::exchange(finished_, false);
}

void MpvMedia::setURL(const QString &path)
{
    url_ = path;
    finished_ = false;
    playError_.clear();
    if (!handle_)
        return;
    if (path.isEmpty()) {
        command("stop");
        return;
    }
    writeFlag("pause", true);
    load(path);
}

void MpvMedia::play()
{
    finished_ = false;
    if (!handle_ || url_.isEmpty())
        return;
    writeFlag("pause", false);
    // Stopped, finished or failed: load it again, from the beginning.
    if (idle())
        load(url_);
}

void MpvMedia::pause()
{
    if (handle_)
        writeFlag("pause", true);
}

void MpvMedia::stop()
{
    finished_ = false;
    playError_.clear();
    if (handle_)
        command("stop");
}

void MpvMedia::close()
{
    url_.clear();
    finished_ = false;
    playError_.clear();
    if (handle_)
        command("stop");
}

int MpvMedia::playState()
{
    if (!handle_ || url_.isEmpty())
        return Undefined;
    // Loading replaces the list entry at once, but the old file plays on for
    // a moment: until the new one takes its place nothing counts as playing.
    // Stop empties the list, so a stopped file never counts either.
    std::int64_t entry = -1;
    if (lib_->get_property(handle_, "playlist-playing-pos", MPV_FORMAT_INT64, &entry) < 0 || entry < 0)
        return idle() ? Stopped : Transitioning;
    // Opening (or failing to open): no position yet.
    double position = 0;
    if (!readDouble("time-pos", position))
        return Transitioning;
    return readFlag("pause", false) ? Paused : Playing;
}

double MpvMedia::duration()
{
    double value = 0;
    return handle_ && readDouble("duration", value) ? value : 0;
}

double MpvMedia::currentPosition()
{
    double value = 0;
    return handle_ && readDouble("time-pos", value) ? value : 0;
}

void MpvMedia::setCurrentPosition(double seconds)
{
    if (!handle_ || idle())
        return;
    lib_->set_property(handle_, "time-pos", MPV_FORMAT_DOUBLE, &seconds);
}

int MpvMedia::volume()
{
    double value = 0;
    return handle_ && readDouble("volume", value) ? int(std::lround(value)) : 0;
}

void MpvMedia::setVolume(int volume)
{
    if (!handle_)
        return;
    double value = std::clamp(volume, 0, 100);
    lib_->set_property(handle_, "volume", MPV_FORMAT_DOUBLE, &value);
}

bool MpvMedia::mute() { return handle_ && readFlag("mute", false); }

void MpvMedia::setMute(bool on)
{
    if (handle_)
        writeFlag("mute", on);
}

MpvEngine::MpvEngine(QObject *parent) : QObject(parent) {}

MpvEngine::~MpvEngine()
{
    if (window_)
        window_->removeEventFilter(this);
    if (!done_ && loading_.valid()) {
        const Loaded loaded = loading_.get();
        if (loaded.handle)
            loaded.library->terminate_destroy(loaded.handle);
    }
}

MpvEngine::Loaded MpvEngine::load()
{
    Loaded loaded;
    loaded.library = MpvLibrary::load(&loaded.failure);
    if (loaded.library)
        loaded.handle = MpvMedia::start(*loaded.library, &loaded.failure);
    return loaded;
}

void MpvEngine::loadInBackground()
{
    if (done_ || loading_.valid())
        return;
    loading_ = std::async(std::launch::async, &MpvEngine::load);
}

void MpvEngine::loadAfterFirstPaint(QObject *window)
{
    window_ = window;
    window->installEventFilter(this);
}

bool MpvEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Paint) {
        window_->removeEventFilter(this);
        window_ = nullptr;
        // Once this paint is done.
        QTimer::singleShot(0, this, &MpvEngine::loadInBackground);
    }
    return QObject::eventFilter(watched, event);
}

bool MpvEngine::settled() const
{
    using namespace std::chrono_literals;
    return done_ || (loading_.valid() && loading_.wait_for(0s) == std::future_status::ready);
}

Media *MpvEngine::engine()
{
    if (done_)
        return media_.get();
    // Not begun yet: load it here and now.
    const Loaded loaded = loading_.valid() ? loading_.get() : load();
    done_ = true;
    failure_ = loaded.failure;
    if (loaded.handle)
        media_ = std::make_unique<MpvMedia>(*loaded.library, loaded.handle);
    return media_.get();
}

} // namespace velmora
