/*
 * Keeps a dialog's built-in presets and the user's own presets as two maps, each backed by a JSON
 * file, and mirrors both in a combo box. Storing, deleting and importing share one path: change
 * userPresets, write it with saveUser, then call refreshList, which reads both files back and
 * rebuilds the rows. The data on a row tells its kind, and every lookup goes by it: true for a
 * built-in name, a string for a user name, false for a header. Export and import run a chooser and
 * a file dialog around the same map.
 */
#include "PresetCollection.h"

#include "AppFolders.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "PresetExportChooserDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// The class is no QObject and has no tr(), so the context is given by hand; translations must be
// filed under that name.
QString text(const char *source)
{
    return QCoreApplication::translate("PresetCollection", source);
}

} // namespace

// Nothing is read here: the maps stay empty and the list untouched until load or refreshList runs.
// The list may be null.
PresetCollection::PresetCollection(const Texts &texts, QComboBox *list, QWidget *parent)
    : m_texts(texts), m_list(list), m_parent(parent)
{
    // Both hooks need a working default, since calling an empty std::function throws.
    runDialog = [](QDialog &d) { return d.exec(); };
    clock = [] { return QDateTime::currentDateTime(); };
}

// Replaces both maps, so changes to userPresets that were not saved are gone afterwards. A failure
// of the built-in file is only logged and does not affect the result.
bool PresetCollection::load()
{
    builtInFile = JsonVariantFile(m_texts.builtInPath);
    builtInPresets.clear();
    if (builtInFile.root().userType() == QMetaType::QVariantMap) {
        builtInPresets = builtInFile.root().toMap();
    } else {
        qDebug().noquote() << "Failed to load built-in presets" << m_texts.builtInPath;
        qDebug().noquote() << builtInFile.errorText();
    }
    userFile = JsonVariantFile(m_texts.userPath);
    // A root of any other type becomes an empty map without a message, so the user simply starts
    // with no presets.
    if (userFile.root().userType() != QMetaType::QVariantMap)
        userFile.setRoot(QVariantMap());
    userPresets = userFile.root().toMap();
    return !userPresets.isEmpty();
}

// The maps are read again even when there is no list to fill.
void PresetCollection::refreshList()
{
    load();
    if (!m_list)
        return;
    // Clearing and refilling changes the current index, so a connected handler can run while only
    // part of the rows exist.
    m_list->clear();
    m_list->addItem(QString());
    m_list->addItem(text("-----Built-In Presets-----"), false);
    // A QVariantMap iterates in key order, so the names come out sorted. The data is a bare flag;
    // the row's text is the key.
    for (auto it = builtInPresets.constBegin(); it != builtInPresets.constEnd(); ++it)
        m_list->addItem(it.key(), true);
    m_list->addItem(text("-------User Presets-------"), false);
    // User rows carry their name as data. With "Logo" in both maps, one row holds true and the
    // other "Logo", and they stay distinct.
    for (auto it = userPresets.constBegin(); it != userPresets.constEnd(); ++it)
        m_list->addItem(it.key(), it.key());
    m_list->setCurrentIndex(0);
}

// Edits go to userPresets only; the file object's root lags behind until it is set here, so call
// this after each change.
bool PresetCollection::saveUser()
{
    userFile.setRoot(userPresets);
    if (userFile.save(m_texts.userPath))
        return true;
    ShowCriticalMessage(text("Error saving presets"), userFile.errorText(), false, true, m_parent);
    return false;
}

// Leaves preset untouched when it returns false.
bool PresetCollection::presetAt(int index, QVariantMap &preset) const
{
    if (!m_list || index < 0 || index >= m_list->count())
        return false;
    const QVariant data = m_list->itemData(index);
    if (data.userType() == QMetaType::Bool && data.toBool()) {
        const QString name = m_list->itemText(index);
        // load can replace the maps without rebuilding the rows, so a row may name a preset that
        // is gone.
        if (!builtInPresets.contains(name))
            return false;
        preset = builtInPresets.value(name).toMap();
        return true;
    }
    if (data.userType() == QMetaType::QString) {
        if (!userPresets.contains(data.toString()))
            return false;
        preset = userPresets.value(data.toString()).toMap();
        return true;
    }
    return false;
}

// The null string means that no user row is current; callers test it with isNull.
QString PresetCollection::currentUserName() const
{
    if (!m_list)
        return QString();
    const QVariant data = m_list->currentData();
    return data.userType() == QMetaType::QString ? data.toString() : QString();
}

// With the suffix " copy", a built-in "Logo" gives "Logo copy", while a user preset "Logo" keeps
// its name, so saving under it replaces it.
QString PresetCollection::suggestedName(const QString &copySuffix) const
{
    if (!m_list)
        return QString();
    const QVariant data = m_list->currentData();
    if (data.userType() == QMetaType::QString)
        return data.toString();
    if (data.userType() == QMetaType::Bool && data.toBool())
        return m_list->currentText() + copySuffix;
    return QString();
}

void PresetCollection::storeUser(const QString &name, const QVariantMap &preset)
{
    userPresets.insert(name, preset);
    // The write must come before the refresh, which takes the maps from disk and would otherwise
    // drop the new entry.
    saveUser();
    refreshList();
    if (!m_list)
        return;
    // The search goes by data and not by text, as a built-in row of the same name comes earlier in
    // the list.
    for (int i = 0; i < m_list->count(); ++i) {
        const QVariant d = m_list->itemData(i);
        if (d.userType() == QMetaType::QString && d.toString() == name) {
            m_list->setCurrentIndex(i);
            break;
        }
    }
}

