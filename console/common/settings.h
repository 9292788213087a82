#pragma once

#include <QString>

namespace velmora {

// The key of DB.MDB. Taken from VELMORA_DB_PASSWORD, with the delivered
// database's key as the default. Never log it or show it.
QString DatabasePassword();

// config.ini of the data folder, found without regard to letter case (the
// path it would have when there is none).
QString configFile();

// The device behind COM`port` (1 … 4), and what named it: the environment
// variable VELMORA_COMn (tests, the simulator), else key COMn of section
// [SerialPorts] of config.ini (a site's adapter), else ttyS0 … ttyS3 of the
// device folder.
struct ComMapping {
    enum class Source { Environment, Config, Default };
    QString device;
    Source source = Source::Default;
};
ComMapping comMapping(int port);

// Stores `device` as COM`port` in [SerialPorts] of config.ini, keeping the
// rest of the file. Throws std::runtime_error naming the file and the reason.
void storeComDevice(int port, const QString &device);

// Why config.ini cannot be written by this user (naming the data folder's
// group, whose members may), or empty when it can.
QString configWriteProblem();

} // namespace velmora
