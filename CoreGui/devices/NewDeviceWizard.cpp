/*
 * Gathers a device description page by page in record and turns it into a DeviceProfile at the
 * end. Each page change runs that page's init function, which fills the widgets from record; the
 * slots and validateCurrentPage write the choices back, and nextIdFrom picks the route from them.
 * An existing profile goes in through loadProfile, which must happen before the wizard is shown,
 * and buildProfile lays the edited record over the stored data. suppressSelection marks changes
 * made by code, so that the selection slots ignore them.
 */
#include "NewDeviceWizard.h"
#include "ui_NewDeviceWizard.h"

#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "DeviceSettingsDialog.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "FileDialogs.h"
#include "GalvoConfigImport.h"
#include "GCodeProfiles.h"
#include "PortPathCheck.h"
#include "Prefs.h"
#include "ProtocolDescriptor.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QShowEvent>

#include <memory>

namespace {

// These types go by way of the configuration import page and skip the origin page; see nextIdFrom.
bool isFiberType(const QString &type)
{
    return type == QLatin1String("JCZFiber") || type == QLatin1String("MvkFiber");
}

// The aspect ratio is ignored, so a picture that is not square is stretched to fill the 32 by 32
// space.
QPixmap icon32(const QPixmap &pixmap)
{
    return pixmap.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The flavour names, titles and defaults; built once.
const GCodeProfiles &flavours()
{
    static const GCodeProfiles profiles(nullptr);
    return profiles;
}

} // namespace

// Splits at the first slash: "A/B/C" gives family "A" and subType "B/C". Without a slash the whole
// path is the family and subType is left as it is.
void splitRecordPath(NewDeviceRecord &record)
{
    const int slash = record.profilePath.indexOf(QLatin1Char('/'));
    record.family.clear();
    if (slash < 0) {
        record.family = record.profilePath;
    } else {
        record.family = record.profilePath.left(slash);
        record.subType = record.profilePath.mid(slash + 1);
    }
}

void setStartPageIfPresent(QWizard &wizard, int id)
{
    if (wizard.page(id))
        wizard.setStartId(id);
}

// There are no connect calls for the on_ slots: the generated setupUi connects them by object
// name, so renaming a widget in the form silently cuts its slot off. Next stays off until a page's
// init function finds a valid choice.
NewDeviceWizard::NewDeviceWizard(Prefs *prefs, QWidget *parent)
    : QWizard(parent), ui(new Ui_NewDeviceWizard), m_prefs(prefs)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/zentrel-square-256.png")));
    setNextEnabled(false);
}

NewDeviceWizard::~NewDeviceWizard()
{
    delete ui;
}

void NewDeviceWizard::setNextEnabled(bool on)
{
    if (QAbstractButton *next = button(QWizard::NextButton))
        next->setEnabled(on);
}

