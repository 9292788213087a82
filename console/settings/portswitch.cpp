#include "portswitch.h"

#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"

#include <exception>

namespace velmora {

bool switchCommPort(int port)
{
    TMSComm *p = commPort();
    if (!p)
        return false;
    const bool wasOpen = p->PortOpen();
    const int oldPort = p->CommPort();
    try {
        p->setPortOpen(false);
        p->setCommPort(port);
        p->setInputLen(0);
        p->setPortOpen(true);
        return true;
    } catch (const std::exception &) {
    }
    try {
        p->setPortOpen(false);
        p->setCommPort(oldPort);
        if (wasOpen)
            p->setPortOpen(true);
    } catch (const std::exception &) {
        // The old line is gone too; the port stays closed.
    }
    return false;
}

bool commPortOpen()
{
    const TMSComm *p = commPort();
    return p && p->PortOpen();
}

} // namespace velmora
