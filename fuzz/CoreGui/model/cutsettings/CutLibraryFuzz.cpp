// Loads arbitrary bytes as a material library; whatever loads must save and load again to the
// same entries.
#include "CutLibrary.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct EntryKey
{
    QString path;
    bool locked;
    bool operator==(const EntryKey &o) const { return path == o.path && locked == o.locked; }
};

QVector<EntryKey> keysOf(const CutLibrary &lib)
{
    QVector<EntryKey> keys;
    for (const CutLibraryEntry *e : lib.entriesById)
        keys.append({e->path(), e->locked});
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CutLibrary first;
    if (!first.loadData(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)),
                        QStringLiteral("fuzz.czt")))
        return 0;
    const QByteArray saved = first.toXml();
    CutLibrary again;
    if (!again.loadData(saved, QStringLiteral("fuzz.czt")) || again.partiallyLoaded)
        std::abort();
    // Entries come back grouped by material, so compare them as sets of keys.
    QVector<EntryKey> a = keysOf(first), b = keysOf(again);
    if (a.size() != b.size() || again.paths() != first.paths() || again.materialCounts != first.materialCounts)
        std::abort();
    for (const EntryKey &k : a) {
        if (!b.contains(k))
            std::abort();
    }
    again.displayName = first.displayName;
    if (again.toXml() != saved)
        std::abort();
    return 0;
}