void PresetCollection::deleteCurrent()
{
    // The name is null on the empty row, a header or a built-in, so only user presets can be
    // deleted.
    const QString name = currentUserName();
    if (name.isNull() || !userPresets.contains(name))
        return;
    if (!ShowWarningMessage(m_texts.deleteTitle, m_texts.deleteQuestion.arg(name), true, false, m_parent))
        return;
    userPresets.remove(name);
    saveUser();
    refreshList();
}

// Export and import share this starting folder; both record the folder of the chosen file in the
// preferences.
QString PresetCollection::exportFolder() const
{
    const QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    return folder.isEmpty() ? DocumentsDir() : folder;
}

void PresetCollection::exportPresets()
{
    if (userPresets.isEmpty())
        return;
    const QString current = currentUserName();
    // Only the current user preset starts out checked; on any other row nothing does, and the user
    // has to pick.
    PresetExportChooserDialog chooser(m_texts.exportTitle, userPresets.keys(), true,
                                      current.isNull() ? QStringList() : QStringList{current}, m_parent);
    if (runDialog(chooser) != QDialog::Accepted)
        return;
    int filterIndex = 0;
    const QStringList paths = RunFileDialog(m_parent, m_texts.exportTitle, {m_texts.fileFilter}, filterIndex,
                                            exportFolder(), FileDialog_Save);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = paths.first();
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    QVariantMap exported;
    // The names were taken before the dialogs ran; one that has left the map since is skipped
    // instead of being written without a value.
    for (const QString &name : qAsConst(chooser.selectedNames))
        if (userPresets.contains(name))
            exported.insert(name, userPresets.value(name));
    JsonVariantFile file{QVariant(exported)};
    if (!file.save(path))
        ShowCriticalMessage(text("Error exporting presets"), file.errorText(), false, true, m_parent);
}

// On failure error holds the message, except that a null string stands for a top level that is no
// object; importPresets then shows the text for its kind of preset.
bool PresetCollection::readImportFile(const QString &path, QVariantMap &presets, QString &error)
{
    const QString tooLarge = text("The preset file is too large to import.");
    // A file that does not exist has size 0 here and is reported by the failing open below.
    if (QFileInfo(path).size() > MaxImportBytes) {
        error = tooLarge;
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to open file: %1\n%2").arg(path, f.errorString());
        return false;
    }
    // The file may have grown since its size was read.
    QByteArray bytes = f.read(MaxImportBytes + 1);
    // One byte more than the limit was asked for: 16777216 bytes still pass, while 16777217 show
    // that the file is too large.
    if (bytes.size() > MaxImportBytes) {
        error = tooLarge;
        return false;
    }
    // A leading UTF-8 byte order mark is not part of the JSON and is cut off before parsing.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    JsonVariantFile file;
    if (!file.parse(bytes)) {
        error = file.errorText();
        return false;
    }
    if (file.root().userType() != QMetaType::QVariantMap) {
        error = QString();
        return false;
    }
    presets = file.root().toMap();
    // Exactly 1000 presets pass; with 1001 the map is emptied again, so the caller gets no partial
    // result.
    if (presets.size() > MaxImportPresets) {
        presets.clear();
        error = text("The preset file holds more than %1 presets.").arg(MaxImportPresets);
        return false;
    }
    return true;
}

void PresetCollection::importPresets()
{
    int filterIndex = 0;
    const QStringList paths = RunFileDialog(m_parent, m_texts.importTitle, {m_texts.fileFilter}, filterIndex,
                                            exportFolder(), FileDialog_Open);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = paths.first();
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    const QString errorTitle = text("Error importing presets");
    QVariantMap imported;
    QString error;
    if (!readImportFile(path, imported, error)) {
        ShowCriticalMessage(errorTitle, error.isNull() ? m_texts.invalidImport : error, false, true, m_parent);
        return;
    }
    if (imported.isEmpty()) {
        ShowCriticalMessage(errorTitle, text("No data found in preset import file."), false, true, m_parent);
        return;
    }
    QStringList names = imported.keys();
    // A single preset is imported without asking. Cancelling the chooser gives an empty list,
    // which ends the import below.
    if (names.size() >= 2) {
        PresetExportChooserDialog chooser(m_texts.importTitle, names, false, names, m_parent);
        names = runDialog(chooser) == QDialog::Accepted ? chooser.selectedNames : QStringList();
    }
    if (names.isEmpty())
        return;
    // The time is read once, so all clashing names of one import carry the same stamp.
    const QDateTime now = clock();
    // The map grows inside the loop, so each name is checked against the presets just added as
    // well as the older ones.
    for (const QString &name : qAsConst(names))
        userPresets.insert(importName(name, userPresets, now), imported.value(name));
    saveUser();
    refreshList();
}

// If "Logo" is taken, the result is like "Logo (Mar 5, 14:03:09)", and if that is taken too, the
// same with " 2" added. Existing presets are thus never overwritten by an import.
QString PresetCollection::importName(const QString &name, const QVariantMap &existing, const QDateTime &now)
{
    if (!existing.contains(name))
        return name;
    const QString stamped =
        QStringLiteral("%1 (%2)").arg(name, QLocale::system().toString(now, QStringLiteral("MMM d, hh:mm:ss")));
    QString candidate = stamped;
    for (int n = 2; existing.contains(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(stamped).arg(n);
    return candidate;
}
