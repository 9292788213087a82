#pragma once

class QTranslator;

namespace velmora {

// Loads Qt's own Chinese texts (standard buttons, file dialogs) into
// `translator` and installs it, whatever the desktop's language; false when
// Debian's Qt translations are not installed.
bool loadQtTranslations(QTranslator &translator);

} // namespace velmora
