/*
 * Runs one job repeatCount times with an external axis moved between the runs, as a state machine
 * that runStep advances on each tick. The usual path is 1, 2 (move), 3 (wait for the axis), 6
 * (settle), 7 (start the job) and 8 (wait for its end), back to 2 for the next run, then 4
 * (return), 5 and 0. Positions are kept twice: axisSteps and startSteps count motor steps, while
 * position holds turns for a rotating axis and millimetres for a straight one. loadAxisSettings
 * fills axisConfig, from which the moves are worked out.
 */
#include "RepeatMarking_Galvo.h"

#include "DeviceProfile.h"
#include "ExternalAxisSetup_Galvo.h"
#include "MessageBoxes.h"
#include "NamedWidget.h"
#include "Protocol.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

int RepeatMarking_Galvo::motorIndex = 0;

RepeatMarking_Galvo::RepeatMarking_Galvo(QWidget *parent) : GalvoRunDialog(parent)
{
    setObjectName(QStringLiteral("RepeatMarking_Galvo"));
    setWindowTitle(tr("Repeat Marking"));
    axisConfig = ExternalAxisSetup_Galvo::defaultMotor();
    auto *layout = new QVBoxLayout(this);
    auto *groupBox = new QGroupBox(tr("Setup"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);
    sbRepCount = new QSpinBox(groupBox);
    sbRepCount->setObjectName(QStringLiteral("sbRepCount"));
    sbRepCount->setRange(1, 999999);
    sbIncrement = new QDoubleSpinBox(groupBox);
    sbIncrement->setObjectName(QStringLiteral("sbIncrement"));
    sbIncrement->setRange(0.0, 360.0);
    sbIncrement->setSingleStep(1.0);
    sbIncrement->setDecimals(2);
    sbIncrement->setValue(90.0);
    sbIncrement->setSuffix(tr("deg"));
    pbCalc = namedWidget<QPushButton>(groupBox, "pbCalc", tr("Calculate"));
    pbCalc->setToolTip(tr("Calculate the increment needed for a complete rotation in 'rotate' mode"));
    sbPauseAfterMove = new QSpinBox(groupBox);
    sbPauseAfterMove->setObjectName(QStringLiteral("sbPauseAfterMove"));
    sbPauseAfterMove->setRange(0, 5000);
    sbPauseAfterMove->setSingleStep(10);
    sbPauseAfterMove->setSuffix(tr("ms"));
    sbCompleted = new QSpinBox(groupBox);
    sbCompleted->setObjectName(QStringLiteral("sbCompleted"));
    sbCompleted->setRange(0, 999999);
    const QString completedTip =
            tr("Number of completed runs - Automatically increments to track how many completed parts have been run.");
    sbCompleted->setToolTip(completedTip);
    auto *completed = namedWidget<QLabel>(groupBox, "label", tr("Completed:"));
    completed->setToolTip(completedTip);
    auto *clear = namedWidget<QPushButton>(groupBox, "pbClearCount", tr("Clear"));
    clear->setToolTip(tr("Zero the 'Completed' parts value"));
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblRepCount", tr("Count")), 0, 0);
    grid->addWidget(sbRepCount, 0, 1);
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblIncrement", tr("Increment")), 1, 0);
    grid->addWidget(sbIncrement, 1, 1);
    grid->addWidget(pbCalc, 1, 2);
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblPause", tr("Pause after move")), 2, 0);
    grid->addWidget(sbPauseAfterMove, 2, 1);
    grid->addWidget(completed, 3, 0);
    grid->addWidget(sbCompleted, 3, 1);
    grid->addWidget(clear, 3, 2);
    layout->addWidget(groupBox);

    auto *jog = new QHBoxLayout;
    lblPosition = namedWidget<QLabel>(this, "lblPosition", tr("Pos:"));
    sbJogDist = new QDoubleSpinBox(this);
    sbJogDist->setObjectName(QStringLiteral("sbJogDist"));
    sbJogDist->setRange(0.0, 5000.0);
    sbJogDist->setSingleStep(2.5);
    sbJogDist->setDecimals(2);
    sbJogDist->setValue(5.0);
    jog->addWidget(lblPosition);
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogNeg", tr("Jog <<")));
    jog->addWidget(sbJogDist);
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogPos", tr("Jog >>")));
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogZero", tr("Go to Zero")));
    jog->addWidget(namedWidget<QPushButton>(this, "pbSetZero", tr("Set Zero")));
    layout->addLayout(jog);

    auto *run = new QHBoxLayout;
    auto *setup = namedWidget<QPushButton>(this, "pbSetup", tr("Setup"));
    setup->setAutoDefault(false);
    run->addWidget(setup);
    addRunButtons(run, QStringLiteral(":/res/icons/frame-all-128.png"));
    layout->addLayout(run);
    addStatusLabel(layout);
    addCloseButton(layout);
    // Slots are connected by object name, so this comes after the named widgets exist. The
    // dialog's own name counts too: on_RepeatMarking_Galvo_finished is connected through the name
    // set at the top.
    QMetaObject::connectSlotsByName(this);
}

RepeatMarking_Galvo::~RepeatMarking_Galvo() = default;

void RepeatMarking_Galvo::firstShown()
{
    if (deviceProfile) {
        deviceProfile->GetInt("RepeatMark_Motor", motorIndex);
        deviceProfile->GetInt("RepeatMark_Count", repeatCount);
        deviceProfile->GetFloat("RepeatMark_Increment", increment);
        deviceProfile->GetInt("RepeatMark_Delay", pauseAfterMove);
        deviceProfile->GetBool("RepeatMark_Return", returnFlag);
    }
    // Only motors 0 and 1 are accepted: a stored 2 becomes 0 before the axis settings are asked
    // for.
    if (motorIndex != 0 && motorIndex != 1)
        motorIndex = 0;
    loadAxisSettings();
}

void RepeatMarking_Galvo::loadAxisSettings()
{
    if (protocol)
        protocol->GetExternalAxisSettings(axisConfig, motorIndex);
    sbRepCount->setValue(repeatCount);
    sbIncrement->setValue(increment);
    sbPauseAfterMove->setValue(pauseAfterMove);
    sbJogDist->setSuffix(axisConfig.isRotary ? tr("deg") : tr("mm"));
    axisSteps = 0;
    // The position read here becomes the start of the next sequence; a failed read counts as 0.
    // With 3200 steps per turn, 800 steps give a position of 0.25, shown as 90.0 degrees.
    if (!protocol || !protocol->GetExternalAxisPosition(motorIndex, 500, axisSteps))
        axisSteps = 0;
    startSteps = axisSteps;
    position = axisConfig.steps > 0.0f ? float(axisSteps) / axisConfig.steps : 0.0f;
    showPosition();
    pbCalc->setEnabled(axisConfig.isRotary);
}

void RepeatMarking_Galvo::readForm()
{
    repeatCount = sbRepCount->value();
    increment = float(sbIncrement->value());
    pauseAfterMove = sbPauseAfterMove->value();
}

void RepeatMarking_Galvo::showPosition()
{
    if (axisConfig.isRotary)
        lblPosition->setText(tr("Pos: %0%1")
                                     .arg(double(position * 360.0f), 0, 'f', 1, QLatin1Char('0'))
                                     .arg(tr("deg", "degrees, abbreviation")));
    else
        lblPosition->setText(tr("Pos: %0%1").arg(double(position), 0, 'f', 2, QLatin1Char('0')).arg(tr("mm")));
}

// The result is ignored, so the entries are kept when the dialog is cancelled as well.
void RepeatMarking_Galvo::on_RepeatMarking_Galvo_finished(int)
{
    readForm();
    if (!deviceProfile)
        return;
    deviceProfile->SetInt("RepeatMark_Motor", motorIndex);
    deviceProfile->SetInt("RepeatMark_Count", repeatCount);
    deviceProfile->SetFloat("RepeatMark_Increment", increment);
    deviceProfile->SetInt("RepeatMark_Delay", pauseAfterMove);
    deviceProfile->SetBool("RepeatMark_Return", returnFlag);
}

void RepeatMarking_Galvo::on_pbSetup_clicked()
{
    ExternalAxisSetup_Galvo setup(this);
    setup.protocol = protocol;
    setup.profile = deviceProfile;
    setup.motor = motorIndex;
    if (setup.exec() == QDialog::Accepted) {
        motorIndex = setup.motor;
        loadAxisSettings();
    }
}

void RepeatMarking_Galvo::on_pbCalc_clicked()
{
    if (!axisConfig.isRotary)
        return;
    readForm();
    // The count box starts at 1, so this does not divide by zero; 8 runs give 45 degrees.
    increment = 360.0f / float(repeatCount);
    sbIncrement->setValue(increment);
}

void RepeatMarking_Galvo::jogBy(float distance)
{
    if (!protocol)
        return;
    const float next = position + (axisConfig.isRotary ? distance / 360.0f : distance);
    // The move is the difference of two rounded positions, so rounding does not add up over many
    // jogs. With 3200 steps per turn, three jogs of 5 degrees (44.44 steps) from zero move 44, 45
    // and 44 steps, 133 in all for 133.33.
    const int move = int(roundf(next * axisConfig.steps) - roundf(position * axisConfig.steps));
    // The selected motor moves; the stored axis number is the board's own.
    if (protocol->MoveExternalAxis(motorIndex, axisConfig.minSpeed, axisConfig.maxSpeed, axisConfig.accelTime, move,
                                   true))
        position = next;
    showPosition();
}

void RepeatMarking_Galvo::on_pbJogPos_clicked() { jogBy(float(sbJogDist->value())); }
void RepeatMarking_Galvo::on_pbJogNeg_clicked() { jogBy(-float(sbJogDist->value())); }

void RepeatMarking_Galvo::on_pbJogZero_clicked()
{
    if (protocol && protocol->MoveExternalAxis(motorIndex, axisConfig.minSpeed, axisConfig.maxSpeed,
                                               axisConfig.accelTime, -int(roundf(position * axisConfig.steps)), true))
        position = 0.0f;
    showPosition();
}

void RepeatMarking_Galvo::on_pbSetZero_clicked()
{
    // A move of 0 steps leaves the axis where it is; once the machine takes it, this place becomes
    // zero and the start of the next sequence.
    if (protocol && protocol->MoveExternalAxis(motorIndex, axisConfig.minSpeed, axisConfig.maxSpeed,
                                               axisConfig.accelTime, 0, true)) {
        startSteps = axisSteps = 0;
        position = 0.0f;
    }
    showPosition();
}

void RepeatMarking_Galvo::on_pbClearCount_clicked() { sbCompleted->clear(); }

void RepeatMarking_Galvo::on_pbFrame_clicked()
{
    if (!protocol || !protocol->IsGalvo() || !runAdvancedFrame || runState != 0)
        return;
    // A start asked for while framing goes through on_pbStart_clicked, so its checks of
    // connection, door and motor steps apply here too.
    if (runAdvancedFrame())
        on_pbStart_clicked();
}

void RepeatMarking_Galvo::on_pbStart_clicked()
{
    if (!protocol || !protocol->IsConnected() || runState != 0)
        return;
    if (refuseWithDoorOpen())
        return;
    readForm();
    // Written as a negated comparison, this refuses NaN as well as 0. runStep divides by steps, so
    // a run must not begin without a positive value.
    if (!(axisConfig.steps > 0.0f)) {
        ShowWarningMessage(tr("Repeat Marking"), tr("Set the steps of the motor in Setup first."), false, true,
                           this);
        return;
    }
    pbStart->setEnabled(false);
    beginRun(1);
}

int RepeatMarking_Galvo::targetOf(int run) const
{
    // Each target is worked out from the start, not from the last position, so rounding does not
    // add up. At 3200 steps per turn and 90 degrees, runs 0 to 3 go to 0, 800, 1600 and 2400
    // steps, or to the negatives when reverse is set, plus startSteps.
    double steps = double(axisConfig.steps) * double(increment) * double(run);
    if (axisConfig.isRotary)
        steps /= 360.0;
    int target = int(roundf(float(steps)));
    if (axisConfig.reverse)
        target = -target;
    return target + startSteps;
}

int RepeatMarking_Galvo::returnMove() const
{
    const int delta = startSteps - axisSteps;
    if (!axisConfig.isRotary)
        return delta;
    const int s = int(axisConfig.steps);
    if (s <= 0)
        return delta;
    // Whole turns are dropped and the shorter way is taken. With 3200 steps per turn and the axis
    // 2400 past the start, delta is -2400, a is 2400 and s - a is 800, so the axis goes on by 800
    // rather than back by 2400. At exactly half a turn the move goes against the sign of delta.
    const int r = delta % s;
    const int a = std::abs(r);
    if (a < s - a)
        return r;
    return delta >= 0 ? a - s : s - a;
}

void RepeatMarking_Galvo::runStep()
{
    // Without a protocol the run goes straight to its end, because the states from 2 on use it.
    if (!protocol)
        runState = 0;
    switch (runState) {
    case 0:
        endRun();
        return;
    case 1:
        runIndex = 0;
        JobSequenceActive = true;
        runState = 2;
        return;
    case 2: {
        if (protocol->IsBusy() || takePendingStop())
            return;
        const int target = targetOf(runIndex);
        // The first run after the settings are loaded finds the axis at its target already, so it
        // needs no move and skips the settling pause too. An increment of 0 does the same for each
        // later run.
        if (target == axisSteps) {
            runState = 7;
            return;
        }
        // The target is absolute but the machine is given the difference. When it refuses, the
        // state stays 2 and the same move is tried on the next tick.
        if (protocol->MoveExternalAxis(motorIndex, axisConfig.minSpeed, axisConfig.maxSpeed, axisConfig.accelTime,
                                       target - axisSteps, true)) {
            axisSteps = target;
            position = float(target) / axisConfig.steps;
            showPosition();
            lblStatus->setText(tr("Processing run %0 of %1").arg(runIndex + 1).arg(repeatCount));
            runState = 3;
        }
        return;
    }
    case 3:
        if (machineMoving())
            return;
        moveTimer.start();
        runState = 6;
        return;
    case 6:
        if (takePendingStop())
            return;
        if (moveTimer.elapsed() <= pauseAfterMove)
            return;
        runState = 7;
        return;
    case 7:
        if (pauseRequested) {
            // An idle machine has nothing to pause: the dialog only holds the next run.
            if (protocol->MachineState() || protocol->IsBusy())
                pauseMachine();
            else
                markPaused();
        }
        if (paused || protocol->IsBusy() || takePendingStop())
            return;
        // The flag goes down before the last job starts, not after it: with a count of 4, that is
        // at runIndex 3.
        if (runIndex == repeatCount - 1)
            JobSequenceActive = false;
        // jobStarted is false without a runJob or when it returns false. It must be set before
        // state 8, where endOnFailedJob relies on it.
        jobStarted = runJob && runJob();
        runState = 8;
        return;
    case 8:
        if (superviseRunningJob())
            return;
        if (endOnFailedJob(tr("Repeat marking ended on a failure: run %0 of %1 was not marked to its end.")
                               .arg(runIndex + 1)
                               .arg(repeatCount)))
            return;
        // A job still running or found to have failed has returned above, so neither is counted.
        sbCompleted->setValue(sbCompleted->value() + 1);
        ++runIndex;
        runState = runIndex >= repeatCount ? 4 : 2;
        return;
    case 4:
        if (protocol->IsBusy() || paused)
            return;
        // The count is set back to startSteps rather than changed by the length of the move,
        // because the short way round can differ by a whole turn: from 2400 the axis goes on to
        // 3200, the same place as 0.
        if (axisConfig.returnToStart) {
            protocol->MoveExternalAxis(motorIndex, axisConfig.minSpeed, axisConfig.returnSpeed, axisConfig.accelTime,
                                       returnMove(), true);
            axisSteps = startSteps;
            position = float(startSteps) / axisConfig.steps;
            showPosition();
        }
        JobSequenceActive = false;
        runState = 5;
        return;
    case 5:
        if (machineMoving())
            return;
        runState = 0;
        runIndex = 0;
        // The next sequence starts from here: without a return, four runs of 90 degrees at 3200
        // steps per turn end at 2400, and the next first run is marked there.
        startSteps = axisSteps;
        return;
    default:
        runState = 0;
        return;
    }
}
