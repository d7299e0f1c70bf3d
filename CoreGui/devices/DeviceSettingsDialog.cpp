/*
 * Fills the device settings form from a profile and a protocol, and writes it back to both on OK.
 * A program-made show runs loadForm, where a table of rows covers the plain settings first and the
 * load helpers then handle what needs more than a table, partly overriding the rows; storeForm
 * mirrors this with the same table. The map filled ties a number box to the exact value it was
 * filled from, so rounding for display does not alter an untouched setting. Scanning offsets are
 * edited in a list of the dialog's own, kept in speed order, which reaches the profile on OK. The
 * checklist and the portrait origin are the exceptions: their slots write to the profile at once.
 */
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "BridgeDiscoveryWizard.h"
#include "DeviceSettingRow.h"
#include "ChecklistEditDialog.h"
#include "DisplayUnitsSpinBox.h"
#include "FileDialogs.h"
#include "GenericGCodeConfig.h"
#include "MachineDynamics.h"
#include "MessageBoxes.h"
#include "PortraitToLandscapeChooser.h"
#include "Prefs.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "ReverseIntervalItemEntry.h"
#include "ScanOffsetFile.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QShowEvent>
#include <QSpinBox>
#include <QUrl>

#include <utility>

namespace {
const char HelpPage[] = "https://zentrel.org/docs/UI/DeviceSettings.html";

// The getter writes into the by-value parameter, so the caller's default is what comes back when
// the profile has nothing under the key. The float and int versions below work the same way.
bool settingBool(const DeviceProfile *p, const char *key, bool fallback)
{
    p->GetBool(key, fallback);
    return fallback;
}

float settingFloat(const DeviceProfile *p, const char *key, float fallback)
{
    p->GetFloat(key, fallback);
    return fallback;
}

int settingInt(const DeviceProfile *p, const char *key, int fallback)
{
    p->GetInt(key, fallback);
    return fallback;
}

// A controller that takes uploaded jobs keeps them in its memory.
bool storesJobFiles(Protocol *p)
{
    return p->HasFileStorage() || p->CanSendFile();
}

void showIf(QWidget *w, bool on)
{
    w->setVisible(on);
}

QString scanOffsetFilter()
{
    return DeviceSettingsDialog::tr("Scanning Offsets (*.ztso)");
}

QString lastExportPath(const Prefs *prefs)
{
    return prefs ? prefs->lastExportPath : QString();
}
} // namespace

