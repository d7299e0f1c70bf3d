// Feeds arbitrary bytes to the project reader and the shapes reader, then writes what was read
// in both file forms; whatever a read accepts must save, load and save again to the same bytes.
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One input takes two independent routes, first as a whole project and then as a list of shapes.
// When a reader accepts it, the result is saved, loaded into a new document and saved again, and
// mustMatch stops the run if the two saves differ. The layer lists are global, filled on the first
// input and kept for later ones, while the vectors here own the records and settings they point
// to.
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
    // Slots 30 and 31, whose records were made with 2 instead of 1, get type 5; the others get 0.
    for (int n = 0; n < 32; ++n)
        vectorLayers.append(makeSetting(n, n < 30 ? 0 : 5));
    for (int n = 0; n < 30; ++n)
        imageLayers.append(makeSetting(n, 4));
}

QByteArray save(ProjectDocument &doc, int version)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ProjectFile::saveProject(doc, &out, version, QString());
    return out.data();
}

// Follows the nextShape() links only, so the list keeps document order and does not descend into a
// shape.
QVector<Shape *> topLevel(const ProjectDocument &doc)
{
    QVector<Shape *> list;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        list.append(s);
    return list;
}

QByteArray shapes(ProjectDocument &doc)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ProjectFile::writeShapes(doc, &out, topLevel(doc));
    return out.data();
}

// Callers pass an empty second array to report a failed reload, so that a non-empty first save
// traps.
void mustMatch(const QByteArray &first, const QByteArray &second)
{
    if (first == second)
        return;
    std::fprintf(stderr, "a second save differs from the first:\n%s\n----\n%s\n", first.constData(),
                 second.constData());
    __builtin_trap();
}

void saveLoadSave(ProjectDocument &doc, bool sharing)
{
    for (int version : {0, 1}) {
        const QByteArray first = save(doc, version);
        ProjectDocument again;
        // Same setting as the source document, so that a difference cannot come from unequal
        // sharing.
        again.setPathSharing(sharing);
        QBuffer in;
        in.setData(first);
        in.open(QIODevice::ReadOnly);
        if (!ProjectFile::readProject(again, &in))
            mustMatch(first, QByteArray());
        mustMatch(first, save(again, version));
    }
}

void shapesLoadShapes(ProjectDocument &doc)
{
    const QByteArray first = shapes(doc);
    ProjectDocument again;
    QBuffer in;
    in.setData(first);
    in.open(QIODevice::ReadOnly);
    if (!ProjectFile::ReadShapes(again, &in, true))
        mustMatch(first, QByteArray());
    mustMatch(first, shapes(again));
}

} // namespace

// Texts are laid out with system fonts when they are written.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to be set before the application object is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (paletteLayers.isEmpty())
        buildPalette();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    {
        // The length picks the setting: 10 bytes turn sharing on, 11 turn it off, so both are
        // reached without spending an input byte.
        const bool sharing = size % 2 == 0;
        ProjectDocument doc;
        doc.setPathSharing(sharing);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        if (ProjectFile::readProject(doc, &in))
            saveLoadSave(doc, sharing);
    }
    {
        // A new document and buffer, so the first route leaves neither shapes nor a read position
        // behind.
        ProjectDocument doc;
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        if (ProjectFile::ReadShapes(doc, &in, true))
            shapesLoadShapes(doc);
    }
    return 0;
}
