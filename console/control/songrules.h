#pragma once

#include <QString>

namespace velmora {

// The end-of-song rule of the one-second poll: the song counts as finished
// when its position, in whole seconds truncated towards zero, is one second
// short of its duration. A song of 200.5 s finishes anywhere in [199, 200);
// one of duration 0 never does; one shorter than a second at once.
bool songFinished(double duration, double position);

// The line to start when the song of line `selected` (-1 for none) finishes,
// in a list of `count` lines; -1 when nothing starts.
int nextSong(int selected, int count, bool loop);

// Why the file at `path` cannot be played, in words for the operator
// ("文件不存在"), found by opening it without waiting and looking at what
// opened (a named pipe opened the usual way would block); empty when it may
// be handed to the engine.
QString songFileProblem(const QString &path);

// What the music player says of a song that cannot be played:
// "无法播放“a.mp3”：文件不存在".
QString songFailureText(const QString &path, const QString &reason);

} // namespace velmora
