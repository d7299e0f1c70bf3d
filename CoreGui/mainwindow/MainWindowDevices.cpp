// The window's device commands: thin slots over the device manager and the first-run dialog.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "DevicesDialog.h"
#include "DialogLauncher.h"
#include "InitialDeviceDialog.h"
#include "KivlaserChooserDialog.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "LayerLists.h"
#include "MessageBoxes.h"
#include "DisplayUnits.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolDescriptor.h"
#include "QDeviceComboBox.h"
#include "RaisedDockTabs.h"

#include "ChoosePrefsImportFile.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <utility>

void MainWindow::on_pbDevices_clicked()
{
    // Fiber devices keep their own layer lists; the manager's copies must hold the current ones.
    if (CurrentDevice && CurrentDevice->Name == QLatin1String("JCZFiber")) {
        CurrentDevice->SetCutList(vectorLayers, false);
        CurrentDevice->SetCutList(imageLayers, true);
        SendLaserEvent(LE_DeviceChanged);
    }
    const RaisedDockTabs raised(this);
    DevicesDialog dialog(m_prefs.get(), this);
    dialog.importPreferences = [this] { importPrefsFromDevicesDialog(); };
    dialog.releaseActiveDevice = [this] { releaseActiveDevice(); };
    dialog.keepDeviceInUse = [this](const QString &guid) { pendingKeptDeviceGuid = guid; };
    dialog.exec();
    raised.restore();
}

// The devices dialog offers the import when there is no device yet: nothing to overwrite, so no
// question.
void MainWindow::importPrefsFromDevicesDialog()
{
    const QString chosen = ChoosePrefsImportFile(false, this);
    if (!chosen.isEmpty())
        importSettingsFile(chosen);
}

void MainWindow::promptForDeviceCreate()
{
    // Modal without a nested event loop, so the start-up goes on beneath it.
    auto *manager = new DevicesDialog(m_prefs.get(), this);
    manager->setAttribute(Qt::WA_DeleteOnClose);
    manager->importPreferences = [this] { importPrefsFromDevicesDialog(); };
    manager->releaseActiveDevice = [this] { releaseActiveDevice(); };
    manager->keepDeviceInUse = [this](const QString &guid) { pendingKeptDeviceGuid = guid; };
    connect(manager, &QDialog::finished, this, [this] {
        if (countDeviceProfiles(m_prefs.get()) > 0)
            return;
        auto *choice = new InitialDeviceDialog(this);
        choice->setAttribute(Qt::WA_DeleteOnClose);
        connect(choice, &QDialog::finished, this, [this](int result) { deviceChoiceMade(result); });
        choice->open();
    });
    manager->open();
}

void MainWindow::deviceChoiceMade(int result)
{
    switch (result) {
    case InitialDeviceDialog::GoBack:
        QTimer::singleShot(0, this, [this] { promptForDeviceCreate(); });
        break;
    case InitialDeviceDialog::NoDevice:
        if (LaserPanel *panel = laserPanel()) {
            panel->device().addNoMachineDevice();
            SendLaserEvent(LE_DeviceChanged);
            SendLaserEvent(LE_DeviceListChanged);
            // The selector chose the current device, which is not yet the active one; activating it
            // fits the panel to beginner mode and the device.
            panel->deviceChosen(false);
        }
        break;
    case InitialDeviceDialog::KivlaserSetup:
        kivlaserQuickSetup();
        break;
    default:
        QCoreApplication::exit(0);
        break;
    }
}

