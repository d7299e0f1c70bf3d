#pragma once

#include <QDialog>
#include <QListWidgetItem>
#include <QModelIndex>
#include <QUrl>
#include <QVector>

#include <functional>

class BridgeDiscoveryWizard;
class DeviceDiscoveryWizard;
class DeviceProfile;
class NewDeviceWizard;
class Prefs;
class QAction;
class Ui_DevicesDialog;

// Stored profiles that name a registered device type.
int countDeviceProfiles(const Prefs *prefs);

// One row of the device list: a working-list profile (not owned) shown in two lines.
class UserItem : public QListWidgetItem
{
public:
    explicit UserItem(DeviceProfile *profile) : profile(profile) {}
    ~UserItem() override;

    void updateText();

    DeviceProfile *profile = nullptr;
    QString title;
    QString detail;
};

// The device manager: edits copies of the preferences' profiles and stores them on OK.
class DevicesDialog : public QDialog
{
    Q_OBJECT

public:
    // Edits the device list of the preferences; null: nothing to edit.
    explicit DevicesDialog(Prefs *prefs, QWidget *parent = nullptr);
    ~DevicesDialog() override;

    void loadDevices();
    void rebuildList();
    void updateItem(DeviceProfile *profile, bool isDefault, UserItem *row);
    void addDevice(DeviceProfile *profile);

    // Runs a wizard modally; tests replace it to drive the wizard themselves.
    std::function<int(NewDeviceWizard &)> runWizard;
    std::function<int(DeviceDiscoveryWizard &)> runDiscovery;
    std::function<int(BridgeDiscoveryWizard &)> runBridgeSearch;
    // The main window's preferences import; the button does nothing without one.
    std::function<void()> importPreferences;
    // OK frees the profiles the active device was made from: the window lets the device go first.
    std::function<void()> releaseActiveDevice;
    // Then OK names the device in use by its GUID, so that the window finds it again in the new
    // list; empty when the user removed it.
    std::function<void(const QString &guid)> keepDeviceInUse;
    // Opens a help page in the desktop browser.
    static std::function<void(const QUrl &)> openUrl;

    QVector<DeviceProfile *> workingList; // owned
    DeviceProfile *defaultDevice = nullptr;
    bool defaultRemoved = false;
    // The GUID of the device in use; it follows an Edit that gives a new one, empty once removed.
    QString deviceInUse;
    QString profileFilter;

    Ui_DevicesDialog *form() const { return ui; }
    UserItem *selectedRow() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_lvDevices_itemSelectionChanged();
    void on_pbAddNew_clicked();
    void on_pbEdit_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbRemove_clicked();
    void on_DevicesDialog_accepted();
    void on_lvDevices_doubleClicked(const QModelIndex &index);
    void on_pbAuto_clicked();
    void on_pbImport_clicked();
    void on_pbExport_clicked();
    void on_pbImportPrefs_clicked();
    void on_pbBridge_clicked();
    void on_lvDevices_customContextMenuRequested(const QPoint &pos);

public slots:
    void on_duplicate();
    void on_setIcon();
    void on_removeIcon();
    void on_orderByName();
    void on_orderByType();

public:
    // Connected to the list model by hand: as a slot, the form's connect-by-name would look
    // for such a signal on the list itself and warn at every opening.
    void on_lvDevices_rowsMoved();

private:
    void setSelectionButtons(bool on);

    Ui_DevicesDialog *ui = nullptr;
    Prefs *m_prefs = nullptr;
    QAction *actDuplicate = nullptr;
    QAction *actSetIcon = nullptr;
    QAction *actRemoveIcon = nullptr;
    QAction *actOrderByName = nullptr;
    QAction *actOrderByType = nullptr;
};
