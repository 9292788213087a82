#include "commandline.h"

#include "dialogs.h"
#include "programfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace velmora {

bool printedHelp(int argc, char *argv[], const std::string &text)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(text.c_str(), stdout);
            return true;
        }
    }
    return false;
}

std::string dataFolderOfThisProgram()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = dataFolderFor(QFileInfo(program).absolutePath(), QStringLiteral(VELMORA_INSTALL_FOLDER),
                                         QStringLiteral(VELMORA_DATA_FOLDER));
    return QFile::encodeName(folder).toStdString();
}

QString toolErrorLine(const std::exception &e)
{
    const ErrorText text = errorText(e);
    QString line = text.text;
    if (!text.detail.isEmpty())
        line += QStringLiteral("（%1）").arg(text.detail);
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return line.simplified();
}

} // namespace velmora
