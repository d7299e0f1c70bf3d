#include "GalvoResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must run outside any namespace.
void initGalvoResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(galvo);
        return true;
    }();
    Q_UNUSED(done);
}
