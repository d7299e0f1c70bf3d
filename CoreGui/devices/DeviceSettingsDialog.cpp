#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "BridgeDiscoveryWizard.h"
#include "DisplayUnits.h"
#include "GenericGCodeConfig.h"
#include "MachineDynamics.h"
#include "MessageBoxes.h"
#include "Protocol.h"
#include "Protocol_GCode_Generic.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include <climits>
#include <utility>

bool largeOffsetWarning = true;

int parseDigits(const QString &text)
{
    QString digits = text;
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (!digits.at(i).isDigit() || digits.at(i).unicode() > '9')
            digits.remove(i, 1);
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

DeviceSettingsDialog::DeviceSettingsDialog(QWidget *parent) : QDialog(parent), ui(new Ui_DeviceSettingsDialog)
{
    ui->setupUi(this);
    ui->twScanOffset->setHeaderLabels({tr("Speed", "laser movement speed"),
                                       tr("Line Shift", "amount to shift each line relative to previous"),
                                       tr("Initial Offset", "amount to offset the entire scan")});
    for (int c = 0; c < 3; ++c)
        ui->twScanOffset->setColumnWidth(c, 100);
    // The form may already hold the tab; otherwise it is added here.
    genericTab = findChild<QWidget *>(QStringLiteral("tpGenericGCode"));
    if (!genericTab) {
        genericTab = new QWidget;
        genericTab->setObjectName(QStringLiteral("tpGenericGCode"));
        ui->twTabs->addTab(genericTab, tr("Custom GCode"));
    }
    auto *genericLayout = genericTab->findChild<QVBoxLayout *>(QStringLiteral("genericLayout"));
    if (!genericLayout) {
        genericLayout = new QVBoxLayout(genericTab);
        genericLayout->setObjectName(QStringLiteral("genericLayout"));
    }
    genericConfig = new GenericGCodeConfig(genericTab);
    genericConfig->setObjectName(QStringLiteral("genericGenericConfig"));
    genericLayout->addWidget(genericConfig);
    runBridgeSearch = [](BridgeDiscoveryWizard &wizard) { return wizard.exec(); };
}

DeviceSettingsDialog::~DeviceSettingsDialog()
{
    // Back into the tab widget, so each hidden page is destroyed once, with it.
    for (QWidget *page : qAsConst(hiddenPages))
        ui->twTabs->addTab(page, QString());
    hiddenPages.clear();
    delete ui;
}

void DeviceSettingsDialog::hideTab(QWidget *page)
{
    const int index = ui->twTabs->indexOf(page);
    if (index < 0)
        return;
    if (!hiddenPages.contains(page))
        hiddenPages.append(page);
    ui->twTabs->removeTab(index);
}

void DeviceSettingsDialog::addScanOffset(const ScanOffset &entry)
{
    int i = 0;
    while (i < scanOffsets.size() && scanOffsets.at(i).Speed < entry.Speed)
        ++i;
    if (i < scanOffsets.size() && scanOffsets.at(i).Speed == entry.Speed)
        scanOffsets[i] = entry;
    else
        scanOffsets.insert(i, entry);
}

void DeviceSettingsDialog::refreshScanOffsets()
{
    ui->twScanOffset->clear();
    const int decimals = DisplayUnitsIndex <= 1 ? 3 : 5;
    for (const ScanOffset &entry : qAsConst(scanOffsets)) {
        auto *item = new QTreeWidgetItem(ui->twScanOffset);
        item->setText(0, QString::number(double(entry.Speed * SpeedScale), 'f', 1));
        item->setText(1, QString::number(double(entry.LineShift * DistanceScale), 'f', decimals));
        item->setText(2, QString::number(double(entry.StartAdjust * DistanceScale), 'f', decimals));
        item->setData(0, Qt::UserRole, entry.Speed);
    }
}

bool DeviceSettingsDialog::confirmLargeOffset(const ScanOffset &entry)
{
    // Offsets that come with a machine are in mm; typed while the units are inches they are
    // 25 times too large.
    if (!largeOffsetWarning || !(entry.LineShift / entry.Speed > 0.004f) || DisplayUnitsIndex <= 1)
        return true;
    const int answer = ShowWarningChoice(
        tr("Large offset entered"),
        tr("You have entered a large offset, and your units are set to inches.\nIf you are entering offsets "
           "provided with a machine, they are\nlikely in mm, and should be entered with Zentrel set to mm.\n\n"
           "Do you wish to continue?"),
        tr("Yes, continue"), tr("No, cancel"), tr("Don't show this again."), 1, nullptr);
    if (answer == 2) {
        largeOffsetWarning = false;
        return true;
    }
    return answer != 1;
}

void DeviceSettingsDialog::swapXYValues()
{
    const auto swapBoxes = [this](QDoubleSpinBox *a, QDoubleSpinBox *b) {
        const double va = a->value();
        a->setValue(b->value());
        b->setValue(va);
        // What each box was filled from goes with its value.
        const bool hasA = filled.contains(a);
        const bool hasB = filled.contains(b);
        const QPair<double, float> fa = filled.take(a);
        const QPair<double, float> fb = filled.take(b);
        if (hasB)
            filled.insert(a, fb);
        if (hasA)
            filled.insert(b, fa);
    };
    loading = true;
    swapBoxes(ui->sbPageWidth, ui->sbPageHeight);
    swapBoxes(ui->sbProcessOffsetX, ui->sbProcessOffsetY);
    swapBoxes(ui->sbFinishPosX, ui->sbFinishPosY);
    std::swap(userOriginX, userOriginY);
    loading = false;
}

QDoubleSpinBox *DeviceSettingsDialog::fill(QDoubleSpinBox *box, float stored, float scale)
{
    box->setValue(double(stored * scale));
    filled.insert(box, qMakePair(box->value(), stored));
    return box;
}

float DeviceSettingsDialog::takeBack(QDoubleSpinBox *box, float scale) const
{
    const auto it = filled.constFind(box);
    if (it != filled.constEnd() && it->first == box->value())
        return it->second;
    return float(box->value()) / scale;
}

void DeviceSettingsDialog::showDynamics(const MachineDynamics &d)
{
    // Speeds in the display's speed units, accelerations in its distance units per s².
    fill(ui->sbMaxSpeedX, d.maxSpeedX, SpeedScale);
    fill(ui->sbMaxSpeedY, d.maxSpeedY, SpeedScale);
    fill(ui->sbAccelX, d.maxAccelX, DistanceScale);
    fill(ui->sbAccelY, d.maxAccelY, DistanceScale);
    fill(ui->sbScanAccelX, d.scanAccelX, DistanceScale);
    fill(ui->sbScanAccelY, d.scanAccelY, DistanceScale);
    fill(ui->sbRapidSpeed, d.rapidSpeed, SpeedScale);
    fill(ui->sbCornerTolerance, d.cornerTolerance, 1.0f);
    fill(ui->sbCornerSpeed, d.minCornerSpeed, SpeedScale);
    fill(ui->sbCutSpeedScale, d.speedFactor, 100.0f);
    fill(ui->sbGlobalSpeedScale, d.globalFactor, 100.0f);
}

void DeviceSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!profile || !protocol)
        return;
    loading = true;
    setWindowTitle(tr("Device settings for %1").arg(profile->DisplayName));

    const QString speedUnit = QLatin1Char(' ') + SpeedUnitShortLabel;
    const QString accelUnit = QLatin1Char(' ') + DistanceUnitLabel + QStringLiteral("/s²");
    for (QDoubleSpinBox *box : {ui->sbMaxSpeedX, ui->sbMaxSpeedY, ui->sbRapidSpeed, ui->sbCornerSpeed}) {
        box->setSuffix(speedUnit);
        box->setDecimals(qMax(1, SpeedDecimals(2)));
    }
    for (QDoubleSpinBox *box : {ui->sbAccelX, ui->sbAccelY, ui->sbScanAccelX, ui->sbScanAccelY}) {
        box->setSuffix(accelUnit);
        box->setDecimals(qMax(1, DistanceDecimals(1)));
    }
    const QString distanceUnit = QLatin1Char(' ') + DistanceUnitLabel;
    for (QDoubleSpinBox *box : {ui->sbPageWidth, ui->sbPageHeight, ui->sbProcessOffsetX, ui->sbProcessOffsetY,
                                ui->sbFinishPosX, ui->sbFinishPosY}) {
        box->setSuffix(distanceUnit);
        box->setDecimals(qMax(2, DistanceDecimals(2)));
    }

    filled.clear();
    fill(ui->sbPageWidth, profile->Width, DistanceScale);
    fill(ui->sbPageHeight, profile->Height, DistanceScale);
    fill(ui->sbProcessOffsetX, profile->ProcessOffsetX, DistanceScale);
    fill(ui->sbProcessOffsetY, profile->ProcessOffsetY, DistanceScale);
    float finishX = 0.0f, finishY = 0.0f;
    profile->GetFloat("UserFinishX", finishX);
    profile->GetFloat("UserFinishY", finishY);
    fill(ui->sbFinishPosX, finishX, DistanceScale);
    fill(ui->sbFinishPosY, finishY, DistanceScale);
    userOriginX = userOriginY = 0.0f;
    profile->GetFloat("UserOriginX", userOriginX);
    profile->GetFloat("UserOriginY", userOriginY);
    bool swap = false;
    profile->GetBool("SwapXYOutput", swap);
    ui->cbSwapXYOutput->setChecked(swap);

    MachineDynamics d;
    d.readFromProfile(profile);
    showDynamics(d);
    ui->pbReadSimParams->setEnabled(protocol->CanReadMachineDynamics());

    ui->cbEnableReverseInterval->setChecked(profile->ReverseIntervalCompensation);
    scanOffsets.clear();
    for (const ScanOffset &entry : qAsConst(profile->ReverseIntervals))
        addScanOffset(entry);
    refreshScanOffsets();
    ui->pbReadOffsets->setEnabled(protocol->HasScanOffsetTable());
    if (profile->isGalvo)
        hideTab(ui->tpScanOffsets);
    auto *generic = dynamic_cast<Protocol_GCode_Generic *>(protocol);
    if (generic && generic->HasGenericGCodeConfig()) {
        // The page fills its lists once; showing the dialog again keeps what is being edited.
        if (!genericConfig->protocol) {
            genericConfig->device = profile;
            genericConfig->protocol = generic;
            genericConfig->load();
        }
    } else {
        hideTab(genericTab);
    }
    loading = false;
}

