// The nested SVG that comes back from the web nesting tool: any bytes must end in placements
// with finite-or-not transforms, or a refusal, never a crash or an endless read.
#include "NestHelper.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    NestHelper nest;
    const bool ok = nest.readPlacements(bytes);
    if (!ok && !nest.placements.isEmpty())
        std::abort();
    return 0;
}
