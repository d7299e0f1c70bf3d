/*
 * Shows a calibration value next to the one corrected by requested size over measured size. The
 * opener passes the current value in and, after OK, reads the adjusted one back; nothing is
 * written to a machine here. Edits in the two size boxes update the members, and recompute derives
 * the result from those members rather than from the rounded boxes.
 */
#include "CalibrateSingleAxisDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

QDoubleSpinBox *singleAxisSpin(QWidget *parent, const char *name, int decimals, double top, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Set before the range and value, which the box rounds to these decimals.
    box->setDecimals(decimals);
    box->setRange(0.0, top);
    box->setValue(value);
    return box;
}

} // namespace

CalibrateSingleAxisDialog::CalibrateSingleAxisDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrateSingleAxisDialog"));
    setWindowTitle(tr("Calibrate Axis"));
    auto *grid = new QGridLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    grid->addWidget(lblTitle, 0, 0, 1, 2);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 2);
    sbRequested = singleAxisSpin(this, "sbRequested", 4, 10000.0, m_requested);
    sbMeasured = singleAxisSpin(this, "sbMeasured", 4, 10000.0, m_measured);
    sbCurrent = singleAxisSpin(this, "sbCurrent", 2, 10000000.0, 0.0);
    sbAdjusted = singleAxisSpin(this, "sbAdjusted", 2, 10000000.0, 0.0);
    // These two boxes are for display; their values come from setCurrentValue and recompute.
    sbCurrent->setEnabled(false);
    sbAdjusted->setEnabled(false);
    const QString captions[] = {tr("Requested size:"), tr("Measured size:"), tr("Current:"), tr("Adjusted:")};
    QDoubleSpinBox *boxes[] = {sbRequested, sbMeasured, sbCurrent, sbAdjusted};
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(captions[i], this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, 2 + i, 0);
        grid->addWidget(boxes[i], 2 + i, 1);
    }
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 6, 0, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected by object name after the starting values are in, so filling the boxes calls no
    // slot.
    QMetaObject::connectSlotsByName(this);
}

void CalibrateSingleAxisDialog::setAxisLabel(const QString &text)
{
    lblTitle->setText(text);
}

void CalibrateSingleAxisDialog::setCurrentValue(double value)
{
    // Kept apart from the box, which rounds: 80.126 shows as 80.13 while the calculation uses
    // 80.126.
    m_current = value;
    sbCurrent->setValue(value);
    recompute();
}

void CalibrateSingleAxisDialog::on_sbRequested_valueChanged(double arg1)
{
    m_requested = arg1;
    recompute();
}

void CalibrateSingleAxisDialog::on_sbMeasured_valueChanged(double arg1)
{
    m_measured = arg1;
    recompute();
}

void CalibrateSingleAxisDialog::recompute()
{
    // With 100 requested, 98 measured and 80 current the result is about 81.63. The measured box
    // allows 0, which would divide by zero, so that case gives 0 instead.
    m_adjusted = m_measured != 0.0 ? m_requested / m_measured * m_current : 0.0;
    sbAdjusted->setValue(m_adjusted);
}
