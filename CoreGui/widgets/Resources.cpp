#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must run outside any namespace; a static library's resources are only
// linked in through it.
static void initZentrelResources()
{
    Q_INIT_RESOURCE(zentrel);
}

bool RegisterResources()
{
    initZentrelResources();
    return true;
}
