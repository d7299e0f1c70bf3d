/*
 * Lets the user edit a speed and two distances held in public members, which the caller sets
 * before showing the dialog and reads after it is accepted. Showing multiplies them by the display
 * scales and remembers what each box then holds; accepting divides changed boxes by the same
 * scales. Rejecting leaves the members as they were.
 */
#include "ReverseIntervalItemEntry.h"
#include "ui_ReverseIntervalItemEntry.h"

#include "DisplayUnitsSpinBox.h"

ReverseIntervalItemEntry::ReverseIntervalItemEntry(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReverseIntervalItemEntry>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupSpeedSpinBox(ui->sbSpeed, 0, 3000, 10, 1);
    SetupDistanceSpinBox(ui->sbLineShift, -30, 30, 0.25f, 3);
    SetupDistanceSpinBox(ui->sbStartOffset, -30, 30, 0.25f, 3);
    ui->lblSpeedUnits->setText(SpeedUnitLabel);
    ui->lblShiftUnits->setText(DistanceUnitLabel);
    ui->lblStartOffsetUnits->setText(DistanceUnitLabel);
}

ReverseIntervalItemEntry::~ReverseIntervalItemEntry() = default;

void ReverseIntervalItemEntry::showEvent(QShowEvent *event)
{
    ui->sbSpeed->setValue(double(speed * SpeedScale));
    ui->sbLineShift->setValue(double(lineShift * DistanceScale));
    ui->sbStartOffset->setValue(double(startOffset * DistanceScale));
    // Read back from the box rather than computed, because the box may round or clamp what it is
    // given, and the comparison on accepting is exact.
    m_shown[0] = ui->sbSpeed->value();
    m_shown[1] = ui->sbLineShift->value();
    m_shown[2] = ui->sbStartOffset->value();
    m_takenBack = false;
    QDialog::showEvent(event);
}

// Reached from the button box and from done(), so the flag lets the boxes be read once per
// showing; showEvent() clears it.
void ReverseIntervalItemEntry::on_buttonBox_accepted()
{
    if (m_takenBack)
        return;
    m_takenBack = true;
    // A box shown and left alone gives back the caller's value, not its rounded display.
    const auto back = [](QDoubleSpinBox *box, double shown, float stored, float scale) {
        // If 0.12345 is displayed as 0.123 and left alone, 0.12345 comes back; a changed box gives
        // its own number divided by the scale.
        return box->value() == shown ? stored : float(box->value()) / scale;
    };
    speed = back(ui->sbSpeed, m_shown[0], speed, SpeedScale);
    lineShift = back(ui->sbLineShift, m_shown[1], lineShift, DistanceScale);
    startOffset = back(ui->sbStartOffset, m_shown[2], startOffset, DistanceScale);
}

// Accepted by the caller's code too, not only by the button box.
void ReverseIntervalItemEntry::done(int result)
{
    // The members must be filled before the base call ends the dialog and its caller reads them.
    if (result == QDialog::Accepted)
        on_buttonBox_accepted();
    QDialog::done(result);
}
