#pragma once

#include <string>

namespace velmora {

// The console, web and ostrel take no arguments of their own. Asked for
// --help (or -h), a program prints `text` (what it is, where it finds its
// files, the environment it reads) and ends; answers whether it did, before
// any window or display is needed. Other arguments are left to Qt.
bool printedHelp(int argc, char *argv[], const std::string &text);

// The data folder of the running program file, known before Qt starts: the
// one DataFolder() gives once it has.
std::string dataFolderOfThisProgram();

} // namespace velmora