QString NewDeviceWizard::selectedDeviceType() const
{
    // The type name is read from the item data because the visible text may differ, as with
    // "SnapMaker (Marlin)" for "SnapMaker".
    const QList<QListWidgetItem *> selected = ui->lwDevices->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

QPixmap NewDeviceWizard::devicePixmap() const
{
    // An unknown path and a type without an icon both give a null pixmap, which most callers test
    // before replacing a label's picture.
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(record.profilePath);
    if (!type || type->iconPath.isEmpty())
        return QPixmap();
    return QPixmap(type->iconPath);
}

void NewDeviceWizard::setIntSetting(const QString &key, int value)
{
    record.settings.insert(key, value);
}

void NewDeviceWizard::setBoolSetting(const QString &key, bool value)
{
    record.settings.insert(key, value);
}

// ---- pages ----

void NewDeviceWizard::initDevicePage()
{
    // Clearing the list may report an empty selection, and the slot would then wipe
    // record.profilePath.
    suppressSelection = true;
    ui->lwDevices->clear();
    ui->lwDevices->setDragDropMode(QAbstractItemView::NoDragDrop);
    suppressSelection = false;

    // Taken from the record so that the connection page can preselect the kind by title. Kind 10
    // is remembered as an empty title, which that page reads as no preference.
    if (const ConnectionKind *kind = connectionKindEntry(record.connectionKind))
        rememberedConnection = kind->id == 10 ? QString() : kind->title;

    QListWidgetItem *noMachine = nullptr;
    QListWidgetItem *custom = nullptr;
    QListWidgetItem *remembered = nullptr;
    suppressSelection = true;
    for (ProtocolDescriptor *type = ProtocolDescriptor::First(); type; type = type->Next()) {
        QString text = type->name;
        if (type->name == QLatin1String("SnapMaker"))
            text = tr("SnapMaker (Marlin)");
        else if (type->name == QLatin1String("Custom GCode"))
            text = type->name + tr(" (Experimental)");
        auto *item = new QListWidgetItem(text);
        // The untouched type name goes into the item data; the later lookups with
        // ProtocolDescriptor::Find depend on it, not on the translated text.
        item->setData(Qt::UserRole, type->name);
        if (!type->description.isEmpty())
            item->setToolTip(type->description);
        if (!type->iconPath.isEmpty())
            item->setIcon(QIcon(QPixmap(type->iconPath)));
        // These two are held back from the list so that the sorting below does not mix them in
        // with the others.
        if (type->name == QLatin1String("No Machine"))
            noMachine = item;
        else if (type->name == QLatin1String("Custom GCode"))
            custom = item;
        else
            ui->lwDevices->addItem(item);
        if (type->name == record.family)
            remembered = item;
    }
    ui->lwDevices->sortItems(Qt::AscendingOrder);
    // Both are inserted at row 0, custom first, so "No Machine" ends up at the top with "Custom
    // GCode" beneath it.
    if (custom)
        ui->lwDevices->insertItem(0, custom);
    if (noMachine)
        ui->lwDevices->insertItem(0, noMachine);
    suppressSelection = false;
    // Done after suppressSelection is lowered on purpose: the selection slot must run here to set
    // record.profilePath and the tip text.
    if (remembered) {
        remembered->setSelected(true);
        ui->lwDevices->scrollToItem(remembered, QAbstractItemView::PositionAtCenter);
    }
    setNextEnabled(ui->lwDevices->selectedItems().size() == 1);
}

void NewDeviceWizard::initSubTypePage()
{
    // The device catalogue holds no sub-types, so this page is never reached.
    suppressSelection = true;
    ui->lwSubDevices->clear();
    suppressSelection = false;
}

void NewDeviceWizard::initConnectionPage()
{
    const QString label = selectedDeviceType();
    // Without the guard, clearing the list could empty rememberedConnection, which is still needed
    // below.
    suppressSelection = true;
    ui->lw_Comms->clear();
    suppressSelection = false;

    const ProtocolDescriptor *type = ProtocolDescriptor::Find(record.profilePath);
    // The type's preset corner replaces the one in the record only while applyTypeOrigin is set;
    // otherwise the stored corner survives this page.
    if (type && type->originPreset && applyTypeOrigin) {
        record.mirrorX = type->defaultMirrorX;
        record.mirrorY = type->defaultMirrorY;
    }
    ui->lblDeviceName->setText(tr("%1 device").arg(label));
    ui->lblDeviceName_2->setText(tr("%1 device").arg(label));
    const QPixmap pixmap = devicePixmap();
    if (!pixmap.isNull()) {
        ui->lblIcon->setPixmap(icon32(pixmap));
        ui->lblIcon_2->setPixmap(icon32(pixmap));
        ui->lblIcon_3->setPixmap(icon32(pixmap));
    }
    if (!type)
        return;
    // A copy, because selecting an item in the loop runs the slot that overwrites
    // rememberedConnection. Reading the member directly would change the rule halfway through the
    // list.
    const QString wanted = rememberedConnection;
    for (int id : type->connectionKinds) {
        const ConnectionKind *kind = connectionKindEntry(id);
        if (!kind)
            continue;
        auto *item = new QListWidgetItem(kind->title);
        item->setData(Qt::UserRole, kind->id);
        if (!kind->icon.isEmpty())
            item->setIcon(QIcon(QPixmap(kind->icon)));
        ui->lw_Comms->addItem(item);
        // With no remembered title the first kind listed is chosen, otherwise the one whose title
        // matches. If none matches, nothing is selected and Next stays off until the user picks
        // one.
        if ((wanted.isEmpty() && ui->lw_Comms->count() == 1) || (!wanted.isEmpty() && kind->title == wanted)) {
            record.connectionKind = kind->id;
            ui->lw_Comms->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    setNextEnabled(ui->lw_Comms->selectedItems().size() == 1);
}

void NewDeviceWizard::initAddressPage()
{
    const QPixmap pixmap = devicePixmap();
    if (!pixmap.isNull()) {
        ui->lblIcon_2->setPixmap(icon32(pixmap));
        ui->lblDeviceName_2->setText(record.profilePath);
    }
    if (IsNetworkConnection(record.connectionKind)) {
        ui->tbAddress->setText(record.info);
        // Seven characters is the shortest dotted address, such as 1.1.1.1. The check is repeated
        // here because setText sends no change signal when the text is the same as before.
        setNextEnabled(ui->tbAddress->text().size() >= 7);
    }
}

void NewDeviceWizard::initNamePage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(record.profilePath);
    if (!type)
        return;
    // A new device is named after its type on each visit to this page, while a loaded profile
    // keeps its own name.
    if (!editingExisting)
        record.displayName = record.profilePath;
    ui->leDevName->setText(record.displayName);
    ui->pg_NumericArea->setEnabled(!type->fixedBedSize);
    if (type->models.isEmpty()) {
        ui->stackedWidget->setCurrentWidget(ui->pg_NumericArea);
        // A width or height of 0 means not set yet. The type's default fills just those, so a size
        // entered earlier is kept when the user comes back.
        if (type->defaultWidth != 0.0f && record.width == 0.0f)
            record.width = type->defaultWidth;
        if (type->defaultHeight != 0.0f && record.height == 0.0f)
            record.height = type->defaultHeight;
        ui->lblXUnit->setText(DistanceUnitLabel);
        ui->lblYUnit->setText(DistanceUnitLabel);
        SetupDistanceSpinBox(ui->sbSizeX, 0.0f, 15000.0f, 10.0f, 0);
        SetupDistanceSpinBox(ui->sbSizeY, 0.0f, 15000.0f, 10.0f, 0);
        // Whole display units.
        ui->sbSizeX->setDecimals(0);
        ui->sbSizeY->setDecimals(0);
        // A galvo's field is its square lens: the height follows the width.
        squareArea = type->isGalvo;
        // With a square area the height box is locked, and on_sbSizeX_valueChanged copies the
        // width into it.
        ui->sbSizeY->setEnabled(!squareArea);
        // A fixed bed shows the type's own size instead of the record's and cannot be edited;
        // validateCurrentPage then stores what the boxes show. Sizes are multiplied by
        // DistanceScale for display and divided by it on the way back.
        if (type->defaultWidth != 0.0f && type->defaultHeight != 0.0f && type->fixedBedSize) {
            ui->sbSizeX->setValue(double(type->defaultWidth * DistanceScale));
            ui->sbSizeY->setValue(double(type->defaultHeight * DistanceScale));
            ui->pg_NumericArea->setEnabled(false);
        } else {
            ui->sbSizeX->setValue(double(record.width * DistanceScale));
            ui->sbSizeY->setValue(double((squareArea ? record.width : record.height) * DistanceScale));
        }
    } else {
        // Types with models offer a list instead of number boxes. The boxes are not on the page
        // shown then but still carry the size: choosing a model writes to them, and
        // validateCurrentPage reads them.
        ui->stackedWidget->setCurrentWidget(ui->pg_SelectArea);
        ui->lwSizes->clear();
        for (const DeviceModel &model : type->models) {
            const int w = int(model.width);
            const int h = int(model.height);
            QString text;
            if (DisplayUnitsIndex <= 1)
                text = QString::asprintf("%s : %d x %d mm", qPrintable(model.name), w, h);
            else
                text = QString::asprintf("%s : %1.2f x %1.2f in", qPrintable(model.name),
                                         double(model.width * DistanceScale), double(model.height * DistanceScale));
            auto *item = new QListWidgetItem(text, ui->lwSizes);
            // Width and height share one int, the width in the upper 16 bits: 400 x 300 is stored
            // as 400 * 65536 + 300 = 26214700. on_lwSizes_itemSelectionChanged takes it apart,
            // reading the lower half as signed, so a height has to stay below 32768.
            item->setData(Qt::UserRole, (w << 16) | h);
        }
    }
    // The port field and its message belong to serial connections and are hidden for the others.
    const bool serial = isSerialConnection();
    ui->lblPortPath->setVisible(serial);
    ui->lePortPath->setVisible(serial);
    ui->lblPortProblem->setVisible(serial);
    ui->lePortPath->setText(storedPortPath());
    // Has to follow the setText above, since the check reads the text in the edit field.
    ui->lblPortProblem->setText(portPathProblemShown());
    setNextEnabled(isNamePageComplete());
}

QString NewDeviceWizard::storedPortPath() const
{
    // A missing CommPort and one that is not a string both read as an empty path.
    const QJsonValue port = record.settings.value(QLatin1String("CommPort"));
    return port.isString() ? port.toString() : QString();
}

// An empty result means there is nothing to object to, and both the Next button and
// validateCurrentPage go by that. An empty field is accepted: the port is optional.
QString NewDeviceWizard::portPathProblemShown() const
{
    const QString typed = ui->lePortPath->text().trimmed();
    // The port a profile already had was taken before; it may only be unplugged now.
    if (!isSerialConnection() || typed.isEmpty() || (editingExisting && typed == storedPortPath()))
        return QString();
    return portPathProblem(typed);
}

void NewDeviceWizard::initOriginPage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(record.profilePath);
    if (!type)
        return;
    // The type prescribes its corner, so the four buttons only show it.
    if (type->originPreset && !type->originChangeable) {
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->pbFL), static_cast<QAbstractButton *>(ui->pbFR),
                                   static_cast<QAbstractButton *>(ui->pbRL), static_cast<QAbstractButton *>(ui->pbRR)})
            b->setEnabled(false);
    }
    suppressSelection = true;
    // mirrorY chooses between rear and front, mirrorX between right and left: mirrorX set and
    // mirrorY clear checks pbFR. The slots of the four buttons use the same mapping through
    // setCorner.
    QPushButton *corner = record.mirrorY ? (record.mirrorX ? ui->pbRR : ui->pbRL) : (record.mirrorX ? ui->pbFR : ui->pbFL);
    corner->setChecked(true);
    suppressSelection = false;
    // For such a type the homing choice is not the user's: its default replaces the value in the
    // record and the box is hidden.
    if (!type->keepHomeDefault) {
        ui->cbAutoHome->setChecked(type->defaultHomeOnStartup);
        record.homeOnStartup = type->defaultHomeOnStartup;
        ui->cbAutoHome->hide();
    }
    suppressSelection = true;
    ui->cbAutoHome->setChecked(record.homeOnStartup);
    suppressSelection = false;
    setNextEnabled(true);
}