void MainWindow::kivlaserQuickSetup()
{
    QString chosen;
    DialogLauncher::Inputs in;
    in.parent = this;
    const int answer = m_dialogs ? m_dialogs->run(QStringLiteral("KivlaserChooserDialog"), in,
                                                  [&chosen](QDialog *dialog, int) {
                                                      if (auto *chooser = qobject_cast<KivlaserChooserDialog *>(dialog))
                                                          chosen = chooser->chosenDevice();
                                                  })
                                 : -1;
    const ProtocolDescriptor *type = chosen.isEmpty() ? nullptr : ProtocolDescriptor::Find(chosen);
    if (answer != QDialog::Accepted || type == nullptr || !m_prefs) {
        // Still no device: the first-run prompt comes back.
        QTimer::singleShot(0, this, [this] { promptForDeviceCreate(); });
        return;
    }
    auto *profile = new DeviceProfile(DeviceProfile::FromDescriptor(*type));
    profile->Name = profile->DisplayName = chosen;
    profile->connectionKind = 0;
    profile->SetFloat("UserFinishX", type->finishX);
    profile->SetFloat("UserFinishY", type->finishY);
    profile->GUID = m_prefs->newDeviceGuid();
    m_prefs->deviceList.append(profile);
    CurrentDevice = profile;
    m_prefs->simpleMode = true;
    m_prefs->setUnits(1);
    SetDisplayUnits(m_prefs->units());
    SendLaserEvent(LE_DeviceChanged);
    SendLaserEvent(LE_DeviceListChanged);
    if (LaserPanel *panel = laserPanel())
        panel->deviceChosen(false);
}

void MainWindow::promptNewUserForDevice(MainWindow *window)
{
    window->promptForDeviceCreate();
}

MainWindow::DevicePrompt MainWindow::firstStartDevicePrompt = &MainWindow::promptNewUserForDevice;
bool MainWindow::automaticUpdateChecks = true;

void MainWindow::importDeviceProfile(const QString &path)
{
    DeviceProfile *imported = m_prefs->importDeviceFile(path);
    if (!imported) {
        // A file that is not a device profile says so; the devices stay as they were.
        ShowWarningMessage(tr("Device Profile Import"),
                           tr("%1 could not be read as a device profile.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    pendingImportedDevice = imported;
    SendLaserEvent(LE_DeviceChanged);
    SendLaserEvent(LE_DeviceListChanged);
}

void MainWindow::refreshDeviceList()
{
    LaserPanel *panel = laserPanel();
    if (panel)
        panel->listUpdating = true;
    DeviceProfile *imported = m_prefs->deviceList.contains(pendingImportedDevice) ? pendingImportedDevice : nullptr;
    pendingImportedDevice = nullptr;
    // The profile objects are new after Devices › OK: the device in use is known by its GUID.
    const QString kept = std::exchange(pendingKeptDeviceGuid, QString());
    const DeviceProfile *current = CurrentDevice;
    for (int i = 0; !current && !kept.isEmpty() && i < m_prefs->deviceList.size(); ++i) {
        if (m_prefs->deviceList.at(i)->GUID == kept)
            current = m_prefs->deviceList.at(i);
    }
    ui->cbDeviceList->reload(m_prefs.get(), current, imported);
    if (panel) {
        panel->listUpdating = false;
        // Activate the selector's choice unless it is the device already active.
        bool ok = false;
        const int index = ui->cbDeviceList->currentData().toInt(&ok);
        const DeviceProfile *chosen =
            ok && index >= 0 && index < m_prefs->deviceList.size() ? m_prefs->deviceList.at(index) : nullptr;
        if (chosen != CurrentDevice)
            panel->deviceChosen(false);
    }
    if (imported)
        announceImportedDevice(imported);
}

void MainWindow::announceImportedDevice(DeviceProfile *device)
{
    QString text = tr("<p>The provided device profile has been imported as \"%1\" and is now activated.</p>")
                           .arg(device->DisplayName);
    if (!device->nameBeforeImport.isEmpty()) {
        text += tr("<p>Note: A counter has been appended to your device name because \"%1\" already exists. </p>")
                        .arg(device->nameBeforeImport);
        device->nameBeforeImport.clear();
        ShowInfoMessage(tr("Device Profile Imported"), text, false, true, this);
    } else {
        ShowSuccessMessage(tr("Device Profile Imported"), text, false, true, this);
    }
}
