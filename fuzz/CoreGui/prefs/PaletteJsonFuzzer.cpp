// Bytes as "palette.json": whatever the file holds, the palette keeps 32 opaque colours and
// a refused file changes none of them.
#include "Palette.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QVector<QColor> colours;
    for (int i = 0; i < 32; ++i)
        colours.append(defaultPaletteColour(i));
    const QVector<QColor> before = colours;
    const bool used = applyPaletteJson(QByteArray(reinterpret_cast<const char *>(data), int(size)), colours);
    if (colours.size() != 32)
        std::abort();
    for (const QColor &c : colours)
        if (!c.isValid() || c.alpha() != 255)
            std::abort();
    if (!used && colours != before)
        std::abort();
    return 0;
}
