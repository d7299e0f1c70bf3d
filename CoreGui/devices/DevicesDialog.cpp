#include "DevicesDialog.h"
#include "ui_DevicesDialog.h"

#include "AppFolders.h"
#include "BridgeDiscoveryWizard.h"
#include "ConnectionKind.h"
#include "DeviceDiscoveryWizard.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "FoundDeviceProfile.h"
#include "FileDialogs.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "NewDeviceWizard.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolDescriptor.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const char HelpPage[] = "https://zentrel.org/docs/BeginnerAddConfig.html";

} // namespace

std::function<void(const QUrl &)> DevicesDialog::openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

int countDeviceProfiles(const Prefs *prefs)
{
    if (!prefs)
        return 0;
    int n = 0;
    for (const DeviceProfile *profile : qAsConst(prefs->deviceList)) {
        if (profile && ProtocolDescriptor::Find(profile->Name))
            ++n;
    }
    return n;
}

UserItem::~UserItem() = default;

void UserItem::updateText()
{
    setText(QObject::tr("%1\n%2").arg(title, detail));
}

DevicesDialog::DevicesDialog(Prefs *prefs, QWidget *parent)
    : QDialog(parent), ui(new Ui_DevicesDialog), m_prefs(prefs)
{
    ui->setupUi(this);
    runWizard = [](NewDeviceWizard &wizard) { return wizard.exec(); };
    runDiscovery = [](DeviceDiscoveryWizard &wizard) { return wizard.exec(); };
    runBridgeSearch = [](BridgeDiscoveryWizard &wizard) { return wizard.exec(); };
    profileFilter = tr("Device Profile (*.%1)").arg(QStringLiteral("ztdev"));
    actDuplicate = new QAction(tr("Duplicate"), this);
    actSetIcon = new QAction(tr("Set Icon"), this);
    actRemoveIcon = new QAction(tr("Remove Icon"), this);
    actOrderByName = new QAction(tr("Order by Name"), this);
    actOrderByType = new QAction(tr("Order by Type"), this);
    connect(actDuplicate, &QAction::triggered, this, &DevicesDialog::on_duplicate);
    connect(actSetIcon, &QAction::triggered, this, &DevicesDialog::on_setIcon);
    connect(actRemoveIcon, &QAction::triggered, this, &DevicesDialog::on_removeIcon);
    connect(actOrderByName, &QAction::triggered, this, &DevicesDialog::on_orderByName);
    connect(actOrderByType, &QAction::triggered, this, &DevicesDialog::on_orderByType);
    ui->pbAuto->setText(tr("Zezi Ri Vizir"));
    loadDevices();
    connect(ui->lvDevices->model(), &QAbstractItemModel::rowsMoved, this, &DevicesDialog::on_lvDevices_rowsMoved);
}

DevicesDialog::~DevicesDialog()
{
    ui->lvDevices->clear();
    qDeleteAll(workingList);
    delete ui;
}

UserItem *DevicesDialog::selectedRow() const
{
    const QList<QListWidgetItem *> selected = ui->lvDevices->selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<UserItem *>(selected.first());
}

void DevicesDialog::setSelectionButtons(bool on)
{
    for (QPushButton *b : {ui->pbEdit, ui->pbMakeDefault, ui->pbRemove, ui->pbExport})
        b->setEnabled(on);
}

void DevicesDialog::loadDevices()
{
    const int side = ui->lvDevices->fontMetrics().lineSpacing() * 2;
    ui->lvDevices->setIconSize(QSize(side, side));
    ui->lvDevices->clear();
    qDeleteAll(workingList);
    workingList.clear();
    defaultDevice = nullptr;
    defaultRemoved = false;
    deviceInUse.clear();
    if (m_prefs) {
        for (const DeviceProfile *profile : qAsConst(m_prefs->deviceList)) {
            workingList.append(new DeviceProfile(*profile));
            if (profile == CurrentDevice)
                deviceInUse = profile->GUID;
        }
        const int index = m_prefs->defaultDevice;
        if (index >= 0 && index < workingList.size())
            defaultDevice = workingList[index];
    }
    ui->lblSummary->clear();
    ui->lblSummary2->clear();
    rebuildList();
    setSelectionButtons(false);
    ui->pbImportPrefs->setVisible(countDeviceProfiles(m_prefs) == 0);
}

