#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must run outside any namespace; a static library's resources are only
// linked in through it.
static void initZentrelResources()
{
    Q_INIT_RESOURCE(zentrel);
    Q_INIT_RESOURCE(mainwindow);
}

bool RegisterResources()
{
    initZentrelResources();
    return true;
}
