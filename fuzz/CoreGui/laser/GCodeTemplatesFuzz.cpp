/*
 * Loads one fuzzed text as block "b" beside an empty "raster" block, then expands both into a
 * single output buffer.
 */
#include "GCodeBlocks.h"

#include <cstddef>
#include <cstdint>

// Parses user template text and expands whatever parsed, with and without immediate mode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    GCodeBlocks blocks;
    // The parity of the input length picks the last option.
    blocks.SetSyntaxOptions(QLatin1Char('('), QLatin1Char(')'), size % 2 == 0);
    blocks.SetBlocks({{QStringLiteral("b"), text}, {QStringLiteral("raster"), QString()}}, {});
    GCodeValues values = MakeGCodeValues();
    // Values run -3, -1.5, 0, 1.5 and up; indices 0, 3, 6 and so on stay unset.
    for (int i = 0; i < values.size(); ++i) {
        values[i].value = float(i) * 1.5f - 3.0f;
        values[i].set = (i % 3) != 0;
    }
    QByteArray out;
    blocks.BuildCommand(QStringLiteral("b"), out, values, false);
    blocks.BuildCommand(QStringLiteral("b"), out, values, true);
    blocks.BuildCommand(QStringLiteral("raster"), out, values, false);
    return 0;
}
