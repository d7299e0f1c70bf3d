#pragma once

#include "CutLibraryEntry.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QXmlStreamWriter;

// A material library: ready-made cut settings filed by material, thickness and title, read
// from and saved to ".czt" files (root "ZentrelLibrary"). Owns its entries.
class CutLibrary
{
public:
    // Refused before reading: bigger files and files with more entries do not load.
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
    static constexpr int MaxEntries = 100000;

    CutLibrary() = default;
    CutLibrary(const CutLibrary &other);
    // Copies every entry (renumbered from 1) with the other's modified flag, file and name.
    CutLibrary &operator=(const CutLibrary &other);
    ~CutLibrary();

    // Never fails. An entry found under the same path before stays in the library but is no
    // longer found by path.
    CutLibraryEntry *addEntry(const QString &material, float thickness, const QString &description,
                              const QString &noThickTitle, const CutSetting &setting, bool locked);
    CutLibraryEntry *addEntryCopy(const CutLibraryEntry &entry);
    // False for an unknown id or a locked entry. The entry's path leaves the index, whichever
    // entry it led to.
    bool removeEntry(int id);
    // New names for an entry: the index and the setting's LinkPath move to the new path at once.
    // Answers the former path.
    QString renameEntry(CutLibraryEntry *entry, const QString &material, float thickness,
                        const QString &noThickTitle, const QString &description);
    CutLibraryEntry *entryById(int id) const { return entriesById.value(id, nullptr); }
    CutLibraryEntry *findEntry(const QString &path) const { return entriesByPath.value(path, nullptr); }
    QStringList paths() const { return entriesByPath.keys(); }
    void retainMaterial(const QString &material);
    void releaseMaterial(const QString &material);
    QString name() const { return displayName; }
    void setName(const QString &name) { displayName = name; }
    // Deletes every entry; the file and the name stay.
    void clear();

    // Adds the file's entries to those present. False for an unreadable or oversized file, a
    // file with too many entries or another root element; see loadMessage.
    bool load(const QString &path);
    // The same from bytes already read; sourcePath names them in messages and sets filePath.
    bool loadData(const QByteArray &data, const QString &sourcePath);
    // Writes the library to path through a temporary file in the same folder that replaces
    // the old file only once it is whole. Leaves filePath and modified alone.
    bool save(const QString &path);
    // save to filePath when there is one and the file was read in full; clears modified on
    // success.
    void saveIfNamed();
    QByteArray toXml() const;

    QString filePath;
    QString displayName;
    bool modified = false;
    int nextId = 1;
    QMap<int, CutLibraryEntry *> entriesById;
    QMap<QString, int> materialCounts;
    QMap<QString, CutLibraryEntry *> entriesByPath;

    // Why the last load failed, or where it stopped early ("file, line n: reason"); empty when
    // it read the whole file.
    QString loadMessage;
    // The last load stopped at an error after a correct root: the library holds only the part
    // read, and saving it over filePath loses the rest, so that needs the user's word.
    bool partiallyLoaded = false;
    // The entries of the last load whose values were held to their fields' ranges, named for
    // the user; empty when none was.
    QString heldMessage;

private:
    void rebuildPathIndex();
    void writeEntry(QXmlStreamWriter &writer, const CutLibraryEntry &entry) const;
};

// The one library of the program run that linked layers cut with; layers look their LinkPath
// up in it.
CutLibrary &LoadedCutLibrary();
