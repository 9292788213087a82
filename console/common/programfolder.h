#pragma once

#include <QString>

namespace velmora {

// Folder of the running program file, with a trailing "/". The programs,
// hlp.chm and the recorder are found here.
QString ProgramFolder();
// Folder of the site's data, with a trailing "/": DB.MDB with its -wal and
// -shm, config.ini, icon.ico and logo.jpg. The installed package keeps its
// programs in a folder only root may write and its data elsewhere (both set
// at build time); a build run from any other folder keeps its data beside
// the programs.
QString DataFolder();
// Tests and tools point the programs (and their data) at another folder.
void setProgramFolder(const QString &folder);

// The data folder of programs running from `programFolder`: `dataFolder`
// when they run from the installed `installFolder`, else the program folder.
QString dataFolderFor(const QString &programFolder, const QString &installFolder, const QString &dataFolder);

// The folder of the system's device files ("/dev/") and of its device
// information ("/sys/"), with a trailing "/"; tests use folders of their own.
QString DeviceFolder();
void setDeviceFolder(const QString &folder);
QString SysFolder();
void setSysFolder(const QString &folder);

// The path of `name` inside `folder`, matched without regard to letter case
// as Windows does. When no entry matches, folder + name is returned.
QString findFileNoCase(const QString &folder, const QString &name);

} // namespace velmora
