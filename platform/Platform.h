#pragma once

#include <QString>

// Small operating-system services with harmless defaults where Linux has no counterpart.
namespace Platform {

// The process id as the program shows it in file names and logs.
qint64 processId();

// The user's documents and desktop folders (XDG user directories).
QString documentsFolder();
QString desktopFolder();

// The desktop's recent-files list ("recently-used.xbel" in the user's data folder).
QString recentDocumentsFile();
// Adds or refreshes a file in the recent-files list; false (and the list left untouched) when
// the list cannot be read or written.
bool addToRecentDocuments(const QString &path, const QString &listFile = recentDocumentsFile());
// The list text old with path added or refreshed; false when old is not a readable list.
bool updateRecentList(const QByteArray &old, const QString &path, QByteArray *out);

}
