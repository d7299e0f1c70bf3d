/*
 * Edits the rotary settings of a galvo device: type, axis, steps, diameters, motor speeds and
 * slice split. The first show loads them through the protocol into members and then into widgets,
 * and accepting the dialog collects the widgets back into members and writes them. The flag
 * updating is raised while code fills the boxes, so that their change handlers do not recompute
 * from half-filled values. The diameter and circumference boxes depend on each other, and
 * diameterEditedLast tells which one the user changed last. protocol and profile must be set
 * before the dialog is shown for anything to be loaded.
 */
#include "RotarySetupDialog_Galvo.h"

#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "ExternalAxisTest.h"
#include "NamedWidget.h"
#include "Protocol.h"
#include "RotarySettings.h"
#include "RotarySetupDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Decimals and range come before the value, because QDoubleSpinBox rounds to its decimals and
// clamps to its range. With the default maximum of 99.99, a starting value of 3000 would be cut
// down.
QDoubleSpinBox *spin(QWidget *parent, const char *name, int decimals, double lo, double hi, double step,
                     double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

} // namespace

RotarySetupDialog_Galvo::RotarySetupDialog_Galvo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotarySetupDialog_Galvo"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(550, 569);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;

    auto *gbRotaryType = new QGroupBox(tr("Rotary Type"), this);
    gbRotaryType->setObjectName(QStringLiteral("gbRotaryType"));
    auto *typeLayout = new QVBoxLayout(gbRotaryType);
    rbChuckRotary = namedWidget<QRadioButton>(gbRotaryType, "rbChuckRotary", tr("Chuck"));
    rbRollerRotary = namedWidget<QRadioButton>(gbRotaryType, "rbRollerRotary", tr("Roller"));
    // Checked before connectSlotsByName runs, so this choice and the other starting values trigger
    // no handler. The load on first show replaces them.
    rbChuckRotary->setChecked(true);
    typeLayout->addWidget(rbChuckRotary);
    typeLayout->addWidget(rbRollerRotary);
    left->addWidget(gbRotaryType);
    cbEnableRotary = namedWidget<QCheckBox>(this, "cbEnableRotary", tr("Enable Rotary"));
    cbReverseDirection = namedWidget<QCheckBox>(this, "cbReverseDirection", tr("Reverse Rotary Direction"));
    cbReverseDirection->setToolTip(tr("When enabled, vertically flips all output to the rotary.\nReverses the "
                                      "output without re-wiring, or turning the machine."));
    cbReturnToStart = namedWidget<QCheckBox>(this, "cbReturnToStart", tr("Return to starting point"));
    cbReturnToStart->setToolTip(
            tr("When rotary marking is complete, reset the rotary to the starting position"));
    cbReturnToStart->setChecked(true);
    // The three switches share one style and stack in this order, which the tab chain below
    // follows as well.
    for (QCheckBox *c : {cbEnableRotary, cbReverseDirection, cbReturnToStart}) {
        c->setStyleSheet(rotarySwitchStyle());
        left->addWidget(c);
    }
    lblRotaryImage = namedWidget<QLabel>(this, "lblRotaryImage");
    lblRotaryImage->setMaximumHeight(192);
    lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
    left->addWidget(lblRotaryImage);

    auto *groupBox = new QGroupBox(tr("Split Setup"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *splitGrid = new QGridLayout(groupBox);
    // Slices are sized in millimetres whatever the display unit.
    sbSplitSize = spin(groupBox, "sbSplitSize", 3, 0.0, 100.0, 2.5, 5.0);
    sbOverlap = spin(groupBox, "sbOverlap", 3, 0.0, 5.0, 0.1, 0.1);
    splitGrid->addWidget(namedWidget<QLabel>(groupBox, "lblSplitSize", tr("Split size (mm)")), 0, 0);
    splitGrid->addWidget(sbSplitSize, 0, 1);
    splitGrid->addWidget(namedWidget<QLabel>(groupBox, "lblOverlap", tr("Overlap (mm)")), 1, 0);
    splitGrid->addWidget(sbOverlap, 1, 1);
    left->addWidget(groupBox);

    auto *gbRotaryAxis = new QGroupBox(tr("Rotary Axis"), this);
    gbRotaryAxis->setObjectName(QStringLiteral("gbRotaryAxis"));
    auto *axisLayout = new QHBoxLayout(gbRotaryAxis);
    rb_AxisX = namedWidget<QRadioButton>(gbRotaryAxis, "rb_AxisX", tr("X Axis"));
    rb_AxisX->setToolTip(tr("X Axis is wrapped around the object"));
    rb_AxisY = namedWidget<QRadioButton>(gbRotaryAxis, "rb_AxisY", tr("Y Axis"));
    rb_AxisY->setToolTip(tr("Y Axis is wrapped around the object"));
    rb_AxisY->setChecked(true);
    lblAxisIcon = namedWidget<QLabel>(gbRotaryAxis, "lblAxisIcon");
    pbTest = namedWidget<QPushButton>(gbRotaryAxis, "pbTest", tr("Test"));
    pbTest->setAutoDefault(false);
    auto *axisButtons = new QVBoxLayout;
    axisButtons->addWidget(rb_AxisX);
    axisButtons->addWidget(rb_AxisY);
    axisLayout->addLayout(axisButtons);
    axisLayout->addWidget(lblAxisIcon);
    axisLayout->addWidget(pbTest);
    left->addWidget(gbRotaryAxis);
    columns->addLayout(left);

    auto *grid = new QGridLayout;
    grid->addWidget(namedWidget<QLabel>(this, "label_2", tr("Rotary settings:")), 0, 0, 1, 2);
    lblStepsPerRot = namedWidget<QLabel>(this, "lblStepsPerRot", tr("Steps per Rotation"));
    sbStepsPerRotation = spin(this, "sbStepsPerRotation", 2, 0.0, 1000000.0, 20.0, 100.0);
    grid->addWidget(lblStepsPerRot, 1, 0);
    grid->addWidget(sbStepsPerRotation, 1, 1);
    lblDiameter = namedWidget<QLabel>(this, "lblDiameter", tr("Roller or Object Diameter"));
    sbDiameter = spin(this, "sbDiameter", 3, 0.0, 500.0, 5.0, 50.0);
    grid->addWidget(lblDiameter, 2, 0);
    grid->addWidget(sbDiameter, 2, 1);
    lblRollerDisclaimer = namedWidget<QLabel>(this, "lblRollerDisclaimer",
                                        tr("With a roller rotary, the next two values are not used.\nThis is "
                                           "provided as a helpful calculator."));
    grid->addWidget(lblRollerDisclaimer, 3, 0, 1, 2);
    lblDiameter_2 = namedWidget<QLabel>(this, "lblDiameter_2", tr("Object Diameter"));
    sbDiameter_2 = spin(this, "sbDiameter_2", 3, 0.0, 500.0, 5.0, 50.0);
    grid->addWidget(lblDiameter_2, 4, 0);
    grid->addWidget(sbDiameter_2, 4, 1);
    sbCircumference = spin(this, "sbCircumference", 3, 0.0, 3142.0, 5.0, 0.0);
    grid->addWidget(namedWidget<QLabel>(this, "lblCircumference", tr("Circumference")), 5, 0);
    grid->addWidget(sbCircumference, 5, 1);
    // These three boxes show lengths in the display unit, unlike the split boxes, so their limits
    // go through the distance helper and their suffix names the unit.
    SetupDistanceSpinBox(sbDiameter, 0.0f, 500.0f, 5.0f, 3);
    SetupDistanceSpinBox(sbDiameter_2, 0.0f, 500.0f, 5.0f, 3);
    SetupDistanceSpinBox(sbCircumference, 0.0f, 3142.0f, 5.0f, 3);
    for (QDoubleSpinBox *b : {sbDiameter, sbDiameter_2, sbCircumference})
        b->setSuffix(QLatin1Char(' ') + DistanceUnitLabel);
    // The 50 given at creation was not scaled. It is set again here as 50 mm in the display unit.
    sbDiameter->setValue(50.0 * DistanceScale);
    sbDiameter_2->setValue(50.0 * DistanceScale);
    grid->addWidget(namedWidget<QLabel>(this, "label", tr("Motor speed settings:")), 6, 0, 1, 2);
    sbMinSpeed = spin(this, "sbMinSpeed", 0, 0.0, 100000.0, 20.0, 100.0);
    sbMaxSpeed = spin(this, "sbMaxSpeed", 0, 0.0, 100000.0, 20.0, 3000.0);
    sbAccelTime = spin(this, "sbAccelTime", 0, 0.0, 100000.0, 20.0, 100.0);
    sbReturnSpeed = spin(this, "sbReturnSpeed", 0, 0.0, 100000.0, 20.0, 100.0);
    const char *speedLabels[] = {"lblStepsPerRot_2", "lblStepsPerRot_3", "lblStepsPerRot_4", "lblStepsPerRot_5"};
    const QString speedTexts[] = {tr("Min Speed (pulses/sec)"), tr("Max Speed (pulses/sec)"),
                                  tr("Acceleration time (ms)"), tr("Return speed (pulses/sec)")};
    // Names, texts and boxes are matched by index and fill rows 7 to 10, so a new speed setting
    // needs an entry in each array, a higher loop count and a later stretch row.
    QDoubleSpinBox *speedBoxes[] = {sbMinSpeed, sbMaxSpeed, sbAccelTime, sbReturnSpeed};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(namedWidget<QLabel>(this, speedLabels[i], speedTexts[i]), 7 + i, 0);
        grid->addWidget(speedBoxes[i], 7 + i, 1);
    }
    grid->setRowStretch(11, 1);
    columns->addLayout(grid);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(rbChuckRotary, rbRollerRotary);
    // Each widget is linked to the next, so the order of the array is the tab order. The loop
    // stops one short of the end because the last entry has no successor.
    QWidget *chain[] = {rbRollerRotary, cbEnableRotary, cbReverseDirection, cbReturnToStart, sbSplitSize,
                        sbOverlap, rb_AxisX, rb_AxisY, pbTest, sbStepsPerRotation, sbDiameter, sbDiameter_2,
                        sbCircumference, sbMinSpeed, sbMaxSpeed, sbAccelTime, sbReturnSpeed};
    for (int i = 0; i + 1 < int(sizeof chain / sizeof chain[0]); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    // Connects handlers by object name, so it must follow the creation of the widgets. Change
    // signals raised above therefore go nowhere.
    QMetaObject::connectSlotsByName(this);
}

RotarySetupDialog_Galvo::~RotarySetupDialog_Galvo() = default;

void RotarySetupDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // settingsRead turns true only once profile and protocol were there for a load. After that,
    // showing the dialog again keeps the edits instead of reloading.
    if (!settingsRead)
        on_pbReadSettings_clicked();
}