void NewDeviceWizard::initFlavorPage()
{
    // The page is for custom devices; for other types neither this nor storeFlavorOptions touches
    // the settings.
    if (record.typeName != QLatin1String("Custom GCode"))
        return;
    const GCodeProfiles &profiles = flavours();
    const ConnectionKind *kind = connectionKindEntry(record.connectionKind);
    const bool network = kind && networkKinds.contains(kind->id);

    const QJsonValue flavorValue = record.settings.value(QLatin1String("GCodeFlavor"));
    // Without a stored flavour the page starts from "grbl", whose defaults then stand in for the
    // missing settings.
    const QString flavorName = flavorValue.isString() ? flavorValue.toString() : QStringLiteral("grbl");
    const int index = profiles.FlavorIndex(flavorName);
    const GCodeProfileConfig defaults = profiles.ProfileConfig(index);

    // Filling the box and setting its index would otherwise call on_cmbFlavor_currentIndexChanged,
    // which calls this function again.
    ui->cmbFlavor->blockSignals(true);
    if (ui->cmbFlavor->count() == 0) {
        for (int i = 1; i <= 6; ++i)
            ui->cmbFlavor->addItem(profiles.FlavorTitle(i), i);
    }
    // Flavours count from 1 and combo rows from 0, so flavour 3 sits in row 2. The number itself
    // is kept as item data for storing.
    ui->cmbFlavor->setCurrentIndex(index - 1);
    ui->cmbFlavor->blockSignals(false);

    // A setting that is missing or of the wrong type yields the fallback, so switching the flavour
    // changes just the options that have no stored value.
    const auto flag = [this](const char *key, bool fallback) {
        const QJsonValue v = record.settings.value(QLatin1String(key));
        return v.isBool() ? v.toBool() : fallback;
    };
    const auto number = [this](const char *key, int fallback) {
        const QJsonValue v = record.settings.value(QLatin1String(key));
        return v.isDouble() ? int(v.toDouble()) : fallback;
    };
    if (ui->cmbDwellUnits->count() == 0) {
        ui->cmbDwellUnits->addItem(tr("seconds"));
        ui->cmbDwellUnits->addItem(tr("milliseconds"));
    }
    ui->cmbDwellUnits->setCurrentIndex(flag("DwellIsMilliseconds", defaults.dwellIsMilliseconds) ? 1 : 0);
    ui->sbSValueMax->setValue(number("S_Scale", defaults.sScale));
    // Variable power is on by default, except for the GrblM3 flavour.
    ui->cbVarLaserPower->setChecked(flag("VariableLaserPower", index != GCodeProfiles::GrblM3));
    ui->cbToolStateAuto->setChecked(flag("ToolStateIsAutomatic", true));
    ui->cbHardwareFlow->setChecked(flag("UseHardwareFlow", defaults.useHardwareFlow));
    ui->cbEnableDTR->setChecked(flag("EnableDTR", defaults.enableDTR));
    // DTR and baud rate apply to a serial line, so a network connection disables them and enables
    // the port number instead.
    ui->cbEnableDTR->setEnabled(!network);
    ui->cbTextBased->setChecked(flag("IsTextBased", defaults.isTextBased));
    const int baud = number("BaudRate", defaults.baudRate);
    // The rate is compared as a number parsed from the item text. If no entry matches the stored
    // rate, the box keeps its current row.
    for (int i = 0; i < ui->cbBaudRate->count(); ++i) {
        if (parseDigits(ui->cbBaudRate->itemText(i)) == baud)
            ui->cbBaudRate->setCurrentIndex(i);
    }
    ui->cbBaudRate->setEnabled(!network);
    // The box has two modes in use here, so a stored value other than 0 selects the second.
    ui->cbTransferMode->setCurrentIndex(number("TransferMode", defaults.transferMode) != 0 ? 1 : 0);
    ui->sbTargetBuffer->setValue(number("TargetBufferSize", defaults.targetBufferSize));
    ui->sbNetworkPort->setValue(number("NetworkPort", 23));
    ui->sbNetworkPort->setEnabled(network);
    ui->grpComms->setChecked(flag("AllowComms", defaults.allowComms));
}

