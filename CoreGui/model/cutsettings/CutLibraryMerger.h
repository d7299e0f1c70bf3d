#pragma once

#include <QHash>
#include <QString>

#include <memory>

class CutLibrary;
class CutLibraryEntry;

// Merges two library files into a third library: entries are matched by path, and entries
// whose settings differ are resolved by the mode. Widget-free; the merge dialog shows its result.
class CutLibraryMerger
{
public:
    // What a result entry is: where it came from and whether it stands for a differing pair.
    enum Status { FromYours = 1, FromNew = 2, Replaces = 4, Suffixed = 8 };
    // How differing entries are resolved.
    enum Mode { KeepNew = 0, RenameNew = 1, KeepOriginal = 2, RenameOriginal = 3 };

    CutLibraryMerger();
    ~CutLibraryMerger();

    // Frees what an earlier merge held, then loads both files. False when either fails to
    // load; loadMessage then says which and why.
    bool loadBoth(const QString &basePath, const QString &newPath);
    void merge(int mode);
    void reset();

    QString basePath;
    QString newPath;
    QString loadMessage;
    std::unique_ptr<CutLibrary> base;
    std::unique_ptr<CutLibrary> incoming;
    std::unique_ptr<CutLibrary> result;
    QHash<const CutLibraryEntry *, int> entryStatus;
};
