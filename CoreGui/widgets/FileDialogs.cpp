#include "FileDialogs.h"

#include "DialogScript.h"

#include <QDir>
#include <QFileDialog>

QStringList RunFileDialog(QWidget *parent, const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, int mode, const QString &defaultName,
                          const QString &defaultExtension)
{
    if (DialogScript *script = DialogScript::active())
        return script->takeFileAnswer(caption, filters, folder);

    QFileDialog dialog(parent, caption, folder);
    dialog.setNameFilters(filters);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    if (mode == FileDialog_Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!defaultExtension.isEmpty())
            dialog.setDefaultSuffix(defaultExtension);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == FileDialog_OpenMany ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!defaultName.isEmpty())
        dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    filterIndex = filters.indexOf(dialog.selectedNameFilter());
    QStringList paths;
    for (const QString &path : dialog.selectedFiles())
        paths.append(QDir::fromNativeSeparators(path));
    return paths;
}

QStringList showFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                           const QString &folder, int mode, const QString &defaultName,
                           const QString &defaultExtension)
{
    int index = 0;
    return RunFileDialog(parent, caption, filters, index, folder, mode, defaultName, defaultExtension);
}
