/*
 * Asks for an image through the general file dialog, with a single filter built from the
 * importer's patterns, and returns the first path chosen.
 */
#include "ImageFileChooser.h"

#include "FileDialogs.h"
#include "Prefs.h"
#include "TranslatorDescriptor.h"

#include <QCoreApplication>

QString GetImageFileName(QWidget *parent)
{
    const QStringList filters{QCoreApplication::translate("MainWindow", "Image files (%1)").arg(ImageFilePatterns())};
    int filterIndex = 0;
    // Without loaded preferences the dialog gets an empty start folder.
    const QString folder = GlobalPrefs ? GlobalPrefs->lastImportPath : QString();
    const QStringList chosen = RunFileDialog(parent, QCoreApplication::translate("MainWindow", "Import an image"), filters,
                                             filterIndex, folder, FileDialog_Open, QString());
    return chosen.isEmpty() ? QString() : chosen.first();
}