void DevicesDialog::rebuildList()
{
    // The row the user works on stays selected.
    const UserItem *row = selectedRow();
    const DeviceProfile *selected = row ? row->profile : nullptr;
    ui->lvDevices->clear();
    for (DeviceProfile *profile : qAsConst(workingList))
        updateItem(profile, profile == defaultDevice, nullptr);
    for (int i = 0; selected && i < ui->lvDevices->count(); ++i) {
        if (static_cast<UserItem *>(ui->lvDevices->item(i))->profile == selected)
            ui->lvDevices->item(i)->setSelected(true);
    }
}

void DevicesDialog::updateItem(DeviceProfile *profile, bool isDefault, UserItem *row)
{
    const ConnectionKind *kind = connectionKindEntry(profile->connectionKind);
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(profile->Name);
    if (!kind || !type)
        return;
    if (!row) {
        row = new UserItem(profile);
        // Not a drag: the list must not take the insertion for a reordering.
        const bool blocked = ui->lvDevices->model()->blockSignals(true);
        ui->lvDevices->addItem(row);
        ui->lvDevices->model()->blockSignals(blocked);
    }
    row->setIcon(profile->Icon());
    row->title = isDefault ? QLatin1Char('*') + profile->DisplayName : profile->DisplayName;
    row->detail = QStringLiteral("%1 | %2").arg(profile->Name, type->Category());
    row->updateText();
}

void DevicesDialog::addDevice(DeviceProfile *profile)
{
    if (const ProtocolDescriptor *type = ProtocolDescriptor::Find(profile->Name)) {
        if (!type->keepHomeDefault)
            profile->HomeOnStartup = type->defaultHomeOnStartup;
        if (!type->keepEnableZDefault)
            profile->SetBool("EnableZ", type->defaultEnableZ);
        if (!profile->HasSetting("UserFinishX")) {
            profile->SetFloat("UserFinishX", type->finishX);
            profile->SetFloat("UserFinishY", type->finishY);
        }
    }
    // Every profile of the list carries a GUID of its own.
    if (profile->GUID.isEmpty() || std::any_of(workingList.cbegin(), workingList.cend(), [profile](const DeviceProfile *d) {
            return d->GUID == profile->GUID;
        })) {
        Prefs none;
        none.deviceList = workingList;
        profile->GUID = none.newDeviceGuid();
        none.deviceList.clear();
    }
    workingList.append(profile);
    updateItem(profile, false, nullptr);
    on_lvDevices_itemSelectionChanged();
}

void DevicesDialog::on_lvDevices_itemSelectionChanged()
{
    UserItem *row = selectedRow();
    if (!row) {
        setSelectionButtons(false);
        return;
    }
    setSelectionButtons(true);
    const DeviceProfile *p = row->profile;
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(p->Name);
    QString summary = p->Name;
    if (const ConnectionKind *kind = connectionKindEntry(p->connectionKind)) {
        summary += QStringLiteral(" - ") + kind->title;
        if (IsNetworkConnection(p->connectionKind))
            summary += QStringLiteral(" : ") + p->Info;
    }
    ui->lblSummary->setText(summary);
    QString bed = QString::asprintf("%dmm x %dmm, origin at ", int(p->Width), int(p->Height));
    bed += p->MirrorY ? QStringLiteral("rear ") : QStringLiteral("front ");
    bed += p->MirrorX ? QStringLiteral("right") : QStringLiteral("left");
    if (!type || type->keepHomeDefault)
        bed += p->HomeOnStartup ? QStringLiteral(", home on startup") : QStringLiteral(", auto-home disabled");
    ui->lblSummary2->setText(bed);
}

void DevicesDialog::on_pbAddNew_clicked()
{
    NewDeviceWizard wizard(m_prefs, this);
    if (runWizard(wizard) == QDialog::Accepted)
        addDevice(wizard.buildProfile());
}

