// The EXIF resolution of an image file, as a bitmap load reads it.
#include "EXIFStream.h"
#include "ExifResolution.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    EXIFStream stream(bytes);
    ExifResolution res;
    res.read(stream);
    if (stream.position() > stream.size())
        std::abort();
    const double x = res.xDotsPerInch();
    if (!std::isfinite(x) || x < 0.0)
        std::abort();
    return 0;
}