void RotarySetupDialog_Galvo::on_pbReadSettings_clicked()
{
    // These defaults fill the form when there is no profile or protocol, and are overwritten below
    // otherwise.
    enabled = false;
    diameterEditedLast = true;
    axis = 0;
    stepsPerRotation = 5000.0f;
    diameter = 50.0f;
    objectDiameter = 50.0f;
    minSpeed = 200;
    maxSpeed = 3000;
    accelTime = 100;
    returnSpeed = 3000;
    returnToStart = true;
    splitSize = 5.0f;
    splitOverlap = 0.1f;
    outputCenter = 0.0f;
    // The box is hidden but still loaded and read, so accepting writes the enabled state back as
    // it was.
    if (openedFromRunner)
        cbEnableRotary->hide();
    if (profile && protocol) {
        RotarySettings s;
        protocol->GetGalvoRotarySettings(s);
        protocol->GetRotaryEnabled(enabled);
        isChuck = s.isChuck;
        // Any stored axis other than 1 is treated as X, so one of the two axis buttons always
        // matches.
        axis = s.axis == 1 ? 1 : 0;
        stepsPerRotation = s.stepsPerRotation;
        minSpeed = s.minSpeed;
        maxSpeed = s.maxSpeed;
        accelTime = s.accelTime;
        returnSpeed = s.returnSpeed;
        reverse = s.reverse;
        returnToStart = s.returnToStart;
        diameter = s.diameterMm;
        objectDiameter = s.objectDiameterMm;
        splitSize = s.splitSizeMm;
        splitOverlap = s.splitOverlapMm;
        outputCenter = s.outputCenter;
        settingsRead = true;
    }
    // Without this, the first setValue would run recompute while the remaining boxes still hold
    // old values, and the loaded diameters could be overwritten.
    updating = true;
    // Both buttons are set, as Qt does not let the checked button of an exclusive group be
    // unchecked by itself.
    rbChuckRotary->setChecked(isChuck);
    rbRollerRotary->setChecked(!isChuck);
    cbReverseDirection->setChecked(reverse);
    cbEnableRotary->setChecked(enabled);
    rb_AxisX->setChecked(axis == 0);
    rb_AxisY->setChecked(axis == 1);
    cbReturnToStart->setChecked(returnToStart);
    sbStepsPerRotation->setValue(stepsPerRotation);
    sbDiameter->setValue(diameter * DistanceScale);
    if (!isChuck)
        sbDiameter_2->setValue(objectDiameter * DistanceScale);
    // The split values go in unscaled, because their boxes are in millimetres.
    sbSplitSize->setValue(splitSize);
    sbOverlap->setValue(splitOverlap);
    sbMinSpeed->setValue(minSpeed);
    sbMaxSpeed->setValue(maxSpeed);
    sbAccelTime->setValue(accelTime);
    sbReturnSpeed->setValue(returnSpeed);
    updating = false;
    // Has to come after updating is cleared: recompute returns at once while the flag is up.
    applyAxisUnits(axis);
    recompute();
    // setChecked emits no clicked signal, so the handler that arranges the form for the type is
    // called by hand. The zero timer defers it until control is back in the event loop.
    if (isChuck)
        QTimer::singleShot(0, this, &RotarySetupDialog_Galvo::on_rbChuckRotary_clicked);
    else
        QTimer::singleShot(0, this, &RotarySetupDialog_Galvo::on_rbRollerRotary_clicked);
}

