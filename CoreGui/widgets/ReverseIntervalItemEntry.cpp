#include "ReverseIntervalItemEntry.h"

#include "DisplayUnitsSpinBox.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

ReverseIntervalItemEntry::ReverseIntervalItemEntry(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReverseIntervalItemEntry"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Scanning Offset"));
    auto *grid = new QGridLayout(this);
    const auto row = [this, grid](int r, const QString &text, const char *box, const char *unit,
                                  QDoubleSpinBox *&sb, QLabel *&units) {
        grid->addWidget(new QLabel(text, this), r, 0);
        sb = new QDoubleSpinBox(this);
        sb->setObjectName(QLatin1String(box));
        grid->addWidget(sb, r, 1);
        units = new QLabel(this);
        units->setObjectName(QLatin1String(unit));
        grid->addWidget(units, r, 2);
    };
    row(0, tr("Speed"), "sbSpeed", "lblSpeedUnits", sbSpeed, lblSpeedUnits);
    row(1, tr("Line Shift"), "sbLineShift", "lblLineShiftUnits", sbLineShift, lblLineShiftUnits);
    row(2, tr("Initial Offset"), "sbStartAdjust", "lblStartAdjustUnits", sbStartAdjust, lblStartAdjustUnits);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ReverseIntervalItemEntry::showEvent(QShowEvent *event)
{
    SetupSpeedSpinBox(sbSpeed, 0, 3000, 10, 1);
    SetupDistanceSpinBox(sbLineShift, -30, 30, 0.25f, 3);
    SetupDistanceSpinBox(sbStartAdjust, -30, 30, 0.25f, 3);
    lblSpeedUnits->setText(SpeedUnitShortLabel);
    lblLineShiftUnits->setText(DistanceUnitLabel);
    lblStartAdjustUnits->setText(DistanceUnitLabel);
    sbSpeed->setValue(double(speed * SpeedScale));
    sbLineShift->setValue(double(lineShift * DistanceScale));
    sbStartAdjust->setValue(double(startAdjust * DistanceScale));
    m_shown[0] = sbSpeed->value();
    m_shown[1] = sbLineShift->value();
    m_shown[2] = sbStartAdjust->value();
    QDialog::showEvent(event);
}

void ReverseIntervalItemEntry::done(int result)
{
    if (result == QDialog::Accepted) {
        const auto back = [](QDoubleSpinBox *box, double shown, float stored, float scale) {
            return box->value() == shown ? stored : float(box->value()) / scale;
        };
        speed = back(sbSpeed, m_shown[0], speed, SpeedScale);
        lineShift = back(sbLineShift, m_shown[1], lineShift, DistanceScale);
        startAdjust = back(sbStartAdjust, m_shown[2], startAdjust, DistanceScale);
    }
    QDialog::done(result);
}
