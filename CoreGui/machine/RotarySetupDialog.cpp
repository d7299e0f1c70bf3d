/*
 * Edits the rotary settings of the machine, with a calculator that keeps diameter and
 * circumference in step. Showing the dialog reads the settings from the protocol and the device
 * profile into the members and then the widgets; OK writes them back through done(). The updating
 * flag marks the times when code, not the user, changes the spin boxes, and their slots do nothing
 * while it is set. diameterEditedLast records which side of the calculator the user typed in, so
 * recompute() knows which value to derive. Settings are written on OK only after a successful
 * read, which settingsRead records.
 */
#include "RotarySetupDialog.h"

#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "JobParameters.h"
#include "Rect2.h"
#include "Protocol.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr float kRotaryPi = 3.1415927f;

} // namespace

// The hover and pressed states are listed with the same picture as the plain state, so the switch
// does not fall back to another look under the mouse.
QString rotarySwitchStyle()
{
    return QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; }"
                          "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, "
                          "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }"
                          "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, "
                          "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }");
}

namespace {

// Works for widgets with a (text, parent) constructor, such as labels and buttons. Spin boxes have
// none, hence rotarySpin(). The object name is what connectSlotsByName() later looks for.
template <class T>
T *rotaryChild(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *w = new T(text, parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QDoubleSpinBox *rotarySpin(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

} // namespace

// Widgets get their starting values before connectSlotsByName() runs at the end, so those values
// do not set off the by-name slots while the form is half built.
RotarySetupDialog::RotarySetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotarySetupDialog"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(464, 413);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *gbRotaryType = new QGroupBox(tr("Rotary Type"), this);
    gbRotaryType->setObjectName(QStringLiteral("gbRotaryType"));
    auto *typeLayout = new QVBoxLayout(gbRotaryType);
    rbChuckRotary = rotaryChild<QRadioButton>(gbRotaryType, "rbChuckRotary", tr("Chuck"));
    rbRollerRotary = rotaryChild<QRadioButton>(gbRotaryType, "rbRollerRotary", tr("Roller"));
    rbChuckRotary->setChecked(true);
    typeLayout->addWidget(rbChuckRotary);
    typeLayout->addWidget(rbRollerRotary);
    cbEnableRotary = rotaryChild<QCheckBox>(this, "cbEnableRotary", tr("Enable Rotary"));
    cbMirrorOutput = rotaryChild<QCheckBox>(this, "cbMirrorOutput", tr("Mirror Output to Rotary"));
    cbMirrorOutput->setToolTip(tr("When enabled, vertically flips all output to the rotary.\nReverses the output "
                                  "without re-wiring, or turning the machine."));
    cbEnableRotary->setStyleSheet(rotarySwitchStyle());
    cbMirrorOutput->setStyleSheet(rotarySwitchStyle());
    lblRotaryImage = rotaryChild<QLabel>(this, "lblRotaryImage");
    lblRotaryImage->setMaximumHeight(192);
    lblRotaryImage->setScaledContents(false);
    lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
    auto *switches = new QVBoxLayout;
    switches->addWidget(gbRotaryType);
    switches->addWidget(cbEnableRotary);
    switches->addWidget(cbMirrorOutput);
    top->addLayout(switches);
    top->addWidget(lblRotaryImage, 1);
    layout->addLayout(top);

    auto *gbRotaryAxis = new QGroupBox(tr("Rotary Axis"), this);
    gbRotaryAxis->setObjectName(QStringLiteral("gbRotaryAxis"));
    auto *axisLayout = new QHBoxLayout(gbRotaryAxis);
    rb_AxisY = rotaryChild<QRadioButton>(gbRotaryAxis, "rb_AxisY", tr("Y Axis"));
    rb_AxisZ = rotaryChild<QRadioButton>(gbRotaryAxis, "rb_AxisZ", tr("Z Axis"));
    rb_AxisAU = rotaryChild<QRadioButton>(gbRotaryAxis, "rb_AxisAU", tr("A Axis"));
    rb_AxisBV = rotaryChild<QRadioButton>(gbRotaryAxis, "rb_AxisBV", tr("B Axis"));
    rb_AxisY->setChecked(true);
    for (QRadioButton *b : {rb_AxisY, rb_AxisZ, rb_AxisAU, rb_AxisBV})
        axisLayout->addWidget(b);
    pbTest = rotaryChild<QPushButton>(gbRotaryAxis, "pbTest", tr("Test"));
    pbTest->setAutoDefault(false);
    axisLayout->addWidget(pbTest);
    layout->addWidget(gbRotaryAxis);

    auto *grid = new QGridLayout;
    lblStepsPerRot = rotaryChild<QLabel>(this, "lblStepsPerRot", tr("Steps per Rotation"));
    sbStepsPerRotation = rotarySpin(this, "sbStepsPerRotation");
    sbStepsPerRotation->setDecimals(2);
    sbStepsPerRotation->setRange(0.0, 1000000.0);
    sbStepsPerRotation->setSingleStep(20.0);
    sbStepsPerRotation->setValue(100.0);
    lblDiameter = rotaryChild<QLabel>(this, "lblDiameter", tr("Roller or Object Diameter"));
    sbDiameter = rotarySpin(this, "sbDiameter");
    lblRollerDisclaimer = rotaryChild<QLabel>(
            this, "lblRollerDisclaimer",
            tr("For a roller rotary the values below are not required.\nThis is just a useful calculator."));
    lblDiameter_2 = rotaryChild<QLabel>(this, "lblDiameter_2", tr("Object Diameter"));
    sbDiameter_2 = rotarySpin(this, "sbDiameter_2");
    lblCircumference = rotaryChild<QLabel>(this, "lblCircumference", tr("Circumference"));
    sbCircumference = rotarySpin(this, "sbCircumference");
    SetupDistanceSpinBox(sbDiameter, 0.0f, 1000.0f, 5.0f, 3);
    SetupDistanceSpinBox(sbDiameter_2, 0.0f, 1000.0f, 5.0f, 3);
    // The limit leaves room for the circumference of the largest diameter, 1000 x 3.1415927 =
    // 3141.6. With a lower one the box would clamp the calculated value.
    SetupDistanceSpinBox(sbCircumference, 0.0f, 3150.0f, 5.0f, 3);
    for (QDoubleSpinBox *b : {sbDiameter, sbDiameter_2, sbCircumference})
        b->setSuffix(QLatin1Char(' ') + DistanceUnitLabel);
    sbDiameter->setValue(50.0 * DistanceScale);
    sbDiameter_2->setValue(50.0 * DistanceScale);
    grid->addWidget(lblStepsPerRot, 0, 0);
    grid->addWidget(sbStepsPerRotation, 0, 1);
    grid->addWidget(lblDiameter, 1, 0);
    grid->addWidget(sbDiameter, 1, 1);
    grid->addWidget(lblRollerDisclaimer, 2, 0, 1, 2);
    grid->addWidget(lblDiameter_2, 3, 0);
    grid->addWidget(sbDiameter_2, 3, 1);
    grid->addWidget(lblCircumference, 4, 0);
    grid->addWidget(sbCircumference, 4, 1);
    layout->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    lblStatus = rotaryChild<QLabel>(this, "lblStatus", tr("Status"));
    lblStatus->setFrameShape(QFrame::StyledPanel);
    lblStatus->setFrameShadow(QFrame::Sunken);
    pbReadSettings = rotaryChild<QPushButton>(this, "pbReadSettings", tr("Read Settings"));
    pbReadSettings->setAutoDefault(false);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(pbReadSettings);
    bottom->addWidget(buttonBox);
    layout->addLayout(bottom);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

// Gives the axis number the protocol calls use: 1 Y, 2 Z, 3 A, 4 B. Y is the fallback when none of
// the other three is checked.
int RotarySetupDialog::axisFromButtons() const
{
    if (rb_AxisBV->isChecked())
        return 4;
    if (rb_AxisAU->isChecked())
        return 3;
    if (rb_AxisZ->isChecked())
        return 2;
    return 1;
}

// Unit code 1 means the axis counts in degrees, where a turn is fixed at 360. Without a protocol
// the answer is false and the typed value counts.
bool RotarySetupDialog::degreesAxis(int axisId) const
{
    return protocol && protocol->RotaryAxisUnits(axisId) == 1;
}

// Reads again on each show until a read has succeeded; after that the form keeps what it holds.
// The status line and the read button are hidden when the protocol needs no connection for its
// rotary settings.
void RotarySetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (settingsRead)
        return;
    if (protocol && !protocol->RotaryNeedsConnection()) {
        lblStatus->hide();
        pbReadSettings->hide();
    }
    on_pbReadSettings_clicked();
}

void RotarySetupDialog::on_pbReadSettings_clicked()
{
    // Starts from fixed defaults, so a read without a profile or protocol still leaves usable
    // numbers on the form. mirror and isChuck are not reset and keep their earlier values until
    // the profile is asked.
    enabled = false;
    diameterEditedLast = true;
    axis = 1;
    stepsPerRotation = 360.0f;
    diameter = 50.0f;
    objectDiameter = 50.0f;
    bool ok = false;
    if (profile && protocol) {
        if (protocol->RotaryNeedsConnection()) {
            ok = protocol->GetRotarySettings(enabled, axis, stepsPerRotation, diameter);
            lblStatus->setText(ok ? tr("Settings read from controller successfully")
                                  : tr("Error: Settings could not be read from controller"));
        } else {
            // With no connection needed the result is not looked at: the read counts as done, so
            // OK may save.
            protocol->GetRotarySettings(enabled, axis, stepsPerRotation, diameter);
            ok = true;
        }
        profile->GetBool("mirrorRotaryOutput", mirror);
        profile->GetBool("rotaryIsChuck", isChuck);
        profile->GetFloat("rotaryObjDiameter", objectDiameter);
    }
    // Filling the boxes emits valueChanged. Without this hold, the first one set would start a
    // recompute from a form that is only partly filled.
    updating = true;
    rbChuckRotary->setChecked(isChuck);
    rbRollerRotary->setChecked(!isChuck);
    cbMirrorOutput->setChecked(mirror);
    cbEnableRotary->setChecked(enabled);
    QRadioButton *axes[] = {rb_AxisY, rb_AxisZ, rb_AxisAU, rb_AxisBV};
    for (int id = 1; id <= 4; ++id)
        if (axis == id)
            axes[id - 1]->setChecked(true);
    // Unsupported axes are greyed out, but the B axis is hidden altogether.
    if (protocol) {
        for (int id = 1; id <= 4; ++id)
            axes[id - 1]->setEnabled(protocol->SupportsRotaryAxis(id));
        rb_AxisBV->setVisible(protocol->SupportsRotaryAxis(4));
    }
    sbStepsPerRotation->setValue(stepsPerRotation);
    sbDiameter->setValue(diameter * DistanceScale);
    // For a chuck the box is hidden, and showChuckRotary() fills it later.
    if (!isChuck)
        sbDiameter_2->setValue(objectDiameter * DistanceScale);
    updating = false;
    // Runs after the hold is lifted, so the 360 it may put in the steps box also reaches
    // stepsPerRotation through that box's slot.
    applyAxisUnits(axis);
    settingsRead = ok;
    // Fills in the circumference, which is not read from anywhere: a diameter of 50 gives 157.08.
    recompute();
    // The labels and picture are switched once control is back in the event loop. As the dialog is
    // the timer's context, the call is dropped if the dialog is gone by then.
    if (isChuck)
        QTimer::singleShot(0, this, &RotarySetupDialog::on_rbChuckRotary_clicked);
    else
        QTimer::singleShot(0, this, &RotarySetupDialog::on_rbRollerRotary_clicked);
}

// The values are matched by position, so their order has to follow the members of
// RotaryCalculatorForm.
RotaryCalculatorForm RotarySetupDialog::calculatorForm() const
{
    return {lblDiameter, sbDiameter, lblRollerDisclaimer, lblDiameter_2, sbDiameter_2, sbCircumference, lblRotaryImage};
}

// Derives one side of the calculator from the other. With a chuck, a diameter of 50 gives a
// circumference of 157.08, and a typed circumference of 314.16 gives a diameter of 100. With a
// roller, the circumference belongs to the object and the roller diameter is only read from its
// own box. The caller must hold back its valueChanged slots, since the setValue() calls here would
// otherwise look like typing and flip diameterEditedLast.
void recomputeRotaryDiameters(const RotaryCalculatorForm &form, bool isChuck, bool diameterEditedLast,
                              float &diameter, float &objectDiameter)
{
    if (diameterEditedLast) {
        diameter = float(form.sbDiameter->value()) / DistanceScale;
        if (isChuck) {
            form.sbCircumference->setValue(double(diameter * kRotaryPi * DistanceScale));
        } else {
            objectDiameter = float(form.sbDiameter_2->value()) / DistanceScale;
            form.sbCircumference->setValue(double(objectDiameter * kRotaryPi * DistanceScale));
        }
    } else {
        // The circumference box is read but not written in this branch, so what the user typed is
        // not reformatted under the cursor.
        const float d = float(form.sbCircumference->value()) / DistanceScale / kRotaryPi;
        if (isChuck) {
            diameter = d;
            form.sbDiameter->setValue(double(d * DistanceScale));
        } else {
            diameter = float(form.sbDiameter->value()) / DistanceScale;
            form.sbDiameter_2->setValue(double(d * DistanceScale));
            objectDiameter = d;
        }
    }
}

void showChuckRotary(const RotaryCalculatorForm &form, float objectDiameter, bool &holdUpdates)
{
    form.lblDiameter->setText(RotarySetupDialog::tr("Object Diameter"));
    form.lblRollerDisclaimer->hide();
    form.lblDiameter_2->setText(RotarySetupDialog::tr("-- unused --"));
    form.sbDiameter_2->hide();
    form.lblDiameter_2->hide();
    // The old state is put back instead of false, so a caller that already holds updates keeps its
    // hold after this returns.
    const bool held = holdUpdates;
    holdUpdates = true;
    // The hidden box still gets the object diameter, so a switch to the roller starts from the
    // known value.
    form.sbDiameter_2->setValue(objectDiameter * DistanceScale);
    holdUpdates = held;
    form.lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
}

// Changes only labels, visibility and picture. No value is written, so updates need no hold here.
void showRollerRotary(const RotaryCalculatorForm &form)
{
    form.lblDiameter->setText(RotarySetupDialog::tr("Roller Diameter"));
    form.lblRollerDisclaimer->show();
    form.lblDiameter_2->setText(RotarySetupDialog::tr("Object Diameter"));
    form.sbDiameter_2->show();
    form.lblDiameter_2->show();
    form.lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/RollerRotary.png")));
}

// Brings the members up to date with the form. The flag is both guard and hold: a slot set off by
// the boxes written here returns at once instead of calling back in. isChuck is taken from the
// radio button here because the type buttons' own slots only change how the form looks.
void RotarySetupDialog::recompute()
{
    if (updating)
        return;
    isChuck = rbChuckRotary->isChecked();
    updating = true;
    stepsPerRotation = float(sbStepsPerRotation->value());
    if (degreesAxis(axisFromButtons()))
        stepsPerRotation = 360.0f;
    recomputeRotaryDiameters(calculatorForm(), isChuck, diameterEditedLast, diameter, objectDiameter);
    updating = false;
}

// Shows what the steps box counts for this axis: code 0 is mm, 1 degrees, 2 steps. For degrees the
// box is locked at 360. Another code leaves the label as it was.
void RotarySetupDialog::applyAxisUnits(int axisId)
{
    if (!protocol)
        return;
    const int k = protocol->RotaryAxisUnits(axisId);
    sbStepsPerRotation->setEnabled(k != 1);
    if (k == 0) {
        lblStepsPerRot->setText(tr("mm per rotation"));
    } else if (k == 1) {
        lblStepsPerRot->setText(tr("degrees per rotation"));
        sbStepsPerRotation->setValue(360.0);
    } else if (k == 2) {
        lblStepsPerRot->setText(tr("steps per rotation"));
    }
}

// The axis buttons change only the unit display. The choice itself is read by axisFromButtons()
// when it is needed, so the numbers here must match the ones it returns.
void RotarySetupDialog::on_rb_AxisY_clicked() { applyAxisUnits(1); }
void RotarySetupDialog::on_rb_AxisZ_clicked() { applyAxisUnits(2); }
void RotarySetupDialog::on_rb_AxisAU_clicked() { applyAxisUnits(3); }
void RotarySetupDialog::on_rb_AxisBV_clicked() { applyAxisUnits(4); }

void RotarySetupDialog::on_sbDiameter_valueChanged(double)
{
    if (updating)
        return;
    diameterEditedLast = true;
    recompute();
}

// The object diameter counts as a diameter edit too, so for a roller the circumference follows it.
void RotarySetupDialog::on_sbDiameter_2_valueChanged(double)
{
    if (updating)
        return;
    diameterEditedLast = true;
    recompute();
}

// Makes the circumference the source: recompute() now derives the object's diameter from it until
// a diameter box is edited.
void RotarySetupDialog::on_sbCircumference_valueChanged(double)
{
    if (updating)
        return;
    diameterEditedLast = false;
    recompute();
}

// No recompute is needed, as the steps do not enter the diameter calculation.
void RotarySetupDialog::on_sbStepsPerRotation_valueChanged(double value)
{
    if (updating)
        return;
    stepsPerRotation = degreesAxis(axisFromButtons()) ? 360.0f : float(value);
}

// updating is passed by reference, so the value put in the hidden box is not taken for an edit.
void RotarySetupDialog::on_rbChuckRotary_clicked()
{
    showChuckRotary(calculatorForm(), objectDiameter, updating);
    update();
}

void RotarySetupDialog::on_rbRollerRotary_clicked()
{
    showRollerRotary(calculatorForm());
    update();
}

// accept() leads to done(), which does the writing and decides whether the dialog may close.
void RotarySetupDialog::on_buttonBox_accepted()
{
    accept();
}

// Closing goes through here for both OK and Cancel. On Cancel, or when the settings were not read,
// it closes without writing. If the write to the protocol fails, it returns before
// QDialog::done(), so the dialog stays open with the error shown.
void RotarySetupDialog::done(int result)
{
    if (result != QDialog::Accepted || !settingsRead) {
        QDialog::done(result);
        return;
    }
    enabled = cbEnableRotary->isChecked();
    mirror = cbMirrorOutput->isChecked();
    // Picks up the current boxes and rotary type, so the values written below match the form.
    recompute();
    if (profile) {
        profile->SetBool("mirrorRotaryOutput", mirror);
        profile->SetBool("rotaryIsChuck", isChuck);
        // For a chuck the profile keeps its stored object diameter, ready for the next use of a
        // roller.
        if (!isChuck)
            profile->SetFloat("rotaryObjDiameter", objectDiameter);
    }
    if (!protocol || !protocol->SetRotarySettings(enabled, axisFromButtons(), stepsPerRotation, diameter)) {
        lblStatus->setText(tr("Error: Settings could not be written to controller"));
        return;
    }
    // Mirroring is passed on only while the rotary is on; with the rotary off the callback gets
    // false even if the switch is set.
    if (setRotaryOutputMirror)
        setRotaryOutputMirror(enabled && mirror);
    QDialog::done(result);
}

// Turns the rotary on with the values on the form, runs a frame and then sets the earlier on/off
// state and axis again. The restored pair comes from the members, which the switch and the axis
// buttons do not change by themselves.
void RotarySetupDialog::on_pbTest_clicked()
{
    if (!profile)
        return;
    const bool keptEnabled = enabled;
    const int keptAxis = axis;
    const bool keptChuck = isChuck;
    recompute();
    const int testAxis = axisFromButtons();
    if (protocol && protocol->SetRotarySettings(true, testAxis, stepsPerRotation, diameter)) {
        // The job carries the same axis, steps and diameter that were just written, so the frame
        // and the controller agree. With a diameter of 50 the frame is 157.08 high.
        JobParameters job;
        job.startX = 0.0f;
        job.startY = 0.0f;
        job.originMode = 0;
        job.anchorX = 0;
        job.anchorY = 2;
        job.rotaryMode = true;
        job.rotaryAxis = testAxis;
        job.rotarySteps = stepsPerRotation;
        job.rotaryDiameter = diameter;
        // One full turn of the object beside a 20 mm stroke, with the laser off.
        protocol->ShowFrame(Rect2(0.0f, 0.0f, 20.0f, diameter * kRotaryPi), job, 30.0f, 0.0f, false, false);
        if (!protocol->SetRotarySettings(keptEnabled, keptAxis, stepsPerRotation, diameter))
            lblStatus->setText(tr("Error: Settings could not be restored to controller after test run"));
        isChuck = keptChuck;
    } else {
        lblStatus->setText(tr("Error: Settings could not be written to controller"));
    }
}
