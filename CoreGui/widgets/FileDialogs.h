#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Open and save dialogs of the program. mode: 0 open one file, 1 open several, 2 save.
enum FileDialogMode { FileDialog_Open = 0, FileDialog_OpenMany = 1, FileDialog_Save = 2 };

// What the preferences say about the dialogs; the program installs the source at start-up.
struct FileDialogSettings
{
    bool havePrefs = false;
    bool useExternalFileDialog = false;
    bool bypassSystemDialogs = false;
};
void SetFileDialogSettingsSource(std::function<FileDialogSettings()> source);
// The helper program "ZTFileDialog" beside the program unless set otherwise.
void SetFileDialogHelperPath(const QString &path);
QString FileDialogHelperPath();

// The chosen paths with '/' separators; empty when nothing was chosen. filterIndex selects the
// filter shown first and receives the one chosen.
QStringList RunFileDialog(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, int mode, const QString &defaultName = QString(),
                          const QString &defaultExtension = QString());
QStringList showFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                           const QString &folder, int mode, const QString &defaultName = QString(),
                           const QString &defaultExtension = QString());

// A filter's patterns: the text after its first '(' without the last character, blanks as ';'.
QString FilterPatternPart(const QString &filter);
// The request file's text for the helper.
QByteArray FileDialogRequest(quint64 parentWindow, const QString &caption, const QStringList &filters,
                             int filterIndex, const QString &folder, int mode, const QString &defaultName,
                             const QString &defaultExtension);
// A saved name gets the extension when it has none the filters name (the chosen filter's first
// pattern when defaultExtension is empty).
QString AddSaveExtension(const QString &chosen, const QStringList &filters, int filterIndex,
                         const QString &defaultExtension);
// When extension is empty and the filter has "(*.", takes the filter's first pattern's extension,
// appends it to name and returns it in extension.
void AppendFilterExtension(QString &name, QString &extension, const QString &selectedFilter);