// Reads a number out of text that may carry group separators or units: "115,200" gives 115200. A
// sign is dropped like any other character, so "-5" gives 5. Text without digits, or with more
// than an int can hold, gives 0. It serves both to find the baud rate in the list and to store the
// chosen one, so the two agree on how an entry is read.
int parseDigits(const QString &text)
{
    QString digits = text;
    // Runs from the end so that removing a character does not shift the ones still to be looked
    // at.
    for (int i = digits.size() - 1; i >= 0; --i) {
        // QChar::isDigit also accepts the decimal digits of other scripts; the comparison with '9'
        // drops those and keeps 0 to 9.
        if (!digits.at(i).isDigit() || digits.at(i).unicode() > '9')
            digits.remove(i, 1);
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

// Builds the form and sets what does not depend on a device. Values come later, in loadForm,
// because profile and protocol are needed for them.
DeviceSettingsDialog::DeviceSettingsDialog(QWidget *parent) : QDialog(parent), ui(new Ui_DeviceSettingsDialog)
{
    ui->setupUi(this);
    ui->twScanOffset->setHeaderLabels({tr("Speed", "laser movement speed"),
                                       tr("Line Shift", "amount to shift each line relative to previous"),
                                       tr("Initial Offset", "amount to offset the entire scan")});
    ui->twScanOffset->header()->setMinimumSectionSize(30);
    for (int c = 0; c < 3; ++c)
        ui->twScanOffset->setColumnWidth(c, 100);
    genericConfig = ui->genericGenericConfig;
    // The search runs through a replaceable function, so the modal wizard can be swapped for
    // something that answers without a user.
    runBridgeSearch = [](BridgeDiscoveryWizard &wizard) { return wizard.exec(); };
}

DeviceSettingsDialog::~DeviceSettingsDialog()
{
    // Back into the tab widget, so each removed page is destroyed once, with it.
    for (QWidget *page : qAsConst(hiddenPages))
        ui->twTabs->addTab(page, QString());
    hiddenPages.clear();
    // This frees the struct of pointers. The widgets themselves belong to the dialog and go with
    // it, so the pages have to be back in the tab widget before this line.
    delete ui;
}

// Takes a page out of the tabs and remembers it for the destructor, since QTabWidget::removeTab
// does not delete the page. A page that is already out has index -1 and is left alone, so
// loadPages may ask for the same removal at each show.
void DeviceSettingsDialog::removeTabPage(QWidget *page)
{
    const int index = ui->twTabs->indexOf(page);
    if (index < 0)
        return;
    if (!hiddenPages.contains(page))
        hiddenPages.append(page);
    ui->twTabs->removeTab(index);
}

// Puts an entry at its place in speed order and keeps one entry per speed. With 100 and 300 in the
// list, 200 stops at index 1 and goes between them, while a new 300 also stops at index 1 and
// replaces the old one. Speeds are compared exactly as floats, in stored units and not as
// displayed.
void DeviceSettingsDialog::insertScanOffset(const ScanOffset &entry)
{
    int i = 0;
    while (i < scanOffsets.size() && entry.Speed > scanOffsets.at(i).Speed)
        ++i;
    if (i < scanOffsets.size() && scanOffsets.at(i).Speed == entry.Speed)
        scanOffsets[i] = entry;
    else
        scanOffsets.insert(i, entry);
}

void DeviceSettingsDialog::setScanOffsets(const QVector<ScanOffset> &list)
{
    // The planner interpolates between neighbours, so the list must be in speed order.
    scanOffsets.clear();
    // Inserting one by one sorts a list in whatever order it comes and lets the later of two
    // entries with the same speed win.
    for (const ScanOffset &entry : list)
        insertScanOffset(entry);
}

// Rebuilds the table from scanOffsets and has to follow a change of that list, as the rows are not
// updated in any other way. QTreeWidget::clear removes the rows but keeps the header labels set in
// the constructor.
void DeviceSettingsDialog::refreshScanOffsetTable()
{
    ui->twScanOffset->clear();
    // Inch values are about 25 times smaller than millimetre values, so they get two more
    // decimals.
    const int decimals = DisplayUnitsIndex <= 1 ? 3 : 5;
    for (const ScanOffset &entry : qAsConst(scanOffsets)) {
        auto *item = new QTreeWidgetItem(ui->twScanOffset);
        item->setText(0, QString::number(double(entry.Speed * SpeedScale), 'f', 1));
        item->setText(1, QString::number(double(entry.LineShift * DistanceScale), 'f', decimals));
        item->setText(2, QString::number(double(entry.StartAdjust * DistanceScale), 'f', decimals));
        // The displayed speed is scaled and rounded to one decimal, so it cannot identify an
        // entry. The row carries the stored speed, and the edit and delete slots look the entry up
        // by it with an exact comparison.
        item->setData(0, Qt::UserRole, entry.Speed);
    }
}

// Tells whether an edited entry may be taken, asking the user when the line shift is large for its
// speed. In stored units a shift of 0.5 at speed 100 gives 0.005, above the limit of 0.004, and is
// questioned; 0.3 gives 0.003 and passes. The question comes up only while inches are displayed.
// m_largeOffsetWarning is read through a pointer, which must be set before an entry is edited.
bool DeviceSettingsDialog::confirmLargeOffset(const ScanOffset &entry)
{
    // Offsets that come with a machine are in mm; typed while the units are inches they are
    // 25 times too large.
    if (!*m_largeOffsetWarning || !(entry.LineShift / entry.Speed > 0.004f) || DisplayUnitsIndex <= 1)
        return true;
    const int answer = ShowWarningChoice(
        tr("Large offset entered"),
        tr("You have entered a large offset, and your units are set to inches.\nIf you are entering offsets "
           "provided with a machine, they are\nlikely in mm, and should be entered with Zentrel set to mm.\n\n"
           "Do you wish to continue?"),
        tr("Yes, continue"), tr("No, cancel"), tr("Don't show this again."), 1, this);
    // The third button counts as a yes and also clears the flag behind the pointer, so later
    // entries pass without the question.
    if (answer == 2) {
        *m_largeOffsetWarning = false;
        return true;
    }
    // A box closed with Escape chose nothing: the offset is not taken.
    return answer == 0;
}

// Exchanges the X and Y fields when the machine's axes are swapped, along with the user origin,
// which has no box here. The exact stored values travel with the numbers, so swapping twice gives
// back the same settings as long as no range cuts a value.
void DeviceSettingsDialog::swapXYFields()
{
    const auto swapBoxes = [this](QDoubleSpinBox *a, QDoubleSpinBox *b) {
        const double va = a->value();
        const double vb = b->value();
        a->setValue(vb);
        // Both values were read before the first setValue, which would otherwise overwrite the one
        // still needed. setValue also clamps to the box's range.
        b->setValue(va);
        // What a box was filled from goes with its value, unless its range cut the value.
        const bool hasA = filled.contains(a);
        // Presence is noted before take, because take gives a default pair for a missing box and
        // that pair must not be taken for a record.
        const bool hasB = filled.contains(b);
        const QPair<double, float> fa = filled.take(a);
        const QPair<double, float> fb = filled.take(b);
        // On a bed 300 wide and 200 high, a finish X of 250 moves into the Y box, whose range ends
        // at 200. The box then holds 200, the comparison fails and the record is dropped, so
        // takeBack later returns what the box shows and not the 250 it could not hold.
        if (hasB && a->value() == vb)
            filled.insert(a, fb);
        if (hasA && b->value() == va)
            filled.insert(b, fa);
    };
    // The earlier value of loading is put back at the end instead of false, so a swap made within
    // a load does not end that load's mark.
    const bool wasLoading = std::exchange(loading, true);
    swapBoxes(ui->sbPageWidth, ui->sbPageHeight);
    swapBoxes(ui->sbProcessOffsetX, ui->sbProcessOffsetY);
    swapBoxes(ui->sbFinishPosX, ui->sbFinishPosY);
    std::swap(userOriginX, userOriginY);
    loading = wasLoading;
}

// Shows a stored value and records it beside the number the box really holds. That number is read
// back after setValue because the box rounds to its decimals and clamps to its range. The range
// and decimals must therefore be set before this call.
QDoubleSpinBox *DeviceSettingsDialog::fill(QDoubleSpinBox *box, float stored, float scale)
{
    box->setValue(double(stored * scale));
    filled.insert(box, qMakePair(box->value(), stored));
    return box;
}

// The counterpart of fill; the scale must be the one used there. With a scale of 1/25.4 and one
// decimal, a stored 100 shows as 3.9. Left alone it comes back as 100, while converting 3.9 would
// give 99.06. A changed number is converted, and so is a box that was not filled.
float DeviceSettingsDialog::takeBack(QDoubleSpinBox *box, float scale) const
{
    const auto it = filled.constFind(box);
    if (it != filled.constEnd() && it->first == box->value())
        return it->second;
    return float(box->value()) / scale;
}

// Used for the profile's values on load and for those read from the controller. Going through fill
// means that storeDynamics later writes exactly these floats for the boxes the user leaves.
void DeviceSettingsDialog::showDynamics(const MachineDynamics &d)
{
    // The simulation boxes are labelled mm/sec and mm/sec^2 and show the stored values.
    fill(ui->sbMaxSpeedX, d.maxSpeedX, 1.0f);
    fill(ui->sbMaxSpeedY, d.maxSpeedY, 1.0f);
    fill(ui->sbAccelX, d.maxAccelX, 1.0f);
    fill(ui->sbAccelY, d.maxAccelY, 1.0f);
    fill(ui->sbScanAccelX, d.scanAccelX, 1.0f);
    fill(ui->sbScanAccelY, d.scanAccelY, 1.0f);
    fill(ui->sbRapidSpeed, d.rapidSpeed, 1.0f);
    fill(ui->sbCornerTolerance, d.cornerTolerance, 1.0f);
    fill(ui->sbCornerSpeed, d.minCornerSpeed, 1.0f);
    // The two factors are shown as percentages: a stored 0.85 appears as 85, and storeDynamics
    // passes the same 100 to takeBack.
    fill(ui->sbCutSpeedScale, d.speedFactor, 100.0f);
    fill(ui->sbGlobalSpeedScale, d.globalFactor, 100.0f);
}

void DeviceSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading then would throw away what the user has typed.
    if (event->spontaneous())
        return;
    loadForm();
}

void DeviceSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        QDesktopServices::openUrl(QUrl(QLatin1String(HelpPage)));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Builds the table that loadRows and storeRows both walk, so a setting's key, control and unit are
// stated once. The conditions are asked afresh at each call. Without a profile or a protocol the
// table is empty and both walks do nothing. Offered governs reading and stored governs writing,
// and the two may differ: the LaserFire rows, for example, are written back even where the
// protocol cannot fire.
QVector<DeviceSettingRow> DeviceSettingsDialog::settingRows() const
{
    if (!profile || !protocol)
        return {};
    Protocol *p = protocol;
    const DeviceProfile *d = profile;
    const bool gcode = p->IsGCodeBased();
    const bool custom = p->HasGenericGCodeConfig();
    const bool network = d->IsNetworkConnection();
    const bool zFocus = p->HasZFocusOffset();
    const bool z = p->SupportsZ();
    const bool skip = p->SupportsSkipWhite();
    const bool fire = p->CanFire();
    const bool files = storesJobFiles(p);
    const bool twoLasers = p->LaserCount() > 1;
    using R = DeviceSettingRow;
    // A default range has digits -1, which tells loadRows to keep the range and decimals set in
    // the form.
    const R::Range form;
    // key, control, unit, fallback, offered, where not offered, stored, widgets alongside, range, applies
    return {
        {"ZFocusOffset", ui->sbZFocusOffset, R::Distance, p->DefaultZFocusOffset(), zFocus, R::ShownOrHidden, zFocus,
         {ui->lblZFocus}, {-50, 50, 0.1f, 2}},
        {"TabPulseWidth", ui->sbTabPulseWidth, R::Millimetres, 0.05, true, R::Untouched, true, {}, form},

        // The Z group is hidden as a whole where there is no Z.
        {"EnableZ", ui->cbEnableZ, R::Plain, 0, true, R::Untouched, true, {}, form, z},
        {"RelativeZOnly", ui->cbRelativeZOnly, R::Plain, p->DefaultRelativeZOnly() ? 1.0 : 0.0, true, R::Untouched, true,
         {}, form, z},
        {"NegativeZ", ui->cbNegativeZ, R::Plain, 0, p->SupportsNegativeZ(), R::Hidden, true, {}, form, z},
        {"OptimizeZ", ui->cbOptimizeZMoves, R::Plain, 0, true, R::Untouched, true, {}, form, z},
        {"YstromVorta", ui->cbYstromVorta, R::Plain, 0, p->SupportsYstromVorta(), R::ShownOrHidden, true, {}, form, z},
        {"EnableU", ui->cbEnableU, R::Plain, 0, p->SupportsUAxis(), R::Hidden, true, {}, form},
        {"ContinuousFrame", ui->cbContinuousFrame, R::Plain, 0, p->SupportsContinuousFrame(), R::HiddenDisabled, true,
         {}, form},
        {"overwriteFileByDefault", ui->cbOverwriteFileByDefault, R::Plain, 0, true, R::Untouched, true, {}, form},
        {"EnableDTR", ui->cbEnableDTR, R::Plain, 0, p->UsesDTR(), R::Hidden, p->UsesDTR(), {}, form},
        {"EnableGrblJCommand", ui->cbEnableNewGrblJog, R::Plain, 0, gcode && p->SupportsGrblJog(), R::ShownOrHidden,
         p->IsGrbl() && (custom || p->SupportsGrblJog()), {}, form},

        // G-code controllers.
        {"NegativeWorkspace", ui->cbNegativeWorkspace, R::Plain, 0, gcode, R::HiddenUnchecked, gcode, {}, form},
        {"SwapXYOutput", ui->cbSwapXYOutput, R::Plain, 0, gcode, R::HiddenUnchecked, gcode, {}, form},
        {"NetworkPort", ui->sbNetworkPort, R::Plain, 23, network, R::Hidden, gcode && network, {ui->lblNetworkPort},
         form, gcode},

        // DSP controllers.
        {"JobStartDelay", ui->sbStartDelay, R::Plain, 0, !gcode && p->SupportsJobStartDelay(), R::ShownOrHidden,
         p->SupportsJobStartDelay(), {ui->lblStartDelay, ui->lblStartDelayUnits}, form},
        {"JobEndDelay", ui->sbEndDelay, R::Plain, 0, !gcode && p->SupportsJobEndDelay(), R::ShownOrHidden,
         p->SupportsJobEndDelay(), {ui->lblEndDelay, ui->lblEndDelayUnits}, form},
        {"Laser2Enabled", ui->cbEnableLaser2, R::Plain, 0, !gcode, R::Untouched, twoLasers, {}, form},
        {"Laser2OffsetEnabled", ui->cbEnableLaser2Offset, R::Plain, 0, !gcode, R::Untouched, twoLasers, {}, form},
        {"Laser2OffsetX", ui->sbLaser2OffsetX, R::Plain, 0, !gcode, R::Untouched, twoLasers, {}, form},
        {"Laser2OffsetY", ui->sbLaser2OffsetY, R::Plain, 0, !gcode, R::Untouched, twoLasers, {}, form},
        {"FrameBoundsCheck", ui->cbFrameBoundsCheck, R::Plain, 0, !gcode && p->SupportsFrameBoundsCheck(), R::Hidden,
         p->SupportsFrameBoundsCheck(), {}, form},
        {"NetworkTimeout", ui->sbNetTimeout, R::Plain, 5000, !gcode && p->SupportsNetworkTimeout(), R::Hidden,
         p->SupportsNetworkTimeout(), {ui->lblNetTimeout}, form},

        {"UseG0ForOverscan", ui->cbUseG0ForOverscan, R::Plain, 0, p->SupportsG0Overscan(), R::Hidden,
         p->SupportsG0Overscan(), {}, form},
        {"ForceSValueOutput", ui->cbForceSParamOutput, R::Plain, 0, true, R::Untouched, true, {}, form},
        // Profiles of older versions keep the choice under the Smoothieware name.
        {"GCodeClustering", ui->cbEnableGCodeClustering, R::Plain, settingBool(d, "SmoothieClustering", false) ? 1.0 : 0.0,
         p->SupportsClustering(), R::HiddenUnchecked, p->SupportsClustering(), {}, form},
        {"FastPausing", ui->cbFastPause, R::Plain, 1, !p->PausesNatively(), R::HiddenUnchecked, !p->PausesNatively(),
         {}, form},
        {"EnableBoundsCheck", ui->cbEnableBoundsWarning, R::Plain, 1, !p->ChecksBoundsItself(), R::Hidden,
         !p->ChecksBoundsItself(), {}, form},
        {"SkipWhiteFlag", ui->cbWhiteSkip, R::Plain, 0, skip, R::Hidden, skip, {}, form},
        {"SkipWhiteSpeed", ui->sbWhiteSkip, R::Speed, 0, skip, R::Hidden, skip, {ui->lblSkipSpeed}, {0, 1500, 25, 1}},
        {"LaserFire_Enable", ui->cbEnableLaserFire, R::Plain, 0, fire, R::Hidden, true, {}, form},
        {"LaserFrame_Enable", ui->cbLaserOnWhenFraming, R::Plain, 0, fire, R::Hidden, true, {}, form},
        {"LaserFire_Power", ui->sbFirePower, R::Plain, 0, fire, R::Hidden, true, {}, form},
        {"MarlinToolIndex", ui->sbToolIndex, R::Plain, 0, p->SupportsMarlinToolIndex(), R::Hidden,
         p->SupportsMarlinToolIndex(), {ui->lblToolIndex}, form},
        {"AutoIncrementFilename", ui->cbAutoIncrementUploads, R::Plain, 0, files, R::HiddenDisabled, files, {}, form},
        {"DisableStart", ui->cbDisableStart, R::Plain, 0, files, R::HiddenDisabled, files, {}, form},
        {"Checklist", ui->cbChecklist, R::Plain, 0, true, R::Untouched, true, {}, form},
    };
}

// Gives the factor from stored to displayed units. Plain and Millimetres both give 1, but
// Millimetres rows still go through fill and takeBack and so keep their exact value. The scales
// are read at the time of the call, so the load and the store have to happen under the same
// display units.
float DeviceSettingsDialog::scaleOf(int unit)
{
    switch (unit) {
    case DeviceSettingRow::Distance:
        return DistanceScale;
    case DeviceSettingRow::Speed:
        return SpeedScale;
    default:
        return 1.0f;
    }
}

// Sets range, value and visibility for each row that applies. It runs before the other load
// helpers, which may then change a control it has just set.
void DeviceSettingsDialog::loadRows(const QVector<DeviceSettingRow> &rows)
{
    const DeviceProfile *d = profile;
    for (const DeviceSettingRow &row : rows) {
        if (!row.applies)
            continue;
        // A failed qobject_cast gives null, so one of these pointers at most is set. QSpinBox and
        // QDoubleSpinBox do not derive from each other, and the order of the later tests does not
        // matter.
        auto *check = qobject_cast<QCheckBox *>(row.control);
        auto *number = qobject_cast<QDoubleSpinBox *>(row.control);
        auto *whole = qobject_cast<QSpinBox *>(row.control);
        // The range goes in before the value, since setValue would clamp the value to whatever
        // range the box had until then.
        if (number && row.range.digits >= 0) {
            const DeviceSettingRow::Range &r = row.range;
            if (row.unit == DeviceSettingRow::Speed) {
                SetupSpeedSpinBox(number, r.minimum, r.maximum, r.step, r.digits);
            } else {
                SetupDistanceSpinBox(number, r.minimum, r.maximum, r.step, r.digits);
                number->setSuffix(DistanceUnitLabel);
            }
        }
        // A row that is not offered is not read; its control keeps the state it has, apart from
        // what the absent mode does to it below.
        if (row.offered) {
            if (check) {
                check->setChecked(settingBool(d, row.key, row.fallback != 0));
            } else if (whole) {
                whole->setValue(settingInt(d, row.key, int(row.fallback)));
            } else if (number) {
                const float value = settingFloat(d, row.key, float(row.fallback));
                if (row.unit == DeviceSettingRow::Plain)
                    number->setValue(double(value));
                else
                    fill(number, value, scaleOf(row.unit));
            }
        }
        // For the three Hidden modes an offered row's visibility is not touched, so these modes
        // can hide a control but do not bring it back. ShownOrHidden goes on from here in both
        // cases and sets the visibility outright.
        if (row.absent == DeviceSettingRow::Untouched || (row.offered && row.absent != DeviceSettingRow::ShownOrHidden))
            continue;
        row.control->setVisible(row.offered);
        for (QWidget *w : row.also)
            w->setVisible(row.offered);
        if (row.offered)
            continue;
        if (row.absent == DeviceSettingRow::HiddenUnchecked && check)
            check->setChecked(false);
        if (row.absent == DeviceSettingRow::HiddenDisabled)
            row.control->setEnabled(false);
    }
}

// Writes each stored row by the type of its control. It looks neither at offered nor at applies,
// so a stored row that was not read writes the state its control is in.
void DeviceSettingsDialog::storeRows(const QVector<DeviceSettingRow> &rows)
{
    DeviceProfile *d = profile;
    for (const DeviceSettingRow &row : rows) {
        if (!row.stored)
            continue;
        if (auto *check = qobject_cast<QCheckBox *>(row.control)) {
            d->SetBool(row.key, check->isChecked());
        } else if (auto *whole = qobject_cast<QSpinBox *>(row.control)) {
            d->SetInt(row.key, whole->value());
        } else if (auto *number = qobject_cast<QDoubleSpinBox *>(row.control)) {
            d->SetFloat(row.key, row.unit == DeviceSettingRow::Plain ? float(number->value())
                                                                     : takeBack(number, scaleOf(row.unit)));
        }
    }
}

// Loads the whole form. The order counts: the rows come first, then loadBedAndHead may replace the
// Z choice by the device type's, and loadController settles the second laser's boxes after the
// row's checkbox has fired its toggled slot.
void DeviceSettingsDialog::loadForm()
{
    if (!profile || !protocol)
        return;
    loading = true;
    setWindowTitle(tr("Device settings for %1").arg(profile->DisplayName));
    // Records of an earlier show must go, or takeBack could return an old stored value for a box
    // that happens to show the same number.
    filled.clear();
    loadRows(settingRows());
    loadBedAndHead();
    loadController();
    loadMotionAndLaser();
    loadPages();
    ui->twTabs->setCurrentIndex(0);
    loading = false;
}

// Bed size, origin, pointer offset and the Z defaults of the device type.
void DeviceSettingsDialog::loadBedAndHead()
{
    Protocol *p = protocol;
    const DeviceProfile *d = profile;
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(p->DeviceTypeName());
    // Working size and origin.
    SetupDistanceSpinBox(ui->sbPageWidth, 10, 15000, 10, 1);
    SetupDistanceSpinBox(ui->sbPageHeight, 10, 15000, 10, 1);
    ui->sbPageWidth->setSuffix(DistanceUnitLabel);
    ui->sbPageHeight->setSuffix(DistanceUnitLabel);
    // An unknown device type counts as one with a fixed size, so the bed fields are shown but
    // cannot be edited.
    const bool sizeFixed = !type || type->fixedBedSize;
    ui->sbPageWidth->setEnabled(!sizeFixed);
    ui->sbPageHeight->setEnabled(!sizeFixed);
    fill(ui->sbPageWidth, d->Width, DistanceScale);
    fill(ui->sbPageHeight, d->Height, DistanceScale);
    // The origin can be edited unless the type presets it and does not let it change.
    // storeBedAndHead tests the same condition before it writes the mirror flags.
    ui->cwOrigin->setEnabled(type && !(type->originPreset && !type->originChangeable));
    ui->cwOrigin->setTitle(QStringLiteral("Origin"));
    // The corner is given as a column and a row with the values 0 and 2. Without mirroring it is
    // (0, 2); MirrorX moves the column to 2 and MirrorY the row to 0. storeBedAndHead turns it
    // back the same way.
    ui->cwOrigin->setCorner(d->MirrorX ? 2 : 0, d->MirrorY ? 0 : 2);

    // Pointer offset, in mm whatever the display units.
    ui->cbEnableProcessOffset->setChecked(d->EnableProcessOffset);
    ui->sbProcessOffsetX->setEnabled(d->EnableProcessOffset);
    ui->sbProcessOffsetY->setEnabled(d->EnableProcessOffset);
    fill(ui->sbProcessOffsetX, d->ProcessOffsetX, 1.0f);
    fill(ui->sbProcessOffsetY, d->ProcessOffsetY, 1.0f);

    // Z axis: the device type may fix whether Z is on.
    if (!p->SupportsZ()) {
        ui->grpZControl->hide();
    } else {
        if (!type) {
            ui->cbEnableZ->setChecked(false);
        } else if (!type->keepEnableZDefault) {
            ui->cbEnableZ->setChecked(type->defaultEnableZ);
        }
        // Where the type decides about Z, the box has just been set to the type's choice over the
        // profile's value, and the user may not change it. OK writes that forced state into the
        // profile through the EnableZ row.
        if (!type || !type->keepEnableZDefault) {
            ui->cbEnableZ->setEnabled(false);
            ui->cbRelativeZOnly->setEnabled(false);
            ui->cbNegativeZ->setEnabled(false);
        }
    }
}

// The controller page of the G-code or the DSP kind, the S value, the baud rate and the air assist outputs.
void DeviceSettingsDialog::loadController()
{
    Protocol *p = protocol;
    const DeviceProfile *d = profile;
    const bool gcode = p->IsGCodeBased();
    const bool custom = p->HasGenericGCodeConfig();
    const bool network = d->IsNetworkConnection();
    // Only a Ruida can be asked whether a file of that name is already in its memory.
    ui->cbOverwriteFileByDefault->setVisible(storesJobFiles(p));
    // The kind is told by the profile's Name, compared in lower case, and not by asking the
    // protocol.
    if (storesJobFiles(p) && !d->Name.toLower().contains(QLatin1String("ruida"))) {
        ui->cbOverwriteFileByDefault->setEnabled(false);
        ui->cbOverwriteFileByDefault->setToolTip(
            QCoreApplication::translate("QObject", "Zentrel can't check for existing files in your machine's memory.\n"
                                                   "As a result Zentrel can't tell if it's overwriting a file."));
    }

    // The user origin has no field on the form. It is kept in these members so that swapXYFields
    // can exchange it and storeFinishAndOrigin can write it. Zeroing first keeps the values of an
    // earlier load out when the profile has none.
    userOriginX = userOriginY = 0.0f;
    if (gcode) {
        ui->swControllerStack->setCurrentWidget(ui->pgGCode);
        d->GetFloat("UserOriginX", userOriginX);
        d->GetFloat("UserOriginY", userOriginY);
        if (network) {
            ui->lblBaudRate->hide();
            ui->cbBaudRate->hide();
        }
    } else {
        ui->swControllerStack->setCurrentWidget(ui->pgDSP);
        const bool twoLasers = p->LaserCount() > 1;
        ui->cbEnableLaser2->setEnabled(twoLasers);
        ui->cbEnableLaser2Offset->setEnabled(twoLasers);
        // These four controls are set again here although the rows were loaded already: the
        // toggled slot enables the offset boxes by the checkbox alone, while they also need a
        // second laser.
        const bool laser2Offset = settingBool(d, "Laser2OffsetEnabled", false);
        ui->sbLaser2OffsetX->setEnabled(twoLasers && laser2Offset);
        ui->sbLaser2OffsetY->setEnabled(twoLasers && laser2Offset);
        if (network) {
            ui->tbIPAddress->setText(d->Info);
            showIf(ui->pbBridgeScan, d->connectionKind == 4);
        } else {
            ui->lblIPAddress->hide();
            ui->tbIPAddress->hide();
            ui->pbBridgeScan->hide();
        }
    }
    if (d->HomeOnStartup)
        ui->cbAutoHome->setChecked(true);

    if (custom || p->UsesSValue()) {
        ui->sbSValueMax->setValue(int(p->PowerScale()));
    } else {
        ui->lnSeparator->hide();
        ui->lblSRange->hide();
        ui->sbSValueMax->hide();
    }

    loadBaudRate();
    // Every kind that streams its jobs line by line has the choice, the custom G-code kind too.
    if (p->StreamsGCode()) {
        // A stored mode other than 0 selects the second entry, so a stored 5 shows index 1, and OK
        // then writes 1.
        ui->cbTransferMode->setCurrentIndex(settingInt(d, "TransferMode", 0) == 0 ? 0 : 1);
    } else {
        ui->lblTransferMode->hide();
        ui->cbTransferMode->hide();
    }

    // The profile keeps one flag for the pair; M8 is simply its opposite. Where air assist is not
    // supported the flag stays false and is not written on OK.
    bool m7 = false;
    if (p->SupportsAirAssist())
        m7 = settingBool(d, "AirAssistM7", false);
    else
        ui->grpAirAssist->hide();
    ui->cbAirAssistM7->setChecked(m7);
    ui->cbAirAssistM8->setChecked(!m7);
}

// The protocol's rate chosen in the list; a rate the list lacks is added.
void DeviceSettingsDialog::loadBaudRate()
{
    Protocol *p = protocol;
    if (!p->HasBaudRateChoice()) {
        ui->lblBaudRate->hide();
        ui->cbBaudRate->hide();
    } else {
        const int baud = p->GetBaudRate();
        int index = -1;
        for (int i = 0; i < ui->cbBaudRate->count() && index < 0; ++i) {
            // The entries are compared as numbers, so their separators do not matter. The loop
            // ends at the first match because its condition also tests index.
            if (parseDigits(ui->cbBaudRate->itemText(i)) == baud)
                index = i;
        }
        // A rate the list does not offer shows the form's 115,200, which OK then stores.
        if (index >= 0)
            ui->cbBaudRate->setCurrentIndex(index);
    }
}

// Scanning offsets, the finish position, the fire button and the Marlin laser commands.
void DeviceSettingsDialog::loadMotionAndLaser()
{
    Protocol *p = protocol;
    const DeviceProfile *d = profile;
    ui->cbEnableReverseInterval->setChecked(d->ReverseIntervalCompensation);
    // The dialog edits its own sorted copy, so Cancel leaves the profile's offsets as they were.
    setScanOffsets(d->ReverseIntervals);
    refreshScanOffsetTable();

    // The finish position lies on the bed, and is written back only when it changed.
    if (p->SupportsFinishPosition()) {
        ui->cbUseFinishPosition->setChecked(settingBool(d, "EnableUserFinish", true));
        // The limits come from the bed size stored in the profile, not from the size fields, so a
        // new width typed in this dialog takes effect here at the next load. They are set before
        // fill, which would otherwise record a value cut by the old range.
        SetupDistanceSpinBox(ui->sbFinishPosX, 0, d->Width, 1, 1);
        SetupDistanceSpinBox(ui->sbFinishPosY, 0, d->Height, 1, 1);
        ui->sbFinishPosX->setSuffix(DistanceUnitLabel);
        ui->sbFinishPosY->setSuffix(DistanceUnitLabel);
        fill(ui->sbFinishPosX, settingFloat(d, "UserFinishX", 0.0f), DistanceScale);
        fill(ui->sbFinishPosY, settingFloat(d, "UserFinishY", 0.0f), DistanceScale);
    } else {
        for (QWidget *w : {static_cast<QWidget *>(ui->cbUseFinishPosition), static_cast<QWidget *>(ui->lblFinishPosX),
                           static_cast<QWidget *>(ui->sbFinishPosX), static_cast<QWidget *>(ui->lblFinishPosY),
                           static_cast<QWidget *>(ui->sbFinishPosY)})
            w->hide();
    }
    ui->lblSkipSpeed->setText(SpeedUnitLabel);
    if (p->CanFire()) {
        // stateChanged is emitted only when the box really changes, so if the loaded value equals
        // the form's state the slot does not run. The dependent controls are therefore enabled or
        // disabled here as well.
        const bool fire = settingBool(d, "LaserFire_Enable", false);
        ui->cbLaserOnWhenFraming->setEnabled(fire);
        ui->sbFirePower->setEnabled(fire);
    }
    if (p->SupportsMarlinM3()) {
        const bool m3 = settingBool(d, "MarlinUseM3", false);
        ui->rbM3M5->setChecked(m3);
        ui->rbM106M107->setChecked(!m3);
    } else {
        ui->grpMarlinLaserControl->hide();
    }
    if (p->SupportsMarlinInlinePower()) {
        if (settingBool(d, "MarlinUseInlinePower", false))
            ui->rbInlinePower->setChecked(true);
    } else {
        ui->rbInlinePower->hide();
    }
}

// The G-code scripts, the simulation values and the pages a kind lacks.
void DeviceSettingsDialog::loadPages()
{
    Protocol *p = protocol;
    const DeviceProfile *d = profile;
    const bool gcode = p->IsGCodeBased();
    const bool custom = p->HasGenericGCodeConfig();
    // Fixed G-code kinds get the page with the start and end scripts, the custom kind gets its own
    // page below, and the DSP kinds get neither.
    if (gcode && !custom) {
        QString text;
        d->GetString("StartGCode", text);
        ui->txtPreGcode->setPlainText(text);
        // Emptied between the reads so that nothing of the start script can end up in the end
        // script's box when the profile has no end script.
        text.clear();
        d->GetString("EndGCode", text);
        ui->txtPostGCode->setPlainText(text);
    } else {
        removeTabPage(ui->tpGCode);
    }
    if (!p->HasScanOffsetTable()) {
        ui->pbReadOffsets->hide();
        ui->pbWriteOffsets->hide();
    }

    MachineDynamics dynamics;
    dynamics.readFromProfile(d);
    showIf(ui->pbReadSimParams, p->CanReadMachineDynamics());
    showDynamics(dynamics);

    if (custom) {
        // The page fills its lists once; showing the dialog again keeps what is being edited.
        if (!genericConfig->protocol) {
            // The protocol pointer also marks the page as filled, and storeForm checks it before
            // storing. Device and protocol are both set before load is called.
            genericConfig->device = profile;
            genericConfig->protocol = p;
            genericConfig->load();
        }
    } else {
        removeTabPage(ui->tpGenericGCode);
    }
}

// Runs when the dialog is accepted; Cancel does not reach storeForm.
void DeviceSettingsDialog::on_DeviceSettingsDialog_accepted()
{
    storeForm();
}

// Writes the form to the profile and, for the focus offset and the S value, to the protocol as
// well. The same capability questions as on load decide what is written, so settings a kind does
// not have are mostly left alone in its profile.
void DeviceSettingsDialog::storeForm()
{
    if (!profile || !protocol)
        return;
    Protocol *p = protocol;
    DeviceProfile *d = profile;
    const bool gcode = p->IsGCodeBased();
    const bool custom = p->HasGenericGCodeConfig();
    const bool network = d->IsNetworkConnection();

    // The rows go first because RefreshFocusOffset is called right after them, when the
    // ZFocusOffset row has put the new value into the profile.
    storeRows(settingRows());
    if (p->HasZFocusOffset())
        p->RefreshFocusOffset();
    storeBedAndHead();

    if (p->UsesSValue())
        p->SetPowerScale(float(ui->sbSValueMax->value()));
    d->HomeOnStartup = ui->cbAutoHome->isChecked();
    if (p->HasBaudRateChoice())
        d->SetInt("BaudRate", parseDigits(ui->cbBaudRate->currentText()));
    if (p->StreamsGCode())
        d->SetInt("TransferMode", ui->cbTransferMode->currentIndex());

    d->ReverseIntervalCompensation = ui->cbEnableReverseInterval->isChecked();
    d->ReverseIntervals = scanOffsets;
    storeFinishAndOrigin();
    if (p->SupportsAirAssist())
        d->SetBool("AirAssistM7", ui->cbAirAssistM7->isChecked());
    if (p->SupportsMarlinM3())
        d->SetBool("MarlinUseM3", ui->rbM3M5->isChecked());
    if (p->SupportsMarlinInlinePower())
        d->SetBool("MarlinUseInlinePower", ui->rbInlinePower->isChecked());

    if (gcode) {
        if (!custom) {
            d->SetString("StartGCode", ui->txtPreGcode->toPlainText());
            d->SetString("EndGCode", ui->txtPostGCode->toPlainText());
        }
    } else if (network) {
        d->Info = ui->tbIPAddress->text();
    }
    storeDynamics();

    // Stores the custom page only if it was filled for the protocol now in use. A page that was
    // not loaded, or was loaded for another protocol, would write values that do not belong to
    // this one.
    if (custom && genericConfig->protocol && genericConfig->protocol == protocol)
        genericConfig->store();
}

// Bed size and origin where the device type lets them change, and the pointer offset.
void DeviceSettingsDialog::storeBedAndHead()
{
    Protocol *p = protocol;
    DeviceProfile *d = profile;
    // An unknown type leaves size and origin in the profile untouched, in line with the fields
    // being disabled on load.
    if (const ProtocolDescriptor *type = ProtocolDescriptor::Find(p->DeviceTypeName())) {
        if (!type->fixedBedSize) {
            d->Width = takeBack(ui->sbPageWidth, DistanceScale);
            d->Height = takeBack(ui->sbPageHeight, DistanceScale);
        }
        if (!type->originPreset || type->originChangeable) {
            int h = 0, v = 2;
            ui->cwOrigin->corner(h, v);
            d->MirrorX = h == 2;
            d->MirrorY = v == 0;
        }
    }
    d->EnableProcessOffset = ui->cbEnableProcessOffset->isChecked();
    d->ProcessOffsetX = takeBack(ui->sbProcessOffsetX, 1.0f);
    d->ProcessOffsetY = takeBack(ui->sbProcessOffsetY, 1.0f);
}

// The finish position only when it changed; the user origin only where the profile had one.
void DeviceSettingsDialog::storeFinishAndOrigin()
{
    Protocol *p = protocol;
    DeviceProfile *d = profile;
    if (p->SupportsFinishPosition()) {
        // The old values are read with the same defaults as on load. A profile that lacks these
        // keys therefore does not gain them merely because the user pressed OK.
        const bool wasEnabled = settingBool(d, "EnableUserFinish", true);
        const float wasX = settingFloat(d, "UserFinishX", 0.0f);
        const float wasY = settingFloat(d, "UserFinishY", 0.0f);
        if (ui->cbUseFinishPosition->isChecked() != wasEnabled)
            d->SetBool("EnableUserFinish", ui->cbUseFinishPosition->isChecked());
        const float x = takeBack(ui->sbFinishPosX, DistanceScale);
        const float y = takeBack(ui->sbFinishPosY, DistanceScale);
        // An exact comparison of floats works here because takeBack returns the very value read on
        // load while the box is left alone. With a converted display value, rounding would look
        // like a change. If one coordinate differs, both are written so that the pair stays
        // complete.
        if (x != wasX || y != wasY) {
            d->SetFloat("UserFinishX", x);
            d->SetFloat("UserFinishY", y);
        }
    }
    if (d->isGCode && p->SupportsUserOrigin() && (d->HasSetting("UserOriginX") || d->HasSetting("UserOriginY"))) {
        d->SetFloat("UserOriginX", userOriginX);
        d->SetFloat("UserOriginY", userOriginY);
    }
}

// The simulation values; the white-skip speed goes with them where the kind skips white.
void DeviceSettingsDialog::storeDynamics()
{
    Protocol *p = protocol;
    DeviceProfile *d = profile;
    const bool skip = p->SupportsSkipWhite();
    // Starts from a fresh struct and sets the fields from the boxes before the whole is written; a
    // field that is not set here would go out with its default.
    MachineDynamics dynamics;
    dynamics.maxSpeedX = takeBack(ui->sbMaxSpeedX, 1.0f);
    dynamics.maxSpeedY = takeBack(ui->sbMaxSpeedY, 1.0f);
    dynamics.maxAccelX = takeBack(ui->sbAccelX, 1.0f);
    dynamics.maxAccelY = takeBack(ui->sbAccelY, 1.0f);
    dynamics.scanAccelX = takeBack(ui->sbScanAccelX, 1.0f);
    dynamics.scanAccelY = takeBack(ui->sbScanAccelY, 1.0f);
    dynamics.rapidSpeed = takeBack(ui->sbRapidSpeed, 1.0f);
    dynamics.cornerTolerance = takeBack(ui->sbCornerTolerance, 1.0f);
    dynamics.minCornerSpeed = takeBack(ui->sbCornerSpeed, 1.0f);
    dynamics.speedFactor = takeBack(ui->sbCutSpeedScale, 100.0f);
    dynamics.globalFactor = takeBack(ui->sbGlobalSpeedScale, 100.0f);
    dynamics.fastWhiteScan = skip && ui->cbWhiteSkip->isChecked();
    // This is the box of the SkipWhiteSpeed row, so it is taken back with the speed scale that row
    // was filled with. A kind without white skip gets the fixed 400, as its box was not read.
    dynamics.fastWhiteScanSpeed = skip ? takeBack(ui->sbWhiteSkip, SpeedScale) : 400.0f;
    dynamics.writeToProfile(d);
}

// Opens the editor on an entry and tells whether the result may be used. The entry is overwritten
// before confirmLargeOffset asks, so on false it may hold the refused values; callers pass a copy
// and drop it in that case.
bool DeviceSettingsDialog::editEntry(ScanOffset &entry)
{
    ReverseIntervalItemEntry editor(this);
    editor.speed = entry.Speed;
    editor.lineShift = entry.LineShift;
    editor.startOffset = entry.StartAdjust;
    if (editor.exec() != QDialog::Accepted)
        return false;
    entry = {editor.speed, editor.lineShift, editor.startOffset};
    return confirmLargeOffset(entry);
}

void DeviceSettingsDialog::on_twScanOffset_itemSelectionChanged()
{
    ui->pbDeleteOffset->setEnabled(!ui->twScanOffset->selectedItems().isEmpty());
}

// Offers a new entry at speed 100 without shifts. If the speed chosen is in the list already, the
// new entry takes the old one's place.
void DeviceSettingsDialog::on_pbAddOffset_clicked()
{
    ScanOffset entry{100.0f, 0.0f, 0.0f};
    if (!editEntry(entry))
        return;
    insertScanOffset(entry);
    refreshScanOffsetTable();
}

void DeviceSettingsDialog::on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const float speed = item->data(0, Qt::UserRole).toFloat();
    int found = -1;
    for (int i = 0; i < scanOffsets.size() && found < 0; ++i) {
        if (scanOffsets.at(i).Speed == speed)
            found = i;
    }
    if (found < 0)
        return;
    // Works on a copy, so a cancelled or refused edit leaves the list unchanged.
    ScanOffset entry = scanOffsets.at(found);
    if (!editEntry(entry))
        return;
    // The old entry goes out first, since its speed may have changed and the insert would not find
    // it. With 100, 200 and 300 in the list, changing 200 to 300 leaves 100 and the edited 300.
    scanOffsets.remove(found);
    insertScanOffset(entry);
    refreshScanOffsetTable();
}

