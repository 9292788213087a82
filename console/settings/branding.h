#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

// What an installation puts beside the console to brand it.
struct Branding {
    QByteArray icon;  // icon.ico's bytes, empty when there is none
    QByteArray logo;  // logo.jpg's bytes, empty when there is none
    bool hasConfig = false;
    // Section "About" of config.ini; only meaningful with hasConfig.
    QString productName, version, copyright, webSite, email;
    // One sentence per file that is there but was not read (a pipe, a
    // device, a folder, far too large), naming it.
    QStringList refusals;
};

// Reads the branding files of `folder`, names matched without regard to case.
Branding readBranding(const QString &folder);

} // namespace velmora
