#include "Platform.h"

#include <unistd.h>

namespace Platform {

qint64 processId()
{
    return static_cast<qint64>(::getpid());
}

}
