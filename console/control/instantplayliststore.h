#pragma once

#include <QStringList>

namespace velmora {

class Tdm1;

// The sound card's playlist of instant broadcast (即时操作广播节目): chosen
// with the PC sound card as the source, played when the broadcast starts,
// emptied when the window is cancelled.
class InstantPlaylistStore {
public:
    explicit InstantPlaylistStore(Tdm1 &dm);
    // On the console's data module, dm1.
    InstantPlaylistStore();

    // The files, in the order they were chosen.
    QStringList paths();
    // Replaces the playlist in one transaction.
    void replace(const QStringList &paths);
    void clear();

private:
    Tdm1 &dm_;
};

} // namespace velmora
