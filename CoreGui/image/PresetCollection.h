#pragma once

#include "JsonVariantFile.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

class QComboBox;
class QDialog;
class QWidget;

// Named presets of a dialog's preset row: the built-in resource and the user's file, the list's
// rows (an empty row, the built-in header and names, the user header and names) and the delete,
// export and import commands with their questions, file dialogs and messages. What a preset
// holds is the owner's business.
class PresetCollection
{
public:
    // Larger import files are refused before they are read; so are files with more presets.
    static constexpr qint64 MaxImportBytes = 16 * 1024 * 1024;
    static constexpr int MaxImportPresets = 1000;

    // Translated texts and paths of one kind of preset.
    struct Texts
    {
        QString builtInPath;
        QString userPath;
        QString exportTitle;
        QString importTitle;
        QString deleteTitle;
        QString deleteQuestion; // %1 the name
        QString fileFilter;
        QString invalidImport;  // the top level is no object
    };

    PresetCollection(const Texts &texts, QComboBox *list, QWidget *parent);

    const Texts &texts() const { return m_texts; }
    void setUserPath(const QString &path) { m_texts.userPath = path; }

    // Reads both sources; true when the user file held presets.
    bool load();
    // Reads both sources again and rebuilds the list, standing on the empty row.
    void refreshList();
    // Writes the user presets; a failure is reported ("Error saving presets").
    bool saveUser();

    // The preset of a list row; false for the empty row, the headers and names no longer there.
    bool presetAt(int index, QVariantMap &preset) const;
    // The user preset's name of the current row, or a null string.
    QString currentUserName() const;
    // The name a save offers: the user preset's, a built-in's with the suffix, else empty.
    QString suggestedName(const QString &copySuffix) const;
    // Stores a preset under the name (replacing one of that name), writes the file, rebuilds the
    // list and selects it.
    void storeUser(const QString &name, const QVariantMap &preset);

    void deleteCurrent();
    void exportPresets();
    void importPresets();

    // The name an imported preset gets: its own, or on a clash "name (MMM d, hh:mm:ss)", then
    // " 2", " 3" ... until the name is free.
    static QString importName(const QString &name, const QVariantMap &existing, const QDateTime &now);
    // Reads a preset file of unknown origin with the import limits.
    static bool readImportFile(const QString &path, QVariantMap &presets, QString &error);

    JsonVariantFile builtInFile;
    JsonVariantFile userFile;
    QVariantMap builtInPresets;
    QVariantMap userPresets;

    // Runs the chooser modally; a test answers it here.
    std::function<int(QDialog &)> runDialog;
    // The time an import stamps clashing names with.
    std::function<QDateTime()> clock;

private:
    QString exportFolder() const;

    Texts m_texts;
    QComboBox *m_list = nullptr;
    QWidget *m_parent = nullptr;
};