// Writes all options, including those still at the flavour's default, so afterwards they count as
// chosen and no longer follow a change of flavour. The keys must match those read in
// initFlavorPage and those removed by the reset button.
void NewDeviceWizard::storeFlavorOptions()
{
    if (record.typeName != QLatin1String("Custom GCode"))
        return;
    QJsonObject &s = record.settings;
    s.insert(QStringLiteral("GCodeFlavor"), flavours().FlavorName(ui->cmbFlavor->currentData().toInt()));
    s.insert(QStringLiteral("DwellIsMilliseconds"), ui->cmbDwellUnits->currentIndex() == 1);
    s.insert(QStringLiteral("S_Scale"), ui->sbSValueMax->value());
    s.insert(QStringLiteral("VariableLaserPower"), ui->cbVarLaserPower->isChecked());
    s.insert(QStringLiteral("ToolStateIsAutomatic"), ui->cbToolStateAuto->isChecked());
    s.insert(QStringLiteral("UseHardwareFlow"), ui->cbHardwareFlow->isChecked());
    s.insert(QStringLiteral("EnableDTR"), ui->cbEnableDTR->isChecked());
    s.insert(QStringLiteral("IsTextBased"), ui->cbTextBased->isChecked());
    s.insert(QStringLiteral("BaudRate"), parseDigits(ui->cbBaudRate->currentText()));
    s.insert(QStringLiteral("TransferMode"), ui->cbTransferMode->currentIndex());
    s.insert(QStringLiteral("TargetBufferSize"), ui->sbTargetBuffer->value());
    s.insert(QStringLiteral("NetworkPort"), ui->sbNetworkPort->value());
    s.insert(QStringLiteral("AllowComms"), ui->grpComms->isChecked());
}