void DevicesDialog::on_pbEdit_clicked()
{
    UserItem *row = selectedRow();
    if (!row)
        return;
    DeviceProfile *profile = row->profile;
    NewDeviceWizard wizard(m_prefs, this);
    wizard.applyTypeOrigin = false;
    wizard.loadProfile(new DeviceProfile(*profile));
    if (runWizard(wizard) == QDialog::Accepted) {
        std::unique_ptr<DeviceProfile> result(wizard.buildProfile());
        // A new device type gives the device a new GUID; if it is the one in use, it stays so.
        if (profile->GUID == deviceInUse)
            deviceInUse = result->GUID;
        *profile = *result;
    }
    updateItem(profile, profile == defaultDevice, row);
    on_lvDevices_itemSelectionChanged();
}

void DevicesDialog::on_lvDevices_doubleClicked(const QModelIndex &)
{
    on_pbEdit_clicked();
}

void DevicesDialog::on_pbMakeDefault_clicked()
{
    UserItem *row = selectedRow();
    if (!row)
        return;
    defaultDevice = row->profile;
    defaultRemoved = false;
    rebuildList();
}

void DevicesDialog::on_pbRemove_clicked()
{
    UserItem *row = selectedRow();
    if (!row)
        return;
    DeviceProfile *profile = row->profile;
    workingList.removeOne(profile);
    if (profile == defaultDevice) {
        defaultDevice = nullptr;
        defaultRemoved = true;
    }
    if (profile->GUID == deviceInUse)
        deviceInUse.clear();
    delete row;
    delete profile;
    on_lvDevices_itemSelectionChanged();
}

void DevicesDialog::on_DevicesDialog_accepted()
{
    if (!m_prefs)
        return;
    if (releaseActiveDevice)
        releaseActiveDevice();
    m_prefs->clearDeviceList();
    CurrentDevice = nullptr;
    ui->lvDevices->clear();
    m_prefs->deviceList = workingList;
    if (defaultDevice)
        m_prefs->defaultDevice = int(workingList.indexOf(defaultDevice));
    else if (defaultRemoved)
        // The old index now names another machine; readers refuse -1 and fall back.
        m_prefs->defaultDevice = -1;
    workingList.clear();
    defaultDevice = nullptr;
    if (keepDeviceInUse)
        keepDeviceInUse(std::exchange(deviceInUse, QString()));
    SendLaserEvent(LE_DeviceChanged);
    SendLaserEvent(LE_DeviceListChanged);
}

void DevicesDialog::on_pbAuto_clicked()
{
    DeviceDiscoveryWizard finder(this);
    if (runDiscovery(finder) != QDialog::Accepted)
        return;
    const DiscoveredDevice find = finder.chosenDevice;
    std::unique_ptr<DeviceProfile> profile(
        profileFromFind(find, m_prefs ? m_prefs->newDeviceGuid() : QString()));
    // Per-minute units suit a slow machine, but only the first device may choose them.
    const bool firstDevice = workingList.isEmpty();
    auto switchUnits = [&] {
        if (!firstDevice || !find.perMinuteSpeeds || !m_prefs)
            return;
        const int units = perMinuteUnits(m_prefs->units());
        m_prefs->setUnits(units);
        SetDisplayUnits(units);
    };
    if (mayBeCncMachine(find)) {
        const int answer = ShowQuestionChoice(
            tr("X-Carve, Shapeoko, other?", "do you have one of these two machines, or something else?"),
            tr("Is this an X-Carve or Shapeoko CNC machine, or something else?\nIf you are not sure, choose 'Other'"),
            QStringLiteral("X-Carve"), QStringLiteral("Shapeoko"),
            tr("Other", "this is not one of the presented choices"), 2, this);
        if (answer == 0 || answer == 1) {
            profile->DisplayName = answer == 0 ? QStringLiteral("X-Carve") : QStringLiteral("Shapeoko");
            auto *copy = new DeviceProfile(*profile);
            addCncMacros(*copy, find);
            switchUnits();
            addDevice(copy);
            ShowInfoMessage(tr("Helper Macros Created", "helper macros have been created - window title"),
                            tr("Two helper macros have been created for you in the Console window:\n'Use Laser' "
                               "will apply required settings to use your device as a laser.\n'Use CNC' will "
                               "reset the settings for CNC use."),
                            false, true, this);
            return;
        }
    }
    NewDeviceWizard wizard(m_prefs, this);
    wizard.loadProfile(new DeviceProfile(*profile));
    const bool galvo = find.deviceType == QLatin1String("JCZFiber") || find.deviceType == QLatin1String("MvkFiber");
    setStartPageIfPresent(wizard, galvo ? NewDeviceWizard::Page_ConfigImport : NewDeviceWizard::Page_Name);
    if (runWizard(wizard) != QDialog::Accepted)
        return;
    DeviceProfile *built = wizard.buildProfile();
    switchUnits();
    addDevice(built);
}

