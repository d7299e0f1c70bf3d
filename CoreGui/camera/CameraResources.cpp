#include "CameraResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must run outside any namespace.
static void initCameraResourcesOnce()
{
    Q_INIT_RESOURCE(camera);
}

void initCameraResources()
{
    static const bool done = (initCameraResourcesOnce(), true);
    Q_UNUSED(done)
}