void NewDeviceWizard::initSummaryPage()
{
    ui->lblIcon_3->setPixmap(icon32(devicePixmap()));
    ui->lblDeviceName_3->setText(record.profilePath);
    if (const ConnectionKind *kind = connectionKindEntry(record.connectionKind)) {
        ui->lblConnName_3->setText(kind->title);
        if (!kind->icon.isEmpty())
            ui->lblConnIcon_3->setPixmap(icon32(QPixmap(kind->icon)));
    } else {
        ui->lblConnName_3->setText(QString());
        ui->lblConnIcon_3->setText(QString());
    }
    ui->lblGivenName->setText(record.displayName);
    // Sizes are shown in display units without decimals, so 15.75 appears as 16; the record keeps
    // its value.
    const QString size = QString::asprintf("%1.0f%s x %1.0f%s", double(record.width * DistanceScale),
                                           qPrintable(DistanceUnitLabel), double(record.height * DistanceScale),
                                           qPrintable(DistanceUnitLabel));
    // The corner is put together from the two mirror flags: both set reads "rear right", both
    // clear "front left".
    ui->lblSummary->setText(tr("%1, origin at %2 %3")
                                .arg(size, record.mirrorY ? tr("rear") : tr("front"),
                                     record.mirrorX ? tr("right") : tr("left")));
    const QString port = storedPortPath();
    const bool showsPort = isSerialConnection() && !port.isEmpty();
    // One label serves two purposes: the port when a serial device has one, otherwise the address.
    // With neither, it is hidden below.
    ui->lblSummary2->setText(showsPort ? tr("Port: %1").arg(port) : record.info);
    // Only network devices carry an address; a serial device shows its port, if it was given.
    ui->lblSumInfoCaption->setVisible(!showsPort && !record.info.isEmpty());
    ui->lblSummary2->setVisible(showsPort || !record.info.isEmpty());
}

// Commits a type to the record: typeName and profilePath become the name, and the family follows
// from it. A type with a single connection kind gets that kind at once, because nextIdFrom skips
// the connection page for it. The result is true even for a name that is not found.
bool NewDeviceWizard::selectDeviceType(const QString &name)
{
    if (const ProtocolDescriptor *type = ProtocolDescriptor::Find(name)) {
        if (type->connectionKinds.size() == 1)
            record.connectionKind = type->connectionKinds.first();
    }
    record.typeName = name;
    record.profilePath = name;
    splitRecordPath(record);
    return true;
}

bool NewDeviceWizard::isNamePageComplete() const
{
    if (ui->leDevName->text().isEmpty() || !portPathProblemShown().isEmpty())
        return false;
    // The size counts as given when both boxes are above 0 or a model is selected. Both ways are
    // tested because the type decides which of the two the user sees.
    return (ui->sbSizeX->value() > 0.0 && ui->sbSizeY->value() > 0.0) || !ui->lwSizes->selectedItems().isEmpty();
}

// Starts from the stored profile, if there is one, and lays the record over it, so data the wizard
// has no page for is carried along. The caller owns the returned profile.
DeviceProfile *NewDeviceWizard::buildProfile() const
{
    const NewDeviceRecord r = record;
    auto profile = std::make_unique<DeviceProfile>();
    // Has to come first: read later, the stored data would overwrite the choices made in the
    // wizard.
    if (!r.storedProfile.isEmpty())
        profile->readJson(r.storedProfile);
    profile->ProfilePath = r.profilePath;
    profile->SplitProfilePath();
    profile->Name = r.typeName;
    profile->GUID = r.guid;
    // An empty name or address in the record does not erase the one from the stored profile.
    if (!r.displayName.isEmpty())
        profile->DisplayName = r.displayName;
    profile->connectionKind = r.connectionKind;
    if (!r.info.isEmpty())
        profile->Info = r.info;
    profile->Width = r.width;
    profile->Height = r.height;
    profile->MirrorX = r.mirrorX;
    profile->MirrorY = r.mirrorY;
    profile->HomeOnStartup = r.homeOnStartup;
    // This adds and replaces but does not delete: a key dropped from the record stays if the
    // stored profile has it. That is why the port needs its own removal below.
    for (auto it = r.settings.constBegin(); it != r.settings.constEnd(); ++it)
        profile->Settings.insert(it.key(), it.value());
    // The name page shows a serial device's port: a port cleared there is gone.
    if (r.connectionKind == 0 && !r.settings.contains(QLatin1String("CommPort")))
        profile->RemoveSetting("CommPort");
    return profile.release();
}

// Takes ownership of the profile and deletes it on return, so the caller must not use the pointer
// afterwards. What is needed later is copied into the record; a null pointer changes nothing.
void NewDeviceWizard::loadProfile(DeviceProfile *profile)
{
    std::unique_ptr<DeviceProfile> owned(profile);
    if (!profile)
        return;
    editingExisting = true;
    // The complete profile is kept as JSON for buildProfile to start from.
    record.storedProfile = profile->toJson();
    // The path is set twice on purpose: the full one is needed to split off family and sub-type,
    // then the type name replaces it because the pages look up the descriptor by
    // record.profilePath.
    record.profilePath = profile->ProfilePath;
    splitRecordPath(record);
    record.typeName = profile->Name;
    record.profilePath = profile->Name;
    record.guid = profile->GUID;
    record.displayName = profile->DisplayName;
    record.connectionKind = profile->connectionKind;
    record.info = profile->Info;
    record.width = profile->Width;
    record.height = profile->Height;
    record.mirrorX = profile->MirrorX;
    record.mirrorY = profile->MirrorY;
    record.homeOnStartup = profile->HomeOnStartup;
    for (auto it = profile->Settings.constBegin(); it != profile->Settings.constEnd(); ++it)
        record.settings.insert(it.key(), it.value());
}

// ---- the next-page rule and validation ----

int NewDeviceWizard::nextId() const
{
    return nextIdFrom(currentId());
}

