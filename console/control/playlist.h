#pragma once

#include "hostlink/alarm.h"

#include <QObject>
#include <QStringList>

class QTimer;

namespace velmora {

class Media;
class MediaProvider;

// The console's music player without its window: the song list, the
// selection that is the play cursor, loop, the engine that plays, the
// one-second end-of-song poll that moves the list on, and who owns the
// music. The schedule runner, the fire alarm, instant broadcast and
// stop-all play through it; the music player window shows it and forwards
// the operator's actions. Created once at start; main thread only.
//
// Ownership: a fire alarm that brings music owns the player from then on.
// While it does, the runner's steps (a slot's list, loop, play and close)
// leave the player alone; anything the operator does to the music (the
// music player window, stop-all, instant broadcast) or a new alarm ends
// that, so only an operator stops alarm music.
class Playlist : public QObject {
    Q_OBJECT
public:
    // Who asked for an operation, and who owns the music.
    enum class Owner { Nobody, Operator, Slot, Alarm };

    // No engine until one is given.
    explicit Playlist(QObject *parent = nullptr);
    // Plays through `engine`, which must outlive the playlist.
    explicit Playlist(Media &engine, QObject *parent = nullptr);
    ~Playlist() override;

    // Plays through `engine` from now on; it must outlive the playlist.
    void setMedia(Media &engine) { adopt(&engine); }
    // The engine is taken from `provider` when first needed (Play waits for
    // it) or once the provider has it ready (the poll looks every second).
    void setMediaProvider(MediaProvider *provider);

    QStringList songs() const { return songs_; }
    // The selected line, -1 when none.
    int selected() const { return selected_; }
    bool loop() const { return loop_; }
    Owner owner() const { return owner_; }
    // The engine if it is there already; never waits for it.
    Media *loadedMedia();
    // Why there is no engine, for the operator; empty while there is one or
    // it is still loading.
    QString engineFailure() const;
    // Why the song last started cannot be played ("无法播放“a.mp3”：文件不
    // 存在"); empty while it plays or nothing was started. The list does
    // not move on by itself: the operator sees the line and the reason.
    QString songFailure() const { return songFailure_; }

    // The player's operations. A slot's call changes nothing while an alarm
    // owns the player; an operator's call makes the operator the owner.
    // Empties the list (nothing selected); playback goes on.
    void ClearSongs(Owner by);
    void AddSong(const QString &path, Owner by);
    void SetLoop(bool on, Owner by);
    // Starts the selected line, or the first when none is selected; with an
    // empty list whatever plays goes on.
    void Play(Owner by);
    // Stops and unloads the media; list and selection stay.
    void Stop(Owner by);
    // Releases the media, then empties the list.
    void CloseMedia(Owner by);

    // The fire alarm's music: `songs` in a loop from the first, and the
    // alarm owns the player. Without songs alarm music that plays goes on.
    // When there are no songs (and no alarm music plays) or the engine
    // cannot play the first, the first of `fallbacks` it can play plays
    // instead, and the returned text says so; with none the text says that
    // nothing plays. Empty when the songs play as asked. The engine's later
    // word that the song is no audio brings the next fallback in the same
    // way (alarmMusicReplaced).
    QString playAlarm(const QStringList &songs, const QStringList &fallbacks, bool loop);
    // Without a default sound: the songs as they are.
    void playAlarm(const QStringList &songs, bool loop) { playAlarm(songs, {}, loop); }

    // The operator's own actions in the music player window.
    // Selecting a line only moves the play cursor.
    void select(int index);
    // Appends the chosen files and selects the first line holding the first
    // of them; when that is the first line, plays it.
    void addChosen(const QStringList &chosen);
    // Removes the selected line; what plays goes on, nothing stays selected.
    void removeSelected();
    // Stop, then Play: the selected line from its beginning.
    void restartSelected();
    // The transport panel: play or pause, stop (the media stays loaded),
    // seek, volume and mute. Seeking, volume and mute leave the owner.
    void playPause();
    void stopMedia();
    void seek(double seconds);
    void setVolume(int volume);
    void setMute(bool on);

    // The one-second poll: when the song has finished, the next line (or
    // the first, with loop) starts; with an empty list the media stops.
    void timersongTimer();

    // The poll's timer, running from creation whether anything plays or not.
    QTimer *timersong;

    // The fire alarm's way into the player.
    AlarmPlayer &alarmPlayer() { return alarm_; }

signals:
    // The list, selection, loop, owner or engine changed, or the media was
    // started or stopped.
    void changed();
    // After every poll: a shown panel reads the position anew.
    void polled();
    // The operator stopped or changed the music (what ends an alarm's hold;
    // the main window's alarm sign goes with it).
    void operatorActed();
    // The alarm's music failed in the engine after it started; a default
    // sound plays instead, or nothing: `note` says which, for the operator.
    void alarmMusicReplaced(const QString &note);

private:
    // Collects the alarm's list and hands it over on Play.
    class AlarmMusic : public AlarmPlayer {
    public:
        explicit AlarmMusic(Playlist &playlist) : playlist_(playlist) {}
        void ClearSongs() override
        {
            songs_.clear();
            fallbacks_.clear();
        }
        void AddSong(const QString &path) override { songs_ << path; }
        void AddFallback(const QString &path) override { fallbacks_ << path; }
        void SetLoop(bool on) override { loop_ = on; }
        QString Play() override;

    private:
        Playlist &playlist_;
        QStringList songs_;
        QStringList fallbacks_;
        bool loop_ = false;
    };

    // True when `by` may change the music now.
    bool mayAct(Owner by) const;
    // An operator's call makes the operator the owner.
    void takeBy(Owner by);
    void operatorTakes();
    // The engine, loading it first when needed; null when there is none.
    Media *media();
    void adopt(Media *engine);
    void playSelected();
    void stopAndUnload();
    // Takes the engine's word that the song cannot be played; true when it
    // gave one.
    bool takePlayError(Media &m);
    // Makes `songs` the alarm's music and starts it.
    void startAlarm(const QStringList &songs, bool loop);
    // Starts the first of the alarm's remaining default sounds that the
    // engine can play; true when one plays.
    bool startAlarmFallback(bool loop);
    // The alarm's list emptied: nothing to play.
    void emptyAlarmList(bool loop);

    Media *media_ = nullptr;
    MediaProvider *provider_ = nullptr;
    QStringList songs_;
    int selected_ = -1;
    bool loop_ = false;
    Owner owner_ = Owner::Nobody;
    QString songFailure_;
    // The default sounds the alarm has not tried yet.
    QStringList alarmFallbacks_;
    AlarmMusic alarm_{*this};
};

} // namespace velmora
