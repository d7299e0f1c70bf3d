#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "DisplayUnits.h"
#include "MachineDynamics.h"
#include "MessageBoxes.h"
#include "Protocol.h"

#include <QHeaderView>
#include <QShowEvent>

#include <climits>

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
    const auto swapBoxes = [](QDoubleSpinBox *a, QDoubleSpinBox *b) {
        const double va = a->value();
        a->setValue(b->value());
        b->setValue(va);
    };
    loading = true;
    swapBoxes(ui->sbPageWidth, ui->sbPageHeight);
    swapBoxes(ui->sbProcessOffsetX, ui->sbProcessOffsetY);
    swapBoxes(ui->sbFinishPosX, ui->sbFinishPosY);
    std::swap(userOriginX, userOriginY);
    loading = false;
}

void DeviceSettingsDialog::showDynamics(const MachineDynamics &d)
{
    // Speeds in the display's speed units, accelerations in its distance units per s².
    ui->sbMaxSpeedX->setValue(double(d.maxSpeedX * SpeedScale));
    ui->sbMaxSpeedY->setValue(double(d.maxSpeedY * SpeedScale));
    ui->sbAccelX->setValue(double(d.maxAccelX * DistanceScale));
    ui->sbAccelY->setValue(double(d.maxAccelY * DistanceScale));
    ui->sbScanAccelX->setValue(double(d.scanAccelX * DistanceScale));
    ui->sbScanAccelY->setValue(double(d.scanAccelY * DistanceScale));
    ui->sbRapidSpeed->setValue(double(d.rapidSpeed * SpeedScale));
    ui->sbCornerTolerance->setValue(double(d.cornerTolerance));
    ui->sbCornerSpeed->setValue(double(d.minCornerSpeed * SpeedScale));
    ui->sbCutSpeedScale->setValue(double(d.speedFactor * 100.0f));
    ui->sbGlobalSpeedScale->setValue(double(d.globalFactor * 100.0f));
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
    for (QDoubleSpinBox *box : {ui->sbMaxSpeedX, ui->sbMaxSpeedY, ui->sbRapidSpeed, ui->sbCornerSpeed})
        box->setSuffix(speedUnit);
    for (QDoubleSpinBox *box : {ui->sbAccelX, ui->sbAccelY, ui->sbScanAccelX, ui->sbScanAccelY})
        box->setSuffix(accelUnit);
    const QString distanceUnit = QLatin1Char(' ') + DistanceUnitLabel;
    for (QDoubleSpinBox *box : {ui->sbPageWidth, ui->sbPageHeight, ui->sbProcessOffsetX, ui->sbProcessOffsetY,
                                ui->sbFinishPosX, ui->sbFinishPosY})
        box->setSuffix(distanceUnit);

    ui->sbPageWidth->setValue(double(profile->Width * DistanceScale));
    ui->sbPageHeight->setValue(double(profile->Height * DistanceScale));
    ui->sbProcessOffsetX->setValue(double(profile->ProcessOffsetX * DistanceScale));
    ui->sbProcessOffsetY->setValue(double(profile->ProcessOffsetY * DistanceScale));
    float finishX = 0.0f, finishY = 0.0f;
    profile->GetFloat("UserFinishX", finishX);
    profile->GetFloat("UserFinishY", finishY);
    ui->sbFinishPosX->setValue(double(finishX * DistanceScale));
    ui->sbFinishPosY->setValue(double(finishY * DistanceScale));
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
    loading = false;
}

void DeviceSettingsDialog::on_DeviceSettingsDialog_accepted()
{
    if (!profile)
        return;
    profile->Width = float(ui->sbPageWidth->value()) / DistanceScale;
    profile->Height = float(ui->sbPageHeight->value()) / DistanceScale;
    profile->ProcessOffsetX = float(ui->sbProcessOffsetX->value()) / DistanceScale;
    profile->ProcessOffsetY = float(ui->sbProcessOffsetY->value()) / DistanceScale;
    if (profile->HasSetting("UserFinishX") || ui->sbFinishPosX->value() != 0.0 || ui->sbFinishPosY->value() != 0.0) {
        profile->SetFloat("UserFinishX", float(ui->sbFinishPosX->value()) / DistanceScale);
        profile->SetFloat("UserFinishY", float(ui->sbFinishPosY->value()) / DistanceScale);
    }
    if (profile->HasSetting("UserOriginX")) {
        profile->SetFloat("UserOriginX", userOriginX);
        profile->SetFloat("UserOriginY", userOriginY);
    }
    profile->SetBool("SwapXYOutput", ui->cbSwapXYOutput->isChecked());

    MachineDynamics d;
    d.maxSpeedX = float(ui->sbMaxSpeedX->value()) / SpeedScale;
    d.maxSpeedY = float(ui->sbMaxSpeedY->value()) / SpeedScale;
    d.maxAccelX = float(ui->sbAccelX->value()) / DistanceScale;
    d.maxAccelY = float(ui->sbAccelY->value()) / DistanceScale;
    d.scanAccelX = float(ui->sbScanAccelX->value()) / DistanceScale;
    d.scanAccelY = float(ui->sbScanAccelY->value()) / DistanceScale;
    d.rapidSpeed = float(ui->sbRapidSpeed->value()) / SpeedScale;
    d.cornerTolerance = float(ui->sbCornerTolerance->value());
    d.minCornerSpeed = float(ui->sbCornerSpeed->value()) / SpeedScale;
    d.speedFactor = float(ui->sbCutSpeedScale->value()) / 100.0f;
    d.globalFactor = float(ui->sbGlobalSpeedScale->value()) / 100.0f;
    d.writeToProfile(profile);

    profile->ReverseIntervalCompensation = ui->cbEnableReverseInterval->isChecked();
    profile->ReverseIntervals = scanOffsets;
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
