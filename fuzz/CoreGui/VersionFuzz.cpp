// Version texts come from the update server's reply.
#include "Version.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const Version v = ParseVersion(text);
    const Version current = CurrentVersion();
    // The comparisons must be a consistent order whatever was parsed.
    if ((v < current) && (v > current))
        __builtin_trap();
    if ((v == current) && (v < current || v > current))
        __builtin_trap();
    return 0;
}
