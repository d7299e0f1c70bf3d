/*
 * Loads two libraries and builds a third from copies of their entries. merge works in three
 * passes: paths found only in the first, paths found only in the second, then shared paths, where
 * the mode decides between differing settings. It only reads base and incoming, so it can run
 * again with another mode without loading. Call it after loadBoth has returned true.
 */
#include "CutLibraryMerger.h"

#include "CutLibrary.h"

#include <QCoreApplication>
#include <QSet>

CutLibraryMerger::CutLibraryMerger() = default;
CutLibraryMerger::~CutLibraryMerger() = default;

void CutLibraryMerger::reset()
{
    // The keys point at entries that result owns, so the map is emptied before result deletes
    // them.
    entryStatus.clear();
    result.reset();
    incoming.reset();
    base.reset();
}

bool CutLibraryMerger::loadBoth(const QString &first, const QString &second)
{
    reset();
    loadMessage.clear();
    auto load = [this](const QString &path, std::unique_ptr<CutLibrary> &into) {
        into = std::make_unique<CutLibrary>();
        if (path.isEmpty()) {
            loadMessage = QCoreApplication::translate("CutLibraryMerger",
                                                      "The current library has not been saved to a file yet.");
            return false;
        }
        if (!into->load(path)) {
            loadMessage = into->loadMessage;
            return false;
        }
        return true;
    };
    if (!load(first, base))
        return false;
    // Each path is taken over only once its file has loaded.
    basePath = first;
    if (!load(second, incoming))
        return false;
    newPath = second;
    return true;
}

void CutLibraryMerger::merge(int mode)
{
    entryStatus.clear();
    result = std::make_unique<CutLibrary>();
    // result is then an empty library, not null.
    if (!base || !incoming)
        return;
    const QStringList yours = base->paths();
    const QStringList theirs = incoming->paths();
    const QSet<QString> yourPaths(yours.cbegin(), yours.cend());
    QSet<QString> used;

    auto take = [&](const CutLibraryEntry &entry, int status) {
        entryStatus.insert(result->addEntryCopy(entry), status);
        used.insert(entry.path());
    };
    // A copy filed under the material plus suffix; a counter keeps its path unique when that
    // name is taken too (merging the same two libraries again).
    auto takeSuffixed = [&](const CutLibraryEntry &entry, const QString &suffix, int status) {
        CutLibraryEntry probe;
        probe.thickness = entry.thickness;
        probe.noThickTitle = entry.noThickTitle;
        probe.description = entry.description;
        // "Birch" is tried as "Birch_New", then "Birch_New2", "Birch_New3". Testing used alone
        // would not do: a shared path whose turn comes later in the last pass is not in it yet,
        // but is in yourPaths.
        for (int n = 1;; ++n) {
            probe.material = entry.material + suffix + (n > 1 ? QString::number(n) : QString());
            const QString path = probe.path();
            if (!yourPaths.contains(path) && !used.contains(path))
                break;
        }
        used.insert(probe.path());
        entryStatus.insert(result->addEntry(probe.material, entry.thickness, entry.description, entry.noThickTitle,
                                            entry.setting, entry.locked),
                           status);
    };

    for (const QString &path : yours) {
        if (!incoming->findEntry(path))
            take(*base->findEntry(path), FromYours);
    }
    for (const QString &path : theirs) {
        if (!base->findEntry(path))
            take(*incoming->findEntry(path), FromNew);
    }
    for (const QString &path : yours) {
        const CutLibraryEntry *mine = base->findEntry(path);
        const CutLibraryEntry *other = incoming->findEntry(path);
        if (!other)
            continue;
        // Only the settings are compared; entries that differ just in their locked flag count as
        // equal and yours is taken.
        if (mine->setting.diff(other->setting).isEmpty()) {
            take(*mine, FromYours);
        } else if (mode == KeepNew || (mine->locked && other->locked)) {
            // Two locked entries that differ end here in every mode.
            take(*other, FromNew | Replaces);
        } else if (mode == RenameNew) {
            take(*mine, FromYours);
            takeSuffixed(*other, QStringLiteral("_New"), FromNew | Suffixed);
        } else if (mode == KeepOriginal) {
            take(*mine, FromYours | Replaces);
        } else {
            // RenameOriginal, and any value outside Mode: the new entry keeps the path and yours
            // moves to the suffixed one.
            take(*other, FromNew);
            takeSuffixed(*mine, QStringLiteral("_Orig"), FromYours | Suffixed);
        }
    }
}