void DeviceSettingsDialog::on_pbDeleteOffset_clicked()
{
    const QList<QTreeWidgetItem *> rows = ui->twScanOffset->selectedItems();
    for (QTreeWidgetItem *row : rows) {
        const float speed = row->data(0, Qt::UserRole).toFloat();
        for (int i = 0; i < scanOffsets.size(); ++i) {
            if (scanOffsets.at(i).Speed == speed) {
                scanOffsets.remove(i);
                // Speeds are unique in the list, so one removal per selected row is enough, and
                // leaving the loop avoids going on over indexes that have just shifted.
                break;
            }
        }
    }
    refreshScanOffsetTable();
}

void DeviceSettingsDialog::on_pbReadOffsets_clicked()
{
    QVector<ScanOffset> table;
    if (!protocol)
        return;
    if (!protocol->ReadScanOffsets(table)) {
        // The table shown stays as it was: a part read is no table.
        ShowWarningMessage(tr("Read Scanning Offsets"),
                           tr("The scanning offsets could not be read from the controller."), false, true, this);
        return;
    }
    // The controller's table replaces the one in the dialog and is sorted on the way in. The
    // profile gets it on OK. Compensation is switched on when the table has entries and off when
    // it is empty.
    setScanOffsets(table);
    ui->cbEnableReverseInterval->setChecked(!scanOffsets.isEmpty());
    refreshScanOffsetTable();
}

