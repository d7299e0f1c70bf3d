// Bytes as an art library file and as the list's drag data. Whatever the reader keeps must read
// without harm, save, and load again with the same graphics and the same designs.
#include "ArtBrowser.h"
#include "ArtLibrary.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QString fuzzLibraryPath()
{
    static QTemporaryDir dir;
    return dir.path() + QStringLiteral("/fuzz.ztart");
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Drag data may hold pictures among its roles, which need the GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = fuzzLibraryPath();
    if (!writeWhole(path, bytes))
        return 0;
    ArtLibrary library;
    QByteArray design;
    ArtBrowser::designFromDragBytes(nullptr, bytes, design);
    if (!library.load(path))
        return 0;
    ArtBrowser::designFromDragBytes(&library, bytes, design);
    QVector<QByteArray> designs;
    QVector<bool> readable;
    for (int i = 0; i < library.entryCount(); ++i) {
        QByteArray d, thumbnail;
        readable.append(library.readDesign(i, d));
        designs.append(d);
        if (library.readThumbnail(i, thumbnail))
            ArtLibrary::decodeThumbnail(thumbnail);
    }
    if (!library.save())
        return 0;
    ArtLibrary again;
    if (!again.load(path) || again.entryCount() != library.entryCount())
        std::abort();
    for (int i = 0; i < again.entryCount(); ++i) {
        if (again.entryAt(i)->name != library.entryAt(i)->name.left(ArtLibrary::NameUnits))
            std::abort();
        QByteArray d;
        if (again.readDesign(i, d) != readable.at(i) || d != designs.at(i))
            std::abort();
    }
    return 0;
}