// Brings isChuck, the steps and both diameters in line with the form. The guard on entry and the
// flag raised around the helper stop its writes to the boxes from calling back in here.
void RotarySetupDialog_Galvo::recompute()
{
    if (updating)
        return;
    isChuck = rbChuckRotary->isChecked();
    updating = true;
    stepsPerRotation = float(sbStepsPerRotation->value());
    // diameterEditedLast picks the side that is kept: the diameter boxes when true, the
    // circumference box when false. The results land in diameter and objectDiameter, which done()
    // stores.
    recomputeRotaryDiameters(calculatorForm(), isChuck, diameterEditedLast, diameter, objectDiameter);
    updating = false;
}

RotaryCalculatorForm RotarySetupDialog_Galvo::calculatorForm() const
{
    // Filled by position, so the order must match the fields of RotaryCalculatorForm. The struct
    // carries pointers, and the helpers that receive it act on the live widgets.
    return {lblDiameter, sbDiameter, lblRollerDisclaimer, lblDiameter_2, sbDiameter_2, sbCircumference, lblRotaryImage};
}

// Fits the steps box and the picture to the axis. Without a protocol the unit can't be asked for,
// and both stay as they are.
void RotarySetupDialog_Galvo::applyAxisUnits(int axisId)
{
    if (!protocol)
        return;
    const int k = protocol->RotaryAxisUnits(axisId);
    // When the unit is degrees per rotation, the value is shown but can't be edited.
    sbStepsPerRotation->setEnabled(k != 1);
    const QString picture = axisId == 0   ? QStringLiteral(":/res/graphics/RotaryAxisX.png")
                            : axisId == 1 ? QStringLiteral(":/res/graphics/RotaryAxisY.png")
                                          : QString();
    lblAxisIcon->setPixmap(picture.isEmpty() ? QPixmap()
                                             : QPixmap(picture).scaled(96, 96, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation));
    // An answer other than 0, 1 or 2 keeps the previous label text.
    if (k == 0)
        lblStepsPerRot->setText(tr("mm per rotation"));
    else if (k == 1)
        lblStepsPerRot->setText(tr("degrees per rotation"));
    else if (k == 2)
        lblStepsPerRot->setText(tr("steps per rotation"));
}

