#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QStringList>

#include <functional>

class ArtBrowser;
class Prefs;
class ZipActionModel;
class ZipReader;
struct ZipAction;
namespace Ui { class BundleImportDialog; }

// What an import needs of the main window; each may be unset.
struct BundleImportHost
{
    // Stores the window's state into the preferences and saves them, before they are replaced.
    std::function<void()> storeUiState;
    // Gives every action its built-in shortcut back, then applies the file.
    std::function<void(const QString &hotkeysFile)> reloadHotKeys;
    // The list of open material libraries grew.
    std::function<void()> materialLibrariesChanged;
    // The settings free the profiles the active device was made from: the window lets it go first.
    std::function<void()> releaseActiveDevice;
    ArtBrowser *artBrowser = nullptr;
};

// Shows what a settings or vendor bundle holds and imports the entries the user keeps checked.
class BundleImportDialog : public QDialog
{
    Q_OBJECT
public:
    BundleImportDialog(const QString &bundlePath, QWidget *parent = nullptr, Prefs *prefs = nullptr,
                       BundleImportHost host = {});
    ~BundleImportDialog() override;

    bool readManifest();
    void showVendorInfo();
    void fillVendorPanel(const QJsonObject &info);
    void syncLinkedEntries(ZipAction *entry);
    void setAllChecked(bool checked);
    // Carries out every checked entry, then closes the dialog as accepted.
    void runImport();
    void runAction(ZipAction *entry);

    ZipActionModel *model() const { return m_model; }
    const ZipReader &reader() const { return *m_reader; }

    bool deviceImported = false;
    // Display names of the entries that could not be written during the import.
    QStringList failedEntries;

private:
    void importDevice(ZipAction *entry);
    void importSettings(ZipAction *entry);
    bool importPresetFile(ZipAction *entry);
    bool extractLibrary(ZipAction *entry, qint64 limit);
    void markFailed(ZipAction *entry);

    Ui::BundleImportDialog *ui;
    ZipReader *m_reader;
    ZipActionModel *m_model;
    Prefs *m_prefs;
    BundleImportHost m_host;
    bool m_prefsReplaced = false;
};

// Runs the import dialog of one bundle file on the stack; its exec() result.
int OpenBundle(Prefs *prefs, const QString &bundlePath, QWidget *parent, const BundleImportHost &host = {});
