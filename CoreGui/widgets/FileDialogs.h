#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Open and save dialogs of the program. mode: 0 open one file, 1 open several, 2 save.
enum FileDialogMode { FileDialog_Open = 0, FileDialog_OpenMany = 1, FileDialog_Save = 2 };

// The chosen paths with '/' separators; empty when nothing was chosen. filterIndex selects the
// filter shown first and receives the one chosen.
QStringList RunFileDialog(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, int mode, const QString &defaultName = QString(),
                          const QString &defaultExtension = QString());
QStringList showFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                           const QString &folder, int mode, const QString &defaultName = QString(),
                           const QString &defaultExtension = QString());