void DevicesDialog::on_pbBridge_clicked()
{
    BridgeDiscoveryWizard search(this);
    // Without a chosen bridge there is nothing to make a device of.
    if (runBridgeSearch(search) != QDialog::Accepted || search.resultAddress.isEmpty())
        return;
    DeviceProfile profile;
    profile.connectionKind = search.resultKind;
    profile.Width = search.resultWidth;
    profile.Height = search.resultHeight;
    profile.Name = search.resultType;
    profile.ProfilePath = search.resultType;
    profile.SplitProfilePath();
    profile.DisplayName = search.resultLabel;
    profile.Info = search.resultAddress;
    profile.GUID = m_prefs ? m_prefs->newDeviceGuid() : QString();
    profile.MirrorY = true;
    profile.HomeOnStartup = true;
    NewDeviceWizard wizard(m_prefs, this);
    wizard.applyTypeOrigin = false;
    wizard.loadProfile(new DeviceProfile(profile));
    setStartPageIfPresent(wizard, NewDeviceWizard::Page_Name);
    if (runWizard(wizard) != QDialog::Accepted)
        return;
    addDevice(wizard.buildProfile());
}

void DevicesDialog::on_pbImport_clicked()
{
    if (!m_prefs)
        return;
    const QStringList files = showFileDialog(this, tr("Load Device Profile"), {profileFilter},
                                             m_prefs->lastImportPath, FileDialog_Open);
    if (files.isEmpty())
        return;
    if (m_prefs->importDeviceFile(files.first()))
        loadDevices();
}

void DevicesDialog::on_pbExport_clicked()
{
    UserItem *row = selectedRow();
    if (!row || !m_prefs)
        return;
    const QStringList files = showFileDialog(this, tr("Save Device Profile"), {profileFilter},
                                             m_prefs->lastExportPath, FileDialog_Save, QString(),
                                             QStringLiteral("ztdev"));
    if (files.isEmpty())
        return;
    if (!m_prefs->exportDeviceProfile(row->profile, files.first()))
        ShowCriticalMessage(tr("Save Device Profile"), tr("The device profile could not be written."));
}

void DevicesDialog::on_pbImportPrefs_clicked()
{
    if (!importPreferences)
        return;
    importPreferences();
    loadDevices();
}

void DevicesDialog::on_lvDevices_customContextMenuRequested(const QPoint &pos)
{
    if (ui->lvDevices->selectedItems().size() != 1)
        return;
    const DeviceProfile *profile = selectedRow()->profile;
    QMenu menu(this);
    menu.addAction(actDuplicate);
    menu.addAction(actSetIcon);
    QString icon;
    if (profile->GetString("DeviceIcon", icon) && !icon.isEmpty())
        menu.addAction(actRemoveIcon);
    if (ui->lvDevices->count() > 1) {
        menu.addSeparator();
        menu.addAction(actOrderByName);
        menu.addAction(actOrderByType);
    }
    menu.exec(ui->lvDevices->viewport()->mapToGlobal(pos));
}