void DeviceSettingsDialog::on_DeviceSettingsDialog_accepted()
{
    if (!profile)
        return;
    profile->Width = takeBack(ui->sbPageWidth, DistanceScale);
    profile->Height = takeBack(ui->sbPageHeight, DistanceScale);
    profile->ProcessOffsetX = takeBack(ui->sbProcessOffsetX, DistanceScale);
    profile->ProcessOffsetY = takeBack(ui->sbProcessOffsetY, DistanceScale);
    if (profile->HasSetting("UserFinishX") || ui->sbFinishPosX->value() != 0.0 || ui->sbFinishPosY->value() != 0.0) {
        profile->SetFloat("UserFinishX", takeBack(ui->sbFinishPosX, DistanceScale));
        profile->SetFloat("UserFinishY", takeBack(ui->sbFinishPosY, DistanceScale));
    }
    if (profile->HasSetting("UserOriginX")) {
        profile->SetFloat("UserOriginX", userOriginX);
        profile->SetFloat("UserOriginY", userOriginY);
    }
    profile->SetBool("SwapXYOutput", ui->cbSwapXYOutput->isChecked());

    MachineDynamics d;
    d.maxSpeedX = takeBack(ui->sbMaxSpeedX, SpeedScale);
    d.maxSpeedY = takeBack(ui->sbMaxSpeedY, SpeedScale);
    d.maxAccelX = takeBack(ui->sbAccelX, DistanceScale);
    d.maxAccelY = takeBack(ui->sbAccelY, DistanceScale);
    d.scanAccelX = takeBack(ui->sbScanAccelX, DistanceScale);
    d.scanAccelY = takeBack(ui->sbScanAccelY, DistanceScale);
    d.rapidSpeed = takeBack(ui->sbRapidSpeed, SpeedScale);
    d.cornerTolerance = takeBack(ui->sbCornerTolerance, 1.0f);
    d.minCornerSpeed = takeBack(ui->sbCornerSpeed, SpeedScale);
    d.speedFactor = takeBack(ui->sbCutSpeedScale, 100.0f);
    d.globalFactor = takeBack(ui->sbGlobalSpeedScale, 100.0f);
    d.writeToProfile(profile);

    profile->ReverseIntervalCompensation = ui->cbEnableReverseInterval->isChecked();
    profile->ReverseIntervals = scanOffsets;
    if (genericConfig->protocol && genericConfig->protocol == protocol && protocol->HasGenericGCodeConfig())
        genericConfig->store();
}

void DeviceSettingsDialog::on_pbReadOffsets_clicked()
{
    QVector<ScanOffset> table;
    if (!protocol || !protocol->ReadScanOffsets(table))
        return;
    scanOffsets.clear();
    for (const ScanOffset &entry : qAsConst(table))
        addScanOffset(entry);
    if (!scanOffsets.isEmpty())
        ui->cbEnableReverseInterval->setChecked(true);
    refreshScanOffsets();
}

void DeviceSettingsDialog::on_pbReadSimParams_clicked()
{
    MachineDynamics d;
    if (d.readFromController(protocol))
        showDynamics(d);
}

void DeviceSettingsDialog::on_pbBridgeScan_clicked()
{
    BridgeDiscoveryWizard search(this);
    search.setSelectMode(true);
    if (runBridgeSearch(search) != QDialog::Accepted || search.resultAddress.isEmpty())
        return;
    if (auto *address = findChild<QLineEdit *>(QStringLiteral("tbIPAddress")))
        address->setText(search.resultAddress);
}
