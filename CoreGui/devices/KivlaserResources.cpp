#include "KivlaserResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must run outside any namespace.
static void initKivlaserResourcesOnce()
{
    Q_INIT_RESOURCE(kivlaser);
}

void initKivlaserResources()
{
    static const bool done = (initKivlaserResourcesOnce(), true);
    Q_UNUSED(done)
}
