#pragma once

#include <QString>

class CutLibrary;

// The material library's restore copy: what a close that asks nothing leaves of unsaved library
// edits, for the next start to offer. Both files lie in the preferences folder: the copy
// "library_restore.czt" and its record "restore_library.zt", two lines like the project's
// restore record (the library's own file or "<untitled>", then the copy).
class LibraryRestore
{
public:
    static QString copyPath(const QString &prefsFolder);
    static QString recordPath(const QString &prefsFolder);
    // The copy, then the record; false when either was not written whole.
    static bool write(const CutLibrary &library, const QString &prefsFolder, QString *error = nullptr);
    // The library's own file (empty for "<untitled>") and the copy; false without a usable record.
    static bool read(const QString &prefsFolder, QString *libraryPath, QString *copy);
};