// The usual route is device, connection, name, origin, summary. A network device gets the address
// page before the name, "Custom GCode" gets the flavour page after the origin, and a fiber type
// passes the import page unless skipConfigImport is set and goes from the name straight to the
// summary. It only reads state, as QWizard may ask for the next id at other times than on a press
// of Next.
int NewDeviceWizard::nextIdFrom(int page) const
{
    const bool fiber = isFiberType(record.typeName);
    switch (page) {
    case Page_Device:
    case Page_SubDevice: {
        // With nothing selected there is no route yet. An id other than -1 is still needed, since
        // -1 would make this the final page and show Finish instead of Next.
        if (ui->lwDevices->selectedItems().isEmpty())
            return page + 1;
        const ProtocolDescriptor *type = ProtocolDescriptor::Find(selectedDeviceType());
        // With one connection kind there is nothing to choose, so the connection page is left out.
        // On Next the record is up to date here, because validateCurrentPage has already run
        // selectDeviceType.
        if (type && type->connectionKinds.size() == 1) {
            if (IsNetworkConnection(record.connectionKind))
                return Page_Address;
            if (isFiberType(record.typeName) && !skipConfigImport)
                return Page_ConfigImport;
            return Page_Name;
        }
        return Page_Comm;
    }
    case Page_Comm:
        // The import comes before the address question here, so a fiber type with the import
        // enabled goes to the import page whatever its connection.
        if (fiber && !skipConfigImport)
            return Page_ConfigImport;
        return IsNetworkConnection(record.connectionKind) ? Page_Address : Page_Name;
    case Page_Address:
        if (fiber)
            return skipConfigImport ? Page_Name : Page_ConfigImport;
        return Page_Name;
    case Page_ConfigImport:
        return Page_Name;
    case Page_Name:
        return fiber ? Page_Summary : Page_Origin;
    case Page_Origin:
        return selectedDeviceType() == QLatin1String("Custom GCode") ? Page_Flavor : Page_Summary;
    case Page_Flavor:
        return Page_Summary;
    default:
        // QWizard takes -1 as the end, which makes the summary the final page.
        return -1;
    }
}

// Runs on Next and Finish, and false keeps the user on the page. Choices that the slots have not
// yet written to the record are stored here, before nextIdFrom is asked for the route.
bool NewDeviceWizard::validateCurrentPage()
{
    switch (currentId()) {
    case Page_Device:
        if (ui->lwDevices->selectedItems().size() != 1)
            return false;
        selectDeviceType(selectedDeviceType());
        break;
    case Page_SubDevice:
        if (!ui->lwSubDevices->selectedItems().isEmpty())
            selectDeviceType(ui->lwSubDevices->selectedItems().first()->data(Qt::UserRole).toString());
        break;
    case Page_Name:
        // The boxes hold display units; dividing by DistanceScale undoes the multiplication made
        // in initNamePage.
        record.width = float(ui->sbSizeX->value()) / DistanceScale;
        record.height = float(ui->sbSizeY->value()) / DistanceScale;
        record.displayName = ui->leDevName->text();
        if (isSerialConnection()) {
            if (!portPathProblemShown().isEmpty())
                return false;
            const QString port = ui->lePortPath->text().trimmed();
            // An empty field removes the key instead of storing an empty string, since
            // buildProfile takes the missing key as the sign that the port was cleared.
            if (port.isEmpty())
                record.settings.remove(QLatin1String("CommPort"));
            else
                record.settings.insert(QLatin1String("CommPort"), port);
        }
        break;
    case Page_Flavor:
        storeFlavorOptions();
        break;
    default:
        break;
    }
    return true;
}

void NewDeviceWizard::showEvent(QShowEvent *event)
{
    QWizard::showEvent(event);
    resize(sizeHint().expandedTo(QSize(640, 480)));
    // Remembered for on_NewDeviceWizard_accepted, which compares it with the final path to see
    // whether the type was changed.
    pathAtShow = record.profilePath;
    if (currentId() == Page_Device) {
        const QList<QListWidgetItem *> selected = ui->lwDevices->selectedItems();
        if (!selected.isEmpty()) {
            selected.first()->setSelected(true);
            ui->lwDevices->scrollToItem(selected.first(), QAbstractItemView::PositionAtCenter);
        }
        setNextEnabled(!selected.isEmpty());
    }
}

// ---- slots ----

void NewDeviceWizard::on_NewDeviceWizard_currentIdChanged(int id)
{
    // This runs when a page is reached by Back as well as by Next, so the init functions refill
    // their widgets from the record and must bear being called repeatedly.
    switch (id) {
    case Page_Device: initDevicePage(); break;
    case Page_SubDevice: initSubTypePage(); break;
    case Page_Comm: initConnectionPage(); break;
    case Page_Address: initAddressPage(); break;
    case Page_ConfigImport: initImportPage(); break;
    case Page_Name: initNamePage(); break;
    case Page_Origin: initOriginPage(); break;
    case Page_Flavor: initFlavorPage(); break;
    case Page_Summary: initSummaryPage(); break;
    default: break;
    }
}

void NewDeviceWizard::on_lwDevices_itemSelectionChanged()
{
    if (suppressSelection)
        return;
    const QList<QListWidgetItem *> selected = ui->lwDevices->selectedItems();
    if (selected.size() == 1) {
        // The selection sets just the path; the type name, family and connection follow in
        // selectDeviceType when the page is left.
        record.profilePath = selected.first()->data(Qt::UserRole).toString();
        ui->lblTip->setText(selected.first()->toolTip());
    } else {
        record.profilePath.clear();
        ui->lblTip->clear();
    }
    setNextEnabled(selected.size() == 1);
}

