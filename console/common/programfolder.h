#pragma once

#include <QString>

namespace velmora {

// Folder of the running program file, with a trailing "/". Files the console
// keeps there (DB.MDB, config.ini, ...) are found without regard to case.
QString ProgramFolder();
// Tests and tools point the programs at another folder.
void setProgramFolder(const QString &folder);

// The path of `name` inside `folder`, matched without regard to letter case
// as Windows does. When no entry matches, folder + name is returned.
QString findFileNoCase(const QString &folder, const QString &name);

} // namespace velmora
