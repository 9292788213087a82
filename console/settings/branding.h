#pragma once

#include <QString>

namespace velmora {

// What an installation puts beside the console to brand it.
struct Branding {
    QString iconFile;  // icon.ico, empty when there is none
    QString logoFile;  // logo.jpg, empty when there is none
    bool hasConfig = false;
    // Section "About" of config.ini; only meaningful with hasConfig.
    QString productName, version, copyright, webSite, email;
};

// Reads the branding files of `folder`, names matched without regard to case.
Branding readBranding(const QString &folder);

} // namespace velmora