// Sends the list as it stands in the dialog, including edits that OK has not stored yet.
void DeviceSettingsDialog::on_pbWriteOffsets_clicked()
{
    if (protocol && !protocol->WriteScanOffsets(scanOffsets))
        ShowWarningMessage(tr("Write Scanning Offsets"),
                           tr("The scanning offsets could not be written to the controller."), false, true, this);
}

void DeviceSettingsDialog::on_pbExportOffsets_clicked()
{
    if (scanOffsets.isEmpty())
        return;
    const QStringList chosen = showFileDialog(this, tr("Export Scanning Offsets"), {scanOffsetFilter()}, lastExportPath(prefs),
                                              FileDialog_Save, QString(), QStringLiteral("ztso"));
    if (chosen.isEmpty())
        return;
    QString reason;
    if (!writeScanOffsetFile(chosen.first(), scanOffsets, &reason))
        ShowWarningMessage(tr("Export Scanning Offsets"),
                           tr("The scanning offsets could not be exported to '%1': %2").arg(chosen.first(), reason),
                           false, true, this);
}

// Replaces the offsets by those of a file. The list is changed at the very end, after the file has
// been read, the user has agreed and the entries have been converted, so a failure on the way
// keeps the current table.
void DeviceSettingsDialog::on_pbImportOffsets_clicked()
{
    const QStringList chosen = showFileDialog(this, tr("Import Scanning Offsets"), {scanOffsetFilter()}, lastExportPath(prefs),
                                              FileDialog_Open, QString(), QStringLiteral("ztso"));
    if (chosen.isEmpty())
        return;
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Checked before reading, so that a huge file chosen by mistake is not pulled into memory.
    if (file.size() > MaxScanOffsetFileSize) {
        ShowWarningMessage(tr("Import Scanning Offsets"),
                           tr("%1 is too large to be a scanning offset file.").arg(chosen.first()), false, true, this);
        return;
    }
    // One byte more than the limit is allowed through, so a file that has grown since the check
    // still exceeds the limit and is not cut off to look like a file of permitted size.
    const QByteArray data = file.read(MaxScanOffsetFileSize + 1);
    QJsonValue offsets;
    QString error;
    switch (readScanOffsetDocument(data, offsets, error)) {
    case ScanOffsetFileStatus::Ok:
        break;
    case ScanOffsetFileStatus::ParseError:
        qDebug().noquote() << "Scanning offsets parse error:" << error;
        return;
    case ScanOffsetFileStatus::TooLarge:
        ShowWarningMessage(tr("Import Scanning Offsets"),
                           tr("%1 is too large to be a scanning offset file.").arg(chosen.first()), false, true, this);
        return;
    default:
        return;
    }
    // The question is asked only when there is something to lose; an empty table is filled without
    // it.
    if (!scanOffsets.isEmpty()
        && !ShowWarningMessage(tr("Import Scanning Offsets"),
                               tr("Proceeding will overwrite all existing scanning offsets. Are you sure you want to continue?"),
                               true, false, this))
        return;
    QVector<ScanOffset> list;
    if (!scanOffsetsFromJson(offsets, list))
        return;
    setScanOffsets(list);
    refreshScanOffsetTable();
}

