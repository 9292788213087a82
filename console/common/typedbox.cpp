#include "typedbox.h"

#include <QComboBox>

namespace velmora {

void makeTypedBox(QComboBox *box)
{
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
}

} // namespace velmora