void DevicesDialog::on_duplicate()
{
    if (ui->lvDevices->selectedItems().size() != 1)
        return;
    Prefs *prefs = m_prefs;
    Prefs none;
    if (!prefs)
        prefs = &none;
    QJsonObject json;
    json.insert(QLatin1String("DeviceList"), Prefs::deviceListToJson({selectedRow()->profile}));
    QVector<DeviceProfile *> copies = prefs->deviceListFromJson(json.value(QLatin1String("DeviceList")));
    if (copies.size() != 1) {
        qDeleteAll(copies);
        return;
    }
    std::unique_ptr<DeviceProfile> copy(copies.first());
    copy->DisplayName += tr(" (Duplicate)", "adj: A is a *duplicate* of B");
    // Unique against the stored list and the dialog's own.
    for (;;) {
        copy->GUID = prefs->newDeviceGuid();
        if (std::none_of(workingList.cbegin(), workingList.cend(),
                         [&](const DeviceProfile *d) { return d->GUID == copy->GUID; }))
            break;
    }
    NewDeviceWizard wizard(m_prefs, this);
    wizard.applyTypeOrigin = false;
    wizard.skipConfigImport = true;
    wizard.loadProfile(new DeviceProfile(*copy));
    if (runWizard(wizard) != QDialog::Accepted)
        return;
    std::unique_ptr<DeviceProfile> result(wizard.buildProfile());
    *copy = *result;
    addDevice(copy.release());
}

void DevicesDialog::on_setIcon()
{
    UserItem *row = selectedRow();
    if (!row || ui->lvDevices->selectedItems().size() != 1)
        return;
    QString folder = m_prefs ? m_prefs->lastImportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    const QStringList files = showFileDialog(this, tr("Load Icon"), {tr("PNG Files (*.png)")}, folder, FileDialog_Open);
    if (files.isEmpty())
        return;
    QImage image;
    const QString title = tr("Load Icon");
    if (!image.load(files.first())) {
        ShowCriticalMessage(title, tr("Failure loading icon file!"));
        return;
    }
    if (image.width() < 128 || image.height() < 128) {
        ShowCriticalMessage(title, tr("Icon size must be at least %1x%1 pixels.").arg(128));
        return;
    }
    if (image.width() > 1024 || image.height() > 1024) {
        ShowCriticalMessage(title, tr("Icon size must be smaller than %1x%1 pixels.").arg(1024));
        return;
    }
    if (image.width() != image.height()) {
        const int side = qMax(image.width(), image.height());
        QImage square(side, side, QImage::Format_ARGB32);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
        painter.end();
        image = square;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    row->profile->SetString("DeviceIcon", QString::fromLatin1(png.toBase64()));
    if (m_prefs)
        m_prefs->lastImportPath = QFileInfo(files.first()).absolutePath();
    rebuildList();
}

void DevicesDialog::on_removeIcon()
{
    UserItem *row = selectedRow();
    if (!row || ui->lvDevices->selectedItems().size() != 1)
        return;
    row->profile->RemoveSetting("DeviceIcon");
    rebuildList();
}

void DevicesDialog::on_orderByName()
{
    std::stable_sort(workingList.begin(), workingList.end(),
                     [](const DeviceProfile *a, const DeviceProfile *b) { return a->DisplayName < b->DisplayName; });
    rebuildList();
}

void DevicesDialog::on_orderByType()
{
    std::stable_sort(workingList.begin(), workingList.end(),
                     [](const DeviceProfile *a, const DeviceProfile *b) { return a->Name < b->Name; });
    rebuildList();
}

void DevicesDialog::on_lvDevices_rowsMoved()
{
    // The rows' order is the new order; profiles without a row keep their place at the end.
    QVector<DeviceProfile *> ordered;
    for (int i = 0; i < ui->lvDevices->count(); ++i)
        ordered.append(static_cast<UserItem *>(ui->lvDevices->item(i))->profile);
    for (DeviceProfile *profile : qAsConst(workingList)) {
        if (!ordered.contains(profile))
            ordered.append(profile);
    }
    workingList = ordered;
}

void DevicesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        openUrl(QUrl(QString::fromLatin1(HelpPage)));
        return;
    }
    QDialog::keyPressEvent(event);
}
