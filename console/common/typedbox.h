#pragma once

class QComboBox;

namespace velmora {

// Makes `box` editable with the typed text taken as it is: no inline
// completion into another item (typing "1" must not become "10", a new name
// must not become an existing one), and Enter adds nothing to the list.
void makeTypedBox(QComboBox *box);

} // namespace velmora