void NewDeviceWizard::on_lwSubDevices_itemSelectionChanged()
{
    if (suppressSelection)
        return;
    const QList<QListWidgetItem *> selected = ui->lwSubDevices->selectedItems();
    if (selected.size() == 1)
        record.profilePath = selected.first()->data(Qt::UserRole).toString();
    else
        record.profilePath.clear();
    setNextEnabled(selected.size() == 1);
}

void NewDeviceWizard::on_lw_Comms_itemSelectionChanged()
{
    if (suppressSelection)
        return;
    const QList<QListWidgetItem *> selected = ui->lw_Comms->selectedItems();
    if (selected.size() == 1) {
        record.connectionKind = selected.first()->data(Qt::UserRole).toInt();
        // Remembered by title, so coming back to the page, or choosing another type that offers
        // the same kind, preselects it again.
        if (const ConnectionKind *kind = connectionKindEntry(record.connectionKind))
            rememberedConnection = kind->title;
    } else {
        rememberedConnection.clear();
    }
    setNextEnabled(selected.size() == 1);
}

void NewDeviceWizard::on_lwDevices_doubleClicked()
{
    // A click on a disabled button does nothing, so a double-click cannot get past a page whose
    // Next is off.
    if (QAbstractButton *next = button(QWizard::NextButton))
        next->click();
}

void NewDeviceWizard::on_lwSubDevices_doubleClicked()
{
    on_lwDevices_doubleClicked();
}

void NewDeviceWizard::on_lw_Comms_doubleClicked()
{
    on_lwDevices_doubleClicked();
}

void NewDeviceWizard::on_tbAddress_textChanged(const QString &text)
{
    // Only the length is tested, with the same limit as in initAddressPage; whether the text forms
    // an address is not checked here.
    setNextEnabled(text.size() > 6);
    // Leading zeros would read as octal in some network stacks: 192.168.001.010 is 192.168.1.10.
    QStringList parts = text.split(QLatin1Char('.'));
    QString joined;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // The last character is always kept, so "000" becomes "0" and not an empty part.
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
        joined += part;
        if (i < 3 && i < parts.size() - 1)
            joined += QLatin1Char('.');
    }
    // The cleaned form goes into the record while the field keeps what was typed, which avoids
    // moving the cursor under the user's hands.
    record.info = joined;
}

void NewDeviceWizard::on_leDevName_textChanged()
{
    setNextEnabled(isNamePageComplete());
}

void NewDeviceWizard::on_lePortPath_textChanged(const QString &)
{
    ui->lblPortProblem->setText(portPathProblemShown());
    setNextEnabled(isNamePageComplete());
}

void NewDeviceWizard::on_sbSizeX_valueChanged(double value)
{
    // Setting the height runs its own slot as well, so both boxes agree by the time the page is
    // judged complete.
    if (squareArea)
        ui->sbSizeY->setValue(value);
    setNextEnabled(isNamePageComplete());
}

void NewDeviceWizard::on_sbSizeY_valueChanged(double)
{
    setNextEnabled(isNamePageComplete());
}

// right and rear map to mirrorX and mirrorY, the same pairing that initOriginPage uses to check a
// button.
void NewDeviceWizard::setCorner(bool right, bool rear)
{
    if (suppressSelection)
        return;
    record.mirrorX = right;
    record.mirrorY = rear;
}

void NewDeviceWizard::on_pbFL_clicked() { setCorner(false, false); }
void NewDeviceWizard::on_pbFR_clicked() { setCorner(true, false); }
void NewDeviceWizard::on_pbRL_clicked() { setCorner(false, true); }
void NewDeviceWizard::on_pbRR_clicked() { setCorner(true, true); }

void NewDeviceWizard::on_cbAutoHome_clicked(bool checked)
{
    if (!suppressSelection)
        record.homeOnStartup = checked;
}

void NewDeviceWizard::on_lwSizes_itemSelectionChanged()
{
    const QList<QListWidgetItem *> selected = ui->lwSizes->selectedItems();
    if (!selected.isEmpty()) {
        // Unpacks what initNamePage packed: 26214700 >> 16 is 400 and the lower 16 bits are 300.
        // Both are scaled to display units because the boxes hold those.
        const int data = selected.first()->data(Qt::UserRole).toInt();
        ui->sbSizeX->setValue(double(float(data >> 16) * DistanceScale));
        ui->sbSizeY->setValue(double(float(qint16(data & 0xffff)) * DistanceScale));
    }
    setNextEnabled(isNamePageComplete());
}

void NewDeviceWizard::on_NewDeviceWizard_accepted()
{
    // With the type unchanged the device keeps its guid; a different type makes it a new device,
    // which needs a new one.
    if (record.profilePath == pathAtShow)
        return;
    if (m_prefs) {
        record.guid = m_prefs->newDeviceGuid();
    } else {
        // Without preferences a temporary default object supplies the id.
        const Prefs none;
        record.guid = none.newDeviceGuid();
    }
}

void NewDeviceWizard::on_cmbFlavor_currentIndexChanged(int)
{
    // Stored before the page is filled again, because initFlavorPage reads the flavour from the
    // settings and takes its defaults for the options not stored.
    record.settings.insert(QStringLiteral("GCodeFlavor"), flavours().FlavorName(ui->cmbFlavor->currentData().toInt()));
    initFlavorPage();
}