// Lets the user pick a bridge and puts its address into the field. The profile's Info gets it on
// OK, as with a typed address. A search that is accepted without an address leaves the field
// alone.
void DeviceSettingsDialog::on_pbBridgeScan_clicked()
{
    BridgeDiscoveryWizard search(this);
    search.setSelectMode(true);
    if (runBridgeSearch(search) != QDialog::Accepted || search.resultAddress.isEmpty())
        return;
    ui->tbIPAddress->setText(search.resultAddress);
}

void DeviceSettingsDialog::on_pbChecklist_clicked()
{
    ChecklistEditDialog editor(this);
    editor.setChecklist(profile);
    // The edited checklist goes into the profile straight away, so cancelling the settings dialog
    // afterwards does not undo it. An editor closed without changes writes nothing.
    if (editor.exec() == 1 && editor.isChanged() && profile)
        profile->Checklist = editor.checklist();
}

// Hangs on clicked, which setChecked does not emit, so the warning follows a user's click and does
// not appear while a profile with M7 is being loaded.
void DeviceSettingsDialog::on_cbAirAssistM7_clicked()
{
    if (!ui->cbAirAssistM7->isChecked())
        return;
    if (!ShowWarningMessage(tr("Are you sure?"),
                            tr("Support for the M7 command is not enabled in GRBL by default.\nThis will result in errors "
                               "unless your version of GRBL has\nsupport for this enabled.  Are you sure you want to do this?"),
                            true, false, this)) {
        // M8 is checked before M7 is unchecked. This order also works if the two buttons exclude
        // each other, since Qt does not let the checked button of an exclusive group be unchecked
        // directly.
        ui->cbAirAssistM8->setChecked(true);
        ui->cbAirAssistM7->setChecked(false);
    }
}

