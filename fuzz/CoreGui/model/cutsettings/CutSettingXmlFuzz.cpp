// Reads cut setting elements from arbitrary XML, into a target and into the layer lists, and
// writes the result again.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Each cut setting element in the input is read, then the local target is written out and diffed
// against a default setting. The global layer lists are built on the first input and stay filled
// for later ones. The two vectors here own what those lists point to.
std::vector<std::unique_ptr<CutLayer>> records;
std::vector<std::unique_ptr<CutSetting>> settings;

// The palette slot must be filled already. The returned pointer stays valid while the vector
// grows, since only the unique_ptr moves.
CutSetting *makeSetting(int slot)
{
    settings.push_back(std::make_unique<CutSetting>());
    settings.back()->setLayer(paletteLayers[slot]);
    return settings.back().get();
}

void buildPalette()
{
    for (int n = 0; n < 32; ++n) {
        records.push_back(std::make_unique<CutLayer>(n, QColor(Qt::red), n < 30 ? 1 : 2, false));
        paletteLayers.append(records.back().get());
    }
    // One setting more than the palette has slots: n = 32 falls back to slot 0.
    for (int n = 0; n < 33; ++n)
        vectorLayers.append(makeSetting(n < 32 ? n : 0));
    for (int n = 0; n < 30; ++n)
        imageLayers.append(makeSetting(n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (paletteLayers.isEmpty())
        buildPalette();

    QXmlStreamReader reader(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    bool withTarget = true;
    // Also true after a parse error, so malformed XML ends the loop.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        if (name != QLatin1String("CutSetting") && name != QLatin1String("CutSetting_Img"))
            continue;
        CutSetting target;
        // The first match gets the target, the second null, the third the target again; after
        // null, a default target is written below.
        CutSetting::readXml(reader, withTarget ? &target : nullptr);
        withTarget = !withTarget;

        QByteArray out;
        QXmlStreamWriter writer(&out);
        writer.writeStartElement(QStringLiteral("CutSetting"));
        target.writeXml(writer);
        writer.writeEndElement();
        target.diff(CutSetting());
    }
    return 0;
}