void NewDeviceWizard::on_pbResetFlavorValues_clicked()
{
    // Once the keys are gone, initFlavorPage falls back to the defaults. The flavour itself is not
    // lost: the call below puts the one still selected in the box back into the settings.
    for (const char *key : {"GCodeFlavor", "DwellIsMilliseconds", "S_Scale", "VariableLaserPower", "ToolStateIsAutomatic",
                            "UseHardwareFlow", "EnableDTR", "IsTextBased", "BaudRate", "TransferMode",
                            "TargetBufferSize", "NetworkPort", "AllowComms"})
        record.settings.remove(QLatin1String(key));
    on_cmbFlavor_currentIndexChanged(ui->cmbFlavor->currentIndex());
}

// ---- galvo configuration import ----

namespace {

// The wording that differs between the two import sources. button, caption and filter are marked
// for translation and pass through tr when used; the other fields are inserted into the
// instructions as they are.
struct ImportTexts
{
    const char *button;
    const char *caption;
    const char *filter;
    const char *vendor;
    const char *folder;
    const char *file;
    const char *typical;
};

// Returns null for a type without an import, which both callers handle. The context in the
// translation marks must stay the class name, or tr will not find the texts.
const ImportTexts *importTexts(const QString &type)
{
    static const ImportTexts ezcad{QT_TRANSLATE_NOOP("NewDeviceWizard", "Import EZCad Config"),
                                   QT_TRANSLATE_NOOP("NewDeviceWizard", "Import EZCad Device Config"),
                                   QT_TRANSLATE_NOOP("NewDeviceWizard", "EZCad markcfg (markcfg*)"),
                                   "EZCad", "plug", "markcfg", "markcfg7"};
    static const ImportTexts tolvex{QT_TRANSLATE_NOOP("NewDeviceWizard", "Import Tolvex Config"),
                                    QT_TRANSLATE_NOOP("NewDeviceWizard", "Import Tolvex Device Config"),
                                    QT_TRANSLATE_NOOP("NewDeviceWizard", "Tolvex config (*.cfg)"),
                                    "Tolvex", "config", "cfg", "MvkCAD.cfg or LmcPar.cfg"};
    if (type == QLatin1String("JCZFiber"))
        return &ezcad;
    if (type == QLatin1String("MvkFiber"))
        return &tolvex;
    return nullptr;
}

} // namespace

void NewDeviceWizard::initImportPage()
{
    const ImportTexts *t = importTexts(record.typeName);
    // Without texts the page is left blank and can simply be passed.
    if (!t) {
        ui->textEZCadSummary->setHtml(QString());
        ui->pbImportConfig->setText(QString());
        setNextEnabled(true);
        return;
    }
    const QString vendor = QLatin1String(t->vendor);
    // For JCZFiber the folder is a fixed step, for the other type it is worded as something that
    // may be absent.
    const QString folderStep = record.typeName == QLatin1String("JCZFiber")
                                   ? tr("Open &quot;%1&quot; directory ").arg(QLatin1String(t->folder))
                                   : tr("Open &quot;%1&quot; directory if there is one").arg(QLatin1String(t->folder));
    const QString html =
        QStringLiteral("<html><body style=\"font-family:'Segoe UI'; font-size:9pt;\">"
                       "<p style=\"margin:12px;\">%1</p><ul style=\"margin:12px;\">"
                       "<li>%2</li><li>%3</li><li>%4</li><li>%5</li><li>%6</li></ul></body></html>")
            .arg(tr("To configure settings manually, skip the import and click next.<br />To Import existing %1 "
                    "configuration follow these steps: ")
                     .arg(vendor),
                 tr("Click the &quot;Import&quot; button below "), tr("Navigate to %1 application directory  ").arg(vendor),
                 folderStep, tr("Select the correct %1 file ").arg(QLatin1String(t->file)),
                 tr("It is typically %1 ").arg(QLatin1String(t->typical)));
    ui->textEZCadSummary->setHtml(html);
    // Without an importer for the type the button says so instead of pretending to import.
    const bool available = GalvoConfigImport::create(record.typeName) != nullptr;
    ui->pbImportConfig->setEnabled(available);
    ui->pbImportConfig->setText(available ? tr(t->button) : tr("Configuration import is not available"));
    // The import is optional, so Next is available from the start.
    setNextEnabled(true);
}

void NewDeviceWizard::on_pbImportConfig_clicked()
{
    const ImportTexts *t = importTexts(record.typeName);
    const QString caption = t ? tr(t->caption) : QString();
    const QStringList filters = t ? QStringList{tr(t->filter)} : QStringList();
    int filterIndex = 0;
    const QStringList chosen = RunFileDialog(this, caption, filters, filterIndex,
                                             m_prefs ? m_prefs->lastImportPath : QString(), FileDialog_Open);
    // A cancelled dialog leaves the page and the record as they were.
    if (chosen.isEmpty())
        return;
    setNextEnabled(true);
    if (!t)
        return;
    std::unique_ptr<GalvoConfigImport> importer = GalvoConfigImport::create(record.typeName);
    if (!importer)
        return;
    // The order counts: the file is loaded and checked, then the correction file is resolved, and
    // the summary and error text are read after that.
    importer->load(chosen.first());
    if (!importer->isValid())
        return;
    importer->resolveCorrectionFile();
    ui->textEZCadSummary->setHtml(importer->summaryHtml());
    // On an error the summary stays visible but Next is switched off until another file is chosen.
    // The record has not been touched yet, so earlier settings survive a failed import.
    if (!importer->errorText().isEmpty()) {
        setNextEnabled(false);
        return;
    }
    // Each import starts again from empty settings.
    record.settings = QJsonObject();
    importer->applyToDevice(record);
}