void RotarySetupDialog_Galvo::on_rb_AxisX_clicked() { applyAxisUnits(0); }
void RotarySetupDialog_Galvo::on_rb_AxisY_clicked() { applyAxisUnits(1); }

void RotarySetupDialog_Galvo::on_sbDiameter_valueChanged(double)
{
    if (updating)
        return;
    diameterEditedLast = true;
    recompute();
}

void RotarySetupDialog_Galvo::on_sbDiameter_2_valueChanged(double)
{
    if (updating)
        return;
    diameterEditedLast = true;
    recompute();
}

void RotarySetupDialog_Galvo::on_sbCircumference_valueChanged(double)
{
    if (updating)
        return;
    // The circumference is now the value to keep, and the diameter is worked out from it until a
    // diameter box is edited again.
    diameterEditedLast = false;
    recompute();
}

// Stores the number without a recompute, because the diameters do not depend on the steps.
void RotarySetupDialog_Galvo::on_sbStepsPerRotation_valueChanged(double value)
{
    if (updating)
        return;
    stepsPerRotation = float(value);
}

// Keeps minimum at or below maximum by moving the other box: a minimum of 4000 against a maximum
// of 3000 raises the maximum to 4000. It waits for the edit to end, since the partial numbers
// passed while typing would otherwise drag the other speed along.
void RotarySetupDialog_Galvo::on_sbMinSpeed_editingFinished()
{
    if (sbMinSpeed->value() > sbMaxSpeed->value())
        sbMaxSpeed->setValue(sbMinSpeed->value());
}