void DeviceSettingsDialog::on_cbEnableProcessOffset_clicked(bool checked)
{
    ui->sbProcessOffsetX->setEnabled(checked);
    ui->sbProcessOffsetY->setEnabled(checked);
}

void DeviceSettingsDialog::on_pbReadSimParams_clicked()
{
    MachineDynamics d;
    // If the controller cannot be read, the boxes keep their values. After a successful read they
    // are filled and recorded afresh, so OK stores the controller's exact numbers.
    if (protocol && d.readFromController(protocol))
        showDynamics(d);
}

// toggled also fires when the box is set by the program, so this runs during loadRows too;
// loadController afterwards adds the test for a second laser.
void DeviceSettingsDialog::on_cbEnableLaser2Offset_toggled(bool checked)
{
    ui->sbLaser2OffsetX->setEnabled(checked);
    ui->sbLaser2OffsetY->setEnabled(checked);
}

void DeviceSettingsDialog::on_cbEnableGCodeClustering_clicked(bool checked)
{
    if (!checked)
        return;
    ShowPlainMessage(tr("Requires supported firmware"),
                     tr("Please note that the use of GCode clustering requires firmware that supports it."), false, true, this);
}

void DeviceSettingsDialog::on_cbEnableLaserFire_stateChanged(int arg1)
{
    ui->cbLaserOnWhenFraming->setEnabled(arg1 != 0);
    ui->sbFirePower->setEnabled(arg1 != 0);
}

