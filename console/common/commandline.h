#pragma once

#include <QString>

#include <exception>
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

// An error as one line for a command-line tool: the Chinese sentence of what
// failed and what to do, the provider's words after it in brackets; control
// characters shown as spaces.
QString toolErrorLine(const std::exception &e);

} // namespace velmora
