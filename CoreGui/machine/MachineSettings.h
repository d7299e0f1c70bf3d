#pragma once

#include "MachineSetting.h"

#include <QDialog>
#include <QMap>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class BackupHandler;
class DeviceProfile;
class Prefs;
class Protocol;
class QtBrowserItem;
class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;

namespace Ui {
class MachineSettings;
}

// The "Machine Settings" dialog: the parameters kept in the laser controller itself, as the
// protocol's settings table lays them out, read, edited and written back. It knows no setting
// of its own.
class MachineSettings : public QDialog
{
    Q_OBJECT

public:
    explicit MachineSettings(QWidget *parent = nullptr);
    ~MachineSettings() override;

    // Set before exec(); may be null. Not owned.
    void setProtocol(Protocol *p) { protocol = p; }
    // Where the window's place and size are kept between runs.
    void setPrefs(Prefs *p) { m_prefs = p; }
    // The selected device, whose GUID names the backup folder; may be null. Not owned.
    void setDevice(DeviceProfile *d) { m_device = d; }
    // Runs the backup browser for a handler and returns the chosen path, empty when none. The
    // browser lives with the main window; without one, Load from Backup does nothing.
    using BackupBrowserRunner = std::function<QString(const BackupHandler &handler)>;
    void setBackupBrowser(BackupBrowserRunner run) { m_browseBackups = std::move(run); }

    // Writes a ".ztset" file of the current values, or of the controller's with
    // useControllerValues; false when the file could not be written.
    bool saveSettingsFile(const QString &path, bool rememberFolder, bool useControllerValues);
    // Reads the controller again and applies a file made for the same device type; a file that
    // cannot be used says so and changes nothing.
    bool loadSettingsFile(const QString &path);
    // The controller's values as a time-stamped backup of the selected device.
    enum class Backup { Written, NoDevice, Failed };
    Backup backupSettings();

    // True until the user accepts the vendor settings warning. The window keeps one flag for the
    // whole run and hands it to each dialog it opens (it outlives them); without one, the dialog
    // keeps its own.
    void setVendorWarningPending(bool *pending) { m_vendorWarningPending = pending ? pending : &m_ownVendorWarning; }
    bool vendorWarningPending() const { return *m_vendorWarningPending; }

    const QMap<int, QVariant> &currentValues() const { return values; }
    const QMap<int, QVariant> &valuesInController() const { return controllerValues; }
    bool hasChanges() const;

public slots:
    void on_pbRead_clicked();
    void on_pbWrite_clicked();
    void on_pbCalibrate_clicked();
    void valueChanged(QtProperty *property, const QVariant &value);
    void expanded(QtBrowserItem *item);
    void on_pbSave_clicked();
    void on_pbLoad_clicked();
    void on_pbLoadBackup_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_ownVendorWarning = true;
    bool *m_vendorWarningPending = &m_ownVendorWarning;

    void setFileButtonsEnabled(bool on);
    void rememberFolder(const QString &path);
    QString deviceGuid() const;
    QVariant shownValue(const MachineSetting &row, const QVariant &value) const;
    // One line per changed setting, "name: new value", in the order Write sends them.
    QString pendingChangesText() const;

    std::unique_ptr<Ui::MachineSettings> ui;
    Protocol *protocol = nullptr;
    Prefs *m_prefs = nullptr;
    DeviceProfile *m_device = nullptr;
    BackupBrowserRunner m_browseBackups;
    QVector<MachineSetting> settings;
    QMap<int, QVariant> values;
    QMap<int, QVariant> controllerValues;
    QMap<int, bool> changed;
    QMap<QtProperty *, int> propertyIds;
    QMap<int, QtProperty *> idProperties;
    QMap<int, int> settingIndex;
    bool firstShow = true;
    QtVariantPropertyManager *manager;
    QtVariantEditorFactory *factory;
};