// Turning the swap on asks how the bed is turned, remembers the present origin and moves the
// origin marker; turning it off brings the remembered origin back. Both ways end in swapXYFields,
// since exchanging X and Y undoes itself. It is tied to the user's click, so loading a profile
// with the swap on does not exchange the fields again.
void DeviceSettingsDialog::on_cbSwapXYOutput_clicked(bool checked)
{
    if (!profile)
        return;
    int h = 0, v = 2;
    if (checked) {
        PortraitToLandscapeChooser chooser(this);
        chooser.rotation = 0;
        chooser.mirrorX = profile->MirrorX;
        chooser.mirrorY = profile->MirrorY;
        // A rotation of 0 means no turn was chosen and is treated like Cancel. The box is
        // unchecked again and neither fields nor profile change.
        if (chooser.exec() != QDialog::Accepted || chooser.rotation == 0) {
            ui->cbSwapXYOutput->setChecked(false);
            return;
        }
        const int c = portraitCornerIndex(profile->MirrorX, profile->MirrorY);
        // Corners are numbered 0 to 3 around the bed and the mask wraps the sum: corner 3 turned
        // by 2 gives 5, and 5 & 3 is 1.
        const int target = (c + chooser.rotation) & 3;
        // The origin is saved in the profile now, before the marker moves, so that unchecking the
        // box can find it. The mirror flags themselves change on OK, from the corner the marker
        // shows.
        profile->SetInt("PortraitDeviceOrigin", portraitStoredOrigin(profile->MirrorX, profile->MirrorY));
        portraitCornerOf(target, h, v);
    } else {
        portraitOriginOf(settingInt(profile, "PortraitDeviceOrigin", 0), h, v);
    }
    ui->cwOrigin->setCorner(h, v);
    swapXYFields();
}
