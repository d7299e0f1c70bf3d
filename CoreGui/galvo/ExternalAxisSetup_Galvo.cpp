/*
 * Edits the motion settings of two external axes, numbered 0 and 1, and can run a test move with
 * them. The first show reads both records from the protocol. One record at a time is copied into a
 * working set, which fills the form and is read back from it. Accepting the dialog sends both
 * records to the protocol.
 */
#include "ExternalAxisSetup_Galvo.h"
#include "ui_ExternalAxisSetup_Galvo.h"

#include "ExternalAxisTest.h"
#include "Protocol.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

ExternalAxisSetup_Galvo::ExternalAxisSetup_Galvo(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_ExternalAxisSetup_Galvo>())
{
    ui->setupUi(this);
    working = defaultMotor();
    // Both records start from the defaults, so the form has values to show even when no protocol
    // is set.
    records[0] = records[1] = working;
}

// Defined here, where the included ui header makes the form class complete, as its deletion
// requires.
ExternalAxisSetup_Galvo::~ExternalAxisSetup_Galvo() = default;

ExternalAxisSettings ExternalAxisSetup_Galvo::defaultMotor()
{
    ExternalAxisSettings m;
    m.axis = 0;
    m.steps = 5000.0f;
    m.minSpeed = 500;
    m.maxSpeed = 3000;
    m.accelTime = 100;
    m.returnSpeed = 3000;
    m.homeSpeed = 500;
    m.homeTimeout = 10;
    m.isRotary = true;
    m.reverse = false;
    m.returnToStart = true;
    m.doHome = false;
    return m;
}

ExternalAxisTestMove ExternalAxisSetup_Galvo::testMove(const ExternalAxisSettings &motor, int index)
{
    ExternalAxisTestMove move;
    // The selected motor moves, not always the first.
    move.axis = index;
    move.minSpeed = motor.minSpeed;
    move.maxSpeed = motor.maxSpeed;
    move.accelTime = motor.accelTime;
    // A rotary axis makes one full turn and a linear one travels 50 mm: 5000 steps per rotation
    // gives 5000 steps, while 200 steps per mm gives 10000.
    move.distance = motor.steps * (motor.isRotary ? 1.0f : 50.0f);
    move.reverse = motor.reverse;
    return move;
}

void ExternalAxisSetup_Galvo::showEvent(QShowEvent * /*event*/)
{
    // The protocol is read on the first show only; later shows keep the records already held here.
    if (loaded)
        return;
    if (protocol) {
        protocol->GetExternalAxisSettings(records[0], 0);
        protocol->GetExternalAxisSettings(records[1], 1);
    }
    // The number indexes a two-element array below, so anything else falls back to the first
    // motor.
    if (motor != 0 && motor != 1)
        motor = 0;
    working = records[motor];
    fillForm();
    loaded = true;
}

void ExternalAxisSetup_Galvo::fillForm()
{
    // Setting the radio buttons emits their toggled signals; this flag stops the handler from
    // refilling a half-filled form.
    updating = true;
    ui->rbMotor1->setChecked(motor == 0);
    ui->rbMotor2->setChecked(motor == 1);
    ui->rbRotating->setChecked(working.isRotary);
    ui->rbLinear->setChecked(!working.isRotary);
    ui->lblStepsPerUnit->setText(working.isRotary ? tr("Steps per rotation") : tr("Steps per mm"));
    ui->sbStepsPerUnit->setValue(working.steps);
    ui->cbReverseAxis->setChecked(working.reverse);
    ui->sbMinSpeed->setValue(working.minSpeed);
    ui->sbMaxSpeed->setValue(working.maxSpeed);
    ui->sbAccelTime->setValue(working.accelTime);
    ui->cbReturnToStart->setChecked(working.returnToStart);
    ui->sbReturnSpeed->setValue(working.returnSpeed);
    ui->sbReturnSpeed->setEnabled(working.returnToStart);
    ui->cbHomeAxis->setChecked(working.doHome);
    ui->sbHomeSpeed->setValue(working.homeSpeed);
    ui->sbHomeTimeout->setValue(working.homeTimeout);
    ui->sbHomeSpeed->setEnabled(working.doHome);
    ui->sbHomeTimeout->setEnabled(working.doHome);
    updating = false;
}

void ExternalAxisSetup_Galvo::readForm()
{
    working.isRotary = ui->rbRotating->isChecked();
    working.steps = float(ui->sbStepsPerUnit->value());
    working.reverse = ui->cbReverseAxis->isChecked();
    working.minSpeed = ui->sbMinSpeed->value();
    working.maxSpeed = ui->sbMaxSpeed->value();
    working.accelTime = ui->sbAccelTime->value();
    working.returnToStart = ui->cbReturnToStart->isChecked();
    working.returnSpeed = ui->sbReturnSpeed->value();
    working.doHome = ui->cbHomeAxis->isChecked();
    working.homeSpeed = ui->sbHomeSpeed->value();
    working.homeTimeout = ui->sbHomeTimeout->value();
    if (motor == 0 || motor == 1)
        records[motor] = working;
}

void ExternalAxisSetup_Galvo::selectMotor(int index)
{
    if (updating)
        return;
    if (motor == 0 || motor == 1)
        records[motor] = working;
    motor = index;
    working = records[index];
    fillForm();
}

void ExternalAxisSetup_Galvo::on_rbMotor1_clicked() { selectMotor(0); }
void ExternalAxisSetup_Galvo::on_rbMotor2_clicked() { selectMotor(1); }

void ExternalAxisSetup_Galvo::on_rbRotating_toggled(bool checked)
{
    if (updating)
        return;
    // The refill swaps the label between rotation and mm, but the steps number is not converted.
    working.isRotary = checked;
    fillForm();
}

void ExternalAxisSetup_Galvo::on_cbReturnToStart_stateChanged(int arg1)
{
    ui->sbReturnSpeed->setEnabled(arg1 != 0);
}

void ExternalAxisSetup_Galvo::on_ExternalAxisSetup_Galvo_accepted()
{
    // Runs before the protocol check, so the records take the form's values even when nothing can
    // be sent.
    readForm();
    if (!protocol)
        return;
    protocol->SetExternalAxisSettings(records[0], 0);
    protocol->SetExternalAxisSettings(records[1], 1);
}

// QDialog routes Escape and the window's close button through here, so returning early keeps the
// dialog open.
void ExternalAxisSetup_Galvo::reject()
{
    // Closing mid-test would leave the motor away from where it started.
    if (testing)
        return;
    QDialog::reject();
}

void ExternalAxisSetup_Galvo::on_pbTest_clicked()
{
    if (!profile || !protocol || testing)
        return;
    readForm();
    // Becomes null if the dialog is destroyed during the test, when touching any member afterwards
    // would be use of freed memory.
    QPointer<ExternalAxisSetup_Galvo> self(this);
    // Set before the move starts, as it blocks both a second test and closing.
    testing = true;
    ui->pbTest->setEnabled(false);
    ui->buttonBox->setEnabled(false);
    // The move uses the values just read from the form, without storing them through the protocol
    // first.
    runExternalAxisTest(protocol, testMove(working, motor), testPauseMs);
    if (!self)
        return;
    testing = false;
    ui->pbTest->setEnabled(true);
    ui->buttonBox->setEnabled(true);
}
