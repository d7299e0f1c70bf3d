// Feeds arbitrary bytes to the SHX reader and lays text out with whatever it accepts: nothing
// may hang, crash or put a non-finite coordinate into a path.
#include "PathShape.h"
#include "ShxFont.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool finite(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int pixelSize = data[0];
    const int style = data[1] & 3;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), int(size - 2));
    ShxFont font;
    if (!font.checkHeader(bytes))
        return 0;
    font.setSize(pixelSize);
    font.setStyle(style);
    font.setLetterSpacing(float(pixelSize) / 7.0f);

    QString text = QStringLiteral("Xj Az09");
    int n = 0;
    for (auto it = font.glyphIndex.cbegin(); it != font.glyphIndex.cend() && n < 48; ++it, ++n)
        text.append(QChar(it.key()));

    std::unique_ptr<PathShape> path(font.textToPath(text));
    for (const PathVertex &v : path->verts) {
        if (!finite(v.pos) || !finite(v.cp1) || !finite(v.cp2))
            std::abort();
    }
    for (const PathPrim &p : path->prims) {
        if (!path->primIsValid(p))
            std::abort();
    }
    if (!std::isfinite(font.textWidth(text)))
        std::abort();
    return 0;
}
