// A USB firmware file for a blank JCZ board as a user may supply it: the Intel HEX reader takes
// any text without a crash, and what it accepts loads only into the controller's memory.
#include "JczFirmwareImage.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    JczFirmwareImage image;
    const bool ok = image.parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (ok == image.records.isEmpty())
        std::abort();
    for (const JczFirmwareImage::Record &r : image.records)
        if (r.data.isEmpty() || r.data.size() > 255 || r.address + r.data.size() > JczFirmwareImage::MemoryEnd)
            std::abort();
    return 0;
}