// The mirror case, where the box just edited wins again: a maximum of 500 against a minimum of
// 1000 lowers the minimum to 500. setValue does not emit editingFinished, so the two handlers
// can't set each other off.
void RotarySetupDialog_Galvo::on_sbMaxSpeed_editingFinished()
{
    if (sbMaxSpeed->value() < sbMinSpeed->value())
        sbMinSpeed->setValue(sbMaxSpeed->value());
}

void RotarySetupDialog_Galvo::on_rbChuckRotary_clicked()
{
    showChuckRotary(calculatorForm(), objectDiameter, updating);
}

void RotarySetupDialog_Galvo::on_rbRollerRotary_clicked() { showRollerRotary(calculatorForm()); }

// The speed boxes have no decimals, so the casts lose nothing. Saving and testing both use this,
// which keeps a test in line with what would be stored.
void RotarySetupDialog_Galvo::readSpeeds()
{
    minSpeed = int(sbMinSpeed->value());
    maxSpeed = int(sbMaxSpeed->value());
    accelTime = int(sbAccelTime->value());
    returnSpeed = int(sbReturnSpeed->value());
}

// Qt routes accept and reject through here, which makes it the place to save. Any result but
// Accepted closes the dialog without touching the stored settings.
void RotarySetupDialog_Galvo::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    enabled = cbEnableRotary->isChecked();
    isChuck = rbChuckRotary->isChecked();
    reverse = cbReverseDirection->isChecked();
    axis = rb_AxisY->isChecked() ? 1 : 0;
    // Refreshes the steps and both diameters from the boxes, so that the members copied below
    // match what the form shows.
    recompute();
    readSpeeds();
    returnToStart = cbReturnToStart->isChecked();
    splitSize = float(sbSplitSize->value());
    splitOverlap = float(sbOverlap->value());
    if (!protocol)
        return;
    // The fields the dialog does not show keep what is stored.
    RotarySettings s;
    // Reading the stored settings first matters for fields such as maxShapeSizeMm and
    // splitByShape, which would otherwise be written back as defaults.
    protocol->GetGalvoRotarySettings(s);
    s.axis = axis;
    s.stepsPerRotation = stepsPerRotation;
    s.minSpeed = minSpeed;
    s.maxSpeed = maxSpeed;
    s.accelTime = accelTime;
    s.returnSpeed = returnSpeed;
    s.reverse = reverse;
    s.returnToStart = returnToStart;
    s.diameterMm = diameter;
    s.objectDiameterMm = objectDiameter;
    s.isChuck = isChuck;
    s.splitSizeMm = splitSize;
    s.splitOverlapMm = splitOverlap;
    // There is no box for this value, so the one loaded earlier is passed back unchanged.
    s.outputCenter = outputCenter;
    // If either write fails, the base done() is not reached and the dialog stays open with the
    // entries intact. The enabled state is sent only after the settings were accepted.
    if (!protocol->SetGalvoRotarySettings(s) || !protocol->SetRotaryEnabled(enabled))
        return;
    QDialog::done(result);
}

void RotarySetupDialog_Galvo::on_pbTest_clicked()
{
    if (!profile || !protocol)
        return;
    // The test uses what the form shows now and saves nothing, so steps and speeds can be tried
    // before pressing OK.
    stepsPerRotation = float(sbStepsPerRotation->value());
    readSpeeds();
    reverse = cbReverseDirection->isChecked();
    ExternalAxisTestMove move;
    move.axis = 0;
    move.minSpeed = minSpeed;
    move.maxSpeed = maxSpeed;
    move.accelTime = accelTime;
    // The distance is one full rotation in the units of the steps box, so the object should come
    // round to its starting mark if the value is right.
    move.distance = stepsPerRotation;
    move.reverse = reverse;
    // The dialog may be destroyed while the test runs. The QPointer then becomes null, and the
    // check afterwards keeps the code from touching a deleted button.
    QPointer<RotarySetupDialog_Galvo> self(this);
    // Blocks a second test from being started on top of the one in progress.
    pbTest->setEnabled(false);
    runExternalAxisTest(protocol, move, testPauseMs);
    if (self)
        pbTest->setEnabled(true);
}
