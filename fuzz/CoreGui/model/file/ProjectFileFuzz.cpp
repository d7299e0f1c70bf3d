// Feeds arbitrary bytes to the project reader and the shapes reader, then writes what was read
// in both file forms.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CutLayer>> records;
std::vector<std::unique_ptr<CutSetting>> settings;

CutSetting *makeSetting(int slot, int type)
{
    settings.push_back(std::make_unique<CutSetting>());
    settings.back()->setLayer(paletteLayers[slot]);
    settings.back()->subLayers.first().type = type;
    return settings.back().get();
}

void buildPalette()
{
    for (int n = 0; n < 32; ++n) {
        records.push_back(std::make_unique<CutLayer>(n, QColor(Qt::red), n < 30 ? 1 : 2, false));
        paletteLayers.append(records.back().get());
    }
    for (int n = 0; n < 32; ++n)
        vectorLayers.append(makeSetting(n, n < 30 ? 0 : 5));
    for (int n = 0; n < 30; ++n)
        imageLayers.append(makeSetting(n, 4));
}

void writeBoth(ProjectDocument &doc)
{
    for (int version : {0, 1}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ProjectFile::saveProject(doc, &out, version, QString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (paletteLayers.isEmpty())
        buildPalette();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    {
        ProjectDocument doc;
        doc.setPathSharing(size % 2 == 0);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        if (ProjectFile::readProject(doc, &in))
            writeBoth(doc);
    }
    {
        ProjectDocument doc;
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        if (ProjectFile::ReadShapes(doc, &in, true))
            writeBoth(doc);
    }
    return 0;
}
