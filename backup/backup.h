#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace velmora {

// A file could not be opened, locked, read or written. The text says in
// Chinese what failed and what to do, then gives the system's own words
// (the full path and the reason) as detail; it is shown in the default
// error box.
class CopyError : public std::runtime_error {
public:
    explicit CopyError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The copy is not something the console can use; nothing was changed. The
// text is shown as a notice.
class CopyRefused : public std::runtime_error {
public:
    explicit CopyRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
};

struct CopySteps {
    // Looks at the source, once it is locked and before a byte is copied;
    // throws CopyRefused to stop.
    std::function<void(const QString &source)> checkSource;
    // Looks at the complete copy (a temporary file beside the destination)
    // before it replaces the destination; throws CopyRefused to stop.
    std::function<void(const QString &copy)> checkCopy;
    // Looks at the copy once it has replaced the destination; throws to put
    // the replaced file back (and stop with what it threw).
    std::function<void(const QString &placed)> checkPlaced;
    // Told the bytes copied so far and the whole size, every few megabytes
    // and at the end.
    std::function<void(qint64 done, qint64 total)> progress;
    // The permission bits the copy may have at most.
    unsigned modeLimit = 07777;
    // Puts the copy in place of the destination; returns 0 or -1 with errno
    // set, as rename(2). Tests make it fail.
    std::function<int(const char *from, const char *to)> rename;
};

// The console's database in Ostrel's own folder, found without regard to
// letter case.
QString databasePath();

// The file a user chose, matched without regard to letter case when no file
// of that exact name exists, so "DB.mdb" names the console's "DB.MDB".
QString resolveChosenFile(const QString &path);

// Copies the whole source file to the destination. Both files are locked
// exclusively (flock), so a file the console holds open can be neither read
// nor replaced. The destination is replaced in one step by a complete,
// flushed copy: it is always either the old file or the new one, and a
// failure leaves no temporary file behind. Changes of the source still in a
// "-wal" beside it are merged into it first; a stale "-wal", "-shm" or
// "-journal" beside the destination is settled and removed before the
// replacement. Throws CopyError or CopyRefused.
void CopyDatabaseFile(const QString &source, const QString &destination, const CopySteps &steps = {});

// Refuses (CopyRefused) a file that does not open with the console's key,
// lacks any of the console's tables or fails SQLite's integrity check (every
// page read through the key). Nothing is written or made beside it; a file
// that is no database is refused after its first pages.
void checkConsoleDatabase(const QString &path);
// Refuses (CopyRefused) a database that fails SQLite's quick check: the
// import's last look at the file it put in place.
void checkPlacedDatabase(const QString &path);

// Whether a console (or another Ostrel) holds the database just now.
bool databaseInUse();

// Why the current user cannot back up (`restore` false: read the database)
// or restore (write it and its folder), naming the user and what the
// administrator must do; empty when nothing stands in the way. Asked before
// any file dialog.
QString databaseRightsProblem(bool restore);

// Removes the hidden temporary copies (".DB.MDB.ostrel-XXXXXX" and their
// -journal/-wal/-shm) that a killed Ostrel left beside `destination`, once
// they are older than `age` and no Ostrel holds them.
void removeStaleCopies(const QString &destination, std::chrono::seconds age = std::chrono::seconds(60));

// Export and import as the window runs them, after the file was chosen.
// A backup is readable by its owner and group only (0640 or tighter); an
// import checks the chosen file before copying it, the copy again, and the
// database once in place (the old one comes back if that fails).
void exportDatabase(const QString &destination, CopySteps steps = {});
void importDatabase(const QString &source, CopySteps steps = {});

} // namespace velmora
