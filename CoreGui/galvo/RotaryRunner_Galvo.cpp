/*
 * Marks a planned job on a round object in strips: the plan is cut into slices, the rotary turns
 * to the step count of a slice, and the shapes of that slice go out as a job of their own.
 * on_pbStart_clicked reads the form, builds the slices and starts the state machine in runStep,
 * which handles turning, marking, timing and the closing job. Settings are kept in millimetres,
 * while the form shows them multiplied by DistanceScale. Jogging and running share jogSteps, the
 * motor position that slicing is given and that a finished run can return to.
 */
#include "RotaryRunner_Galvo.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "JobParameters.h"
#include "MessageBoxes.h"
#include "NamedWidget.h"
#include "Protocol.h"
#include "Rect2.h"
#include "RotaryRunner_Frame.h"
#include "RotarySetupDialog_Galvo.h"
#include "Shape.h"
#include "WorkArea.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The object name is functional: connectSlotsByName matches it against slots such as
// on_sbSplitSize_valueChanged, so renaming a box silently cuts off its handler.
QDoubleSpinBox *distanceBox(QWidget *parent, const char *name, float lo, float hi, float step)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    SetupDistanceSpinBox(box, lo, hi, step, 3);
    box->setSuffix(QLatin1Char(' ') + DistanceUnitLabel);
    return box;
}

// Common base for the slice jobs, the closing job and the centre line. markSlice is the one user
// that switches rotaryMode on afterwards.
JobParameters defaultJob()
{
    JobParameters job;
    job.originMode = 2;
    job.anchorX = 0;
    job.anchorY = 2;
    job.rotaryAxis = 1;
    job.rotarySteps = 360.0f;
    job.rotaryDiameter = 50.0f;
    return job;
}

// Takes millimetres and converts to the display unit itself, so callers must not scale first.
// Units with index 0 or 1 get three decimals, the others five.
QString displayLength(float mm)
{
    const int decimals = (DisplayUnitsIndex == 0 || DisplayUnitsIndex == 1) ? 3 : 5;
    return QString::number(double(mm * DistanceScale), 'f', decimals);
}

// Marks shapes as one job without taking them: the temporary plan borrows the shapes and the
// layer list and gives both back before it goes.
bool buildBorrowedJob(Protocol *protocol, CutBuilder *source, const QVector<Shape *> &shapes,
                      const JobParameters &job, const Point2 &centre)
{
    CutBuilder temp;
    temp.output = shapes;
    // A null source leaves the layer list empty, which is what the closing job at the end of a run
    // passes in.
    if (source)
        temp.planSettings = source->planSettings;
    QByteArray bytes;
    const bool ok = protocol->BuildJob(&temp, job, bytes, false, centre);
    // Both lists are emptied whether or not BuildJob succeeded, so that temp holds none of the
    // borrowed pointers when it is destroyed on return.
    temp.output.clear();
    temp.planSettings.clear();
    return ok;
}

} // namespace

RotaryRunner_Galvo::RotaryRunner_Galvo(QWidget *parent) : GalvoRunDialog(parent)
{
    // The slot on_RotaryRunner_Galvo_finished is matched through this name, so the two must change
    // together.
    setObjectName(QStringLiteral("RotaryRunner_Galvo"));
    setWindowTitle(tr("Rotary Marking"));
    auto *layout = new QVBoxLayout(this);

    auto *groupBox = new QGroupBox(tr("Setup"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);
    sbSplitSize = distanceBox(groupBox, "sbSplitSize", 0.01f, 100.0f, 1.0f);
    // Values set in the constructor reach no slot, because the slots are connected at its end.
    // They stand until loadRotarySettings replaces them.
    sbSplitSize->setValue(5.0 * DistanceScale);
    sbOverlap = distanceBox(groupBox, "sbOverlap", 0.0f, 5.0f, 0.1f);
    sbOverlap->setValue(0.1 * DistanceScale);
    lblObjDiameter = namedWidget<QLabel>(groupBox, "lblObjDiameter", tr("Object Diameter"));
    sbObjDiameter = distanceBox(groupBox, "sbObjDiameter", 0.0f, 1000.0f, 5.0f);
    cbRunWholeShapes = namedWidget<QCheckBox>(groupBox, "cbRunWholeShapes", tr("Run whole shapes, if possible"));
    cbRunWholeShapes->setToolTip(tr("Run entire shapes - requires using Fill shapes individually or by group"));
    sbMaxShapeSize = distanceBox(groupBox, "sbMaxShapeSize", 0.01f, 100.0f, 1.0f);
    sbMaxShapeSize->setToolTip(tr("Maximum size of a single shape - anything larger will be split according to "
                                  "your Split size"));
    rbRunByShapes = namedWidget<QRadioButton>(groupBox, "rbRunByShapes", tr("Run shapes in shape order"));
    rbRunByShapes->setToolTip(tr("Run all shapes in their planned order, allowing the rotary to rewind\n(best "
                                 "option for multi-pass jobs and chuck rotaries)"));
    rbRunBySlices = namedWidget<QRadioButton>(groupBox, "rbRunBySlices", tr("Run all shapes in each slice"));
    rbRunBySlices->setToolTip(tr("Run all passes in each slice before moving onto the next one\n(Best option for "
                                 "roller rotaries, prevents rewinding)"));
    rbRunByShapes->setChecked(true);
    sbOutputCenter = distanceBox(groupBox, "sbOutputCenter", 0.0f, 600.0f, 1.0f);
    const QString centreTip = tr("Where the output for each slice will be centered.\nDefaults to center of the "
                                 "work area, but can\nbe adjusted if your rotary is not centered.");
    auto *lblOutputCenter = namedWidget<QLabel>(groupBox, "lblMaxShapeSize_2", tr("Output center"));
    lblOutputCenter->setToolTip(centreTip);
    sbOutputCenter->setToolTip(centreTip);
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblSplitSize", tr("Split size")), 0, 0);
    grid->addWidget(sbSplitSize, 0, 1);
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblOverlap", tr("Overlap")), 1, 0);
    grid->addWidget(sbOverlap, 1, 1);
    grid->addWidget(lblObjDiameter, 2, 0);
    grid->addWidget(sbObjDiameter, 2, 1);
    grid->addWidget(cbRunWholeShapes, 3, 0, 1, 2);
    grid->addWidget(namedWidget<QLabel>(groupBox, "lblMaxShapeSize", tr("Max shape size")), 4, 0);
    grid->addWidget(sbMaxShapeSize, 4, 1);
    grid->addWidget(rbRunByShapes, 5, 0, 1, 2);
    grid->addWidget(rbRunBySlices, 6, 0, 1, 2);
    grid->addWidget(lblOutputCenter, 7, 0);
    grid->addWidget(sbOutputCenter, 7, 1);
    grid->addWidget(namedWidget<QPushButton>(groupBox, "pbShowCenter", tr("Show")), 7, 2);
    layout->addWidget(groupBox);

    auto *jog = new QHBoxLayout;
    lblPosition = namedWidget<QLabel>(this, "lblPosition", tr("Pos:"));
    sbJogDist = distanceBox(this, "sbJogDist", 0.0f, 1000.0f, 2.5f);
    sbJogDist->setValue(5.0 * DistanceScale);
    jog->addWidget(lblPosition);
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogNeg", tr("Jog <<")));
    jog->addWidget(sbJogDist);
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogPos", tr("Jog >>")));
    jog->addWidget(namedWidget<QPushButton>(this, "pbJogZero", tr("Go to Zero")));
    auto *setZero = namedWidget<QPushButton>(this, "pbSetZero", tr("Set Zero"));
    setZero->setToolTip(tr("Set the current position to be zero"));
    jog->addWidget(setZero);
    layout->addLayout(jog);

    auto *run = new QHBoxLayout;
    auto *sanity = namedWidget<QPushButton>(this, "pbSanityCheck", tr("Sanity Check"));
    sanity->setToolTip(tr("Check your cut settings for things that might be problems with the current rotary "
                          "configuration."));
    // Without this, pressing Enter in a spin box could trigger the button, since push buttons in a
    // QDialog are auto-default.
    sanity->setAutoDefault(false);
    run->addWidget(sanity);
    addRunButtons(run, QStringLiteral(":/res/icons/square-dashed-rounded-128.png"));
    pbSetup = namedWidget<QPushButton>(this, "pbSetup", tr("Setup"));
    pbSetup->setAutoDefault(false);
    run->addWidget(pbSetup);
    layout->addLayout(run);
    addStatusLabel(layout);
    lblTime = namedWidget<QLabel>(this, "lblTime");
    layout->addWidget(lblTime);
    addCloseButton(layout);
    // Has to stay after the last named widget is created: it connects the children that exist at
    // this moment, and a button added later would do nothing.
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Galvo::~RotaryRunner_Galvo()
{
    clearSlices();
}

// The minutes are padded only when hours are shown: 3725 seconds gives 1:02:05, while 125 seconds
// gives 2:05.
QString RotaryRunner_Galvo::elapsedText(int seconds)
{
    const int h = seconds / 3600;
    const int m = (seconds / 60) % 60;
    const int s = seconds % 60;
    if (h > 0)
        return tr("Elapsed time: %1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return tr("Elapsed time: %1:%2").arg(seconds / 60).arg(s, 2, 10, QLatin1Char('0'));
}

// Half the bed along the wrapped direction, which is Height for axis 1 and Width otherwise. A bed
// 110 high gives 55 for axis 1; without a device profile the result is 0.
float RotaryRunner_Galvo::halfBed() const
{
    if (!deviceProfile)
        return 0.0f;
    return (settings.axis == 1 ? deviceProfile->Height : deviceProfile->Width) * 0.5f;
}

// An output centre of -1 means that none has been chosen, and the middle of the bed is used
// instead.
float RotaryRunner_Galvo::outputCentre() const
{
    return settings.outputCenter == -1.0f ? halfBed() : settings.outputCenter;
}

bool RotaryRunner_Galvo::geometryUsable() const
{
    return settings.stepsPerRotation > 0.0f && settings.diameterMm > 0.0f;
}

// The order matters, because the check reads the split size, diameter and whole-shapes choice from
// widgets that the load fills in.
void RotaryRunner_Galvo::firstShown()
{
    loadRotarySettings();
    on_pbSanityCheck_clicked();
}

void RotaryRunner_Galvo::loadRotarySettings()
{
    // Starting from fresh defaults keeps values of an earlier load from surviving a failed read.
    // settingsLoaded remembers the outcome and decides whether storeRotarySettings may write.
    settings = RotarySettings();
    settingsLoaded = protocol && protocol->GetGalvoRotarySettings(settings);
    if (!settingsLoaded)
        qDebug() << "Failed to retrieve rotary settings";
    sbSplitSize->setValue(settings.splitSizeMm * DistanceScale);
    sbOverlap->setValue(settings.splitOverlapMm * DistanceScale);
    // With a roller the diameter box is hidden and not filled, and readForm then leaves the stored
    // diameter alone.
    sbObjDiameter->setVisible(settings.isChuck);
    lblObjDiameter->setVisible(settings.isChuck);
    if (settings.isChuck)
        sbObjDiameter->setValue(settings.diameterMm * DistanceScale);
    sbMaxShapeSize->setValue(settings.maxShapeSizeMm * DistanceScale);
    // The marker -1 is resolved before it is shown, as the box starts at 0. From here on readForm
    // picks up a real position, so a later store writes that instead of the marker.
    if (settings.outputCenter == -1.0f)
        settings.outputCenter = halfBed();
    sbOutputCenter->setValue(settings.outputCenter * DistanceScale);
    jogSteps = 0;
    // If the motor position can't be read, the dialog counts from step 0.
    if (protocol && !protocol->GetExternalAxisPosition(0, 500, jogSteps))
        jogSteps = 0;
    circumference = settings.diameterMm * RotaryPi;
    // Converts motor steps to distance along the surface: 2500 steps at 10000 per rotation on a
    // 200 mm circumference are 50 mm. Zero steps per rotation would divide by zero, so the
    // position is then shown as 0.
    shownPosition = settings.stepsPerRotation > 0.0f ? float(jogSteps) / settings.stepsPerRotation * circumference
                                                     : 0.0f;
    showPosition(shownPosition);
    cbRunWholeShapes->setChecked(settings.splitByShape);
    // Set directly because stateChanged is emitted only on a change; if the check box already had
    // this state, the slot would not run.
    sbMaxShapeSize->setEnabled(settings.splitByShape);
    // Both buttons are set because Qt ignores unchecking the checked button of an exclusive group.
    // When slices are wanted, it is the second call that moves the selection.
    rbRunByShapes->setChecked(!settings.runWholeSlice);
    rbRunBySlices->setChecked(settings.runWholeSlice);
    checkSplitSize();
}

// Brings the form into settings, undoing the display scaling. The diameter is taken only for a
// chuck, since the hidden box of a roller holds no loaded value.
void RotaryRunner_Galvo::readForm()
{
    settings.splitSizeMm = float(sbSplitSize->value()) / DistanceScale;
    settings.splitOverlapMm = float(sbOverlap->value()) / DistanceScale;
    if (settings.isChuck)
        settings.diameterMm = float(sbObjDiameter->value()) / DistanceScale;
    settings.maxShapeSizeMm = float(sbMaxShapeSize->value()) / DistanceScale;
    settings.outputCenter = float(sbOutputCenter->value()) / DistanceScale;
    settings.runWholeSlice = rbRunBySlices->isChecked();
    settings.splitByShape = cbRunWholeShapes->isChecked();
}

// Writes nothing unless the settings were read or a run has already sent them. Otherwise closing
// the dialog after a failed read would replace the stored settings with defaults.
void RotaryRunner_Galvo::storeRotarySettings()
{
    if (!settingsLoaded || !protocol)
        return;
    readForm();
    protocol->SetGalvoRotarySettings(settings);
}

// One motor step is the finest slice the rotary can turn to. With a 200 mm circumference and 100
// steps per rotation a step is 2 mm, so a split size of 1 mm brings up the message and 5 mm clears
// it. Zero steps per rotation counts as a step of 0.
void RotaryRunner_Galvo::checkSplitSize()
{
    circumference = settings.diameterMm * RotaryPi;
    const float step = settings.stepsPerRotation > 0.0f ? circumference / settings.stepsPerRotation : 0.0f;
    if (step <= settings.splitSizeMm)
        lblStatus->clear();
    else
        lblStatus->setText(tr("Smallest possible split size is %1 %2").arg(displayLength(step), DistanceUnitLabel));
}

void RotaryRunner_Galvo::showPosition(float mm)
{
    lblPosition->setText(tr("Pos: %0%1").arg(displayLength(mm), DistanceUnitLabel));
}

void RotaryRunner_Galvo::updateElapsedTime()
{
    if (paused)
        return;
    // The clock measures from the start or the last resume, and elapsedBase carries what came
    // before. Paused at 12.4 seconds and resumed for 3 more, the total is 15.4.
    elapsedSeconds = float(elapsed.elapsed()) / 1000.0f + elapsedBase;
    const int whole = int(elapsedSeconds);
    // The label is rewritten only when the whole second changes, as runStep comes here far more
    // often than that in its waiting states.
    if (whole == shownSeconds)
        return;
    shownSeconds = whole;
    lblTime->setText(elapsedText(whole));
}

void RotaryRunner_Galvo::on_pbSetup_clicked()
{
    // The setup dialog reads its values through the protocol, so pending edits are stored first to
    // show up there. The reload afterwards picks up what it saved and the motor position.
    storeRotarySettings();
    RotarySetupDialog_Galvo dialog(this);
    dialog.protocol = protocol;
    dialog.profile = deviceProfile;
    dialog.openedFromRunner = true;
    dialog.exec();
    loadRotarySettings();
}

void RotaryRunner_Galvo::on_RotaryRunner_Galvo_finished(int) { storeRotarySettings(); }

void RotaryRunner_Galvo::on_cbRunWholeShapes_stateChanged(int arg1) { sbMaxShapeSize->setEnabled(arg1 != 0); }

void RotaryRunner_Galvo::on_sbSplitSize_valueChanged(double arg1)
{
    settings.splitSizeMm = float(arg1) / DistanceScale;
    checkSplitSize();
}

void RotaryRunner_Galvo::on_sbObjDiameter_valueChanged(double arg1)
{
    // For a chuck the diameter sets the circumference and with it the steps of a slice. For a
    // roller the edit goes to objectDiameterMm, which the circumference here does not use.
    if (settings.isChuck)
        settings.diameterMm = float(arg1) / DistanceScale;
    else
        settings.objectDiameterMm = float(arg1) / DistanceScale;
    checkSplitSize();
}

// Moves to an absolute position in millimetres from zero. On a 200 mm circumference with 10000
// steps per rotation, 5 mm becomes step 250. The relative jogs add to shownPosition, which is not
// rounded to steps, so repeated jogs do not pile up rounding errors. The resulting jogSteps is
// also where the next run starts from.
void RotaryRunner_Galvo::jogTo(float position)
{
    shownPosition = position;
    circumference = settings.diameterMm * RotaryPi;
    jogSteps = circumference > 0.0f ? int(roundf(shownPosition / circumference * settings.stepsPerRotation)) : 0;
    if (protocol)
        protocol->MoveExternalAxis(0, settings.minSpeed, settings.maxSpeed, settings.accelTime, jogSteps, false);
    showPosition(shownPosition);
}

void RotaryRunner_Galvo::on_pbJogPos_clicked() { jogTo(shownPosition + float(sbJogDist->value()) / DistanceScale); }
void RotaryRunner_Galvo::on_pbJogNeg_clicked() { jogTo(shownPosition - float(sbJogDist->value()) / DistanceScale); }
void RotaryRunner_Galvo::on_pbJogZero_clicked() { jogTo(0.0f); }

void RotaryRunner_Galvo::on_pbSetZero_clicked()
{
    // Position and step count are zeroed along with the controller call, so that later jogs and
    // the next run count from here.
    shownPosition = 0.0f;
    jogSteps = 0;
    if (protocol)
        protocol->MoveExternalAxis(0, settings.minSpeed, settings.maxSpeed, settings.accelTime, 0, true);
    showPosition(0.0f);
}

void RotaryRunner_Galvo::on_pbShowCenter_clicked()
{
    settings.outputCenter = float(sbOutputCenter->value()) / DistanceScale;
    if (!protocol)
        return;
    const float c = settings.outputCenter;
    const float far = WorkArea::instance().width - 10.0f;
    // The line crosses the wrapped direction at the output centre: horizontal at y = c for axis 1,
    // vertical at x = c otherwise.
    const Rect2 line = settings.axis == 1 ? Rect2::fromCorners(10.0f, c, far, c) : Rect2::fromCorners(c, 10.0f, c, far);
    protocol->ShowFrame(line, defaultJob(), 3000.0f, 0.0f, false, false);
}

void RotaryRunner_Galvo::on_pbFrame_clicked()
{
    if (!plan || !protocol || runState != 0)
        return;
    // The form is read before the geometry check because the diameter of a chuck comes from it.
    readForm();
    if (refuseUnusableGeometry() || !ensurePlan())
        return;
    protocol->SetGalvoRotarySettings(settings);
    QVector<Shape *> paths;
    // Entries that are null or of another kind are left out. The list borrows its pointers from
    // the plan and frees nothing.
    for (Shape *shape : qAsConst(plan->output))
        if (shape && shape->type() == Shape::Kind_Path)
            paths.append(shape);
    // A local slicing is used, so framing leaves the member that the runs work with untouched.
    RotarySlicing frame;
    frame.settings = settings;
    frame.bedWidth = deviceProfile ? deviceProfile->Width : 0.0f;
    frame.bedHeight = deviceProfile ? deviceProfile->Height : 0.0f;
    frame.jogSteps = jogSteps;
    frame.computeParameters(paths);
    RotaryRunner_Frame dialog(this);
    dialog.protocol = protocol;
    dialog.settings = settings;
    dialog.setSegments(frame.buildFrameSegments(paths, outputCentre()));
    dialog.exec();
}

void RotaryRunner_Galvo::on_pbSanityCheck_clicked()
{
    if (!plan)
        return;
    // Works on a copy, so a check does not commit form values to settings.
    RotarySettings s = settings;
    s.splitSizeMm = float(sbSplitSize->value()) / DistanceScale;
    if (s.isChuck)
        s.diameterMm = float(sbObjDiameter->value()) / DistanceScale;
    s.splitByShape = cbRunWholeShapes->isChecked();
    const float circ = s.diameterMm * RotaryPi;
    // The real slice is never narrower than one motor step: with a 2 mm step and a split size of 1
    // mm, 2 mm counts.
    const float effective = std::max(s.stepsPerRotation > 0.0f ? circ / s.stepsPerRotation : 0.0f, s.splitSizeMm);
    QString found;
    for (CutSetting *setting : qAsConst(plan->planSettings)) {
        if (!setting || setting->subLayers.isEmpty())
            continue;
        // The type of the first sub-layer decides for the whole layer. Once it passes, the other
        // sub-layers are checked whatever their own type.
        const int kind = setting->subLayers.first().type;
        if (kind != 1 && kind != 4)
            continue;
        for (int i = 0; i < setting->subLayers.size(); ++i) {
            const SubLayer &sub = setting->subLayers.at(i);
            if (s.splitByShape && sub.scanOpt != 0)
                found += tr("Layer %0 sub %1 is not set to fill shapes individually,\n    but your rotary is set to "
                            "run whole shapes.\n\n")
                                 .arg(setting->name)
                                 .arg(i);
            // Slices of up to 5 mm chop scan lines that run along the rotation into short pieces.
            // Horizontal lines do so when X is wrapped, vertical ones when Y is.
            if (effective <= 5.0f && s.axis == 0 && (sub.angle == 0.0f || sub.angle == 180.0f))
                found += tr("Layer %0 sub %1 is scanning horizontally, along the direction\n   of rotation - it "
                            "would work better to use a scan angle of 90 or 270\n\n")
                                 .arg(setting->name)
                                 .arg(i);
            if (effective <= 5.0f && s.axis == 1 && (sub.angle == 90.0f || sub.angle == 270.0f))
                found += tr("Layer %0 sub %1 is scanning vertically, along the direction\n   of rotation - it "
                            "would work better to use a scan angle of 0 or 180\n\n")
                                 .arg(setting->name)
                                 .arg(i);
        }
    }
    // The findings share one message, and nothing appears without any, so the check made on first
    // show stays silent for a suitable setup.
    if (!found.isEmpty())
        ShowWarningMessage(tr("Possible issues found"), found, false, true, this);
}

// Returns true when the action must be abandoned, after telling the user. Call it after readForm.
bool RotaryRunner_Galvo::refuseUnusableGeometry()
{
    // Zero steps or diameter would divide by zero and wrap without end.
    if (geometryUsable())
        return false;
    ShowWarningMessage(tr("Rotary Marking"), tr("Set the steps per rotation and the diameter in Rotary Setup first."),
                       false, true, this);
    return true;
}

bool RotaryRunner_Galvo::ensurePlan()
{
    if (planValid)
        return true;
    // A missing callback counts as a failed build. Start is enabled again here because
    // on_pbStart_clicked disables it before calling.
    if (!rebuildPlan || !rebuildPlan()) {
        pbStart->setEnabled(true);
        return false;
    }
    planValid = true;
    return true;
}

void RotaryRunner_Galvo::on_pbStart_clicked()
{
    if (!protocol || runState != 0)
        return;
    if (refuseWithDoorOpen())
        return;
    readForm();
    if (refuseUnusableGeometry())
        return;
    pbStart->setEnabled(false);
    if (!ensurePlan())
        return;
    // Stays set while the slices go out one job at a time, and is cleared just before the closing
    // job.
    JobSequenceActive = true;
    circumference = settings.diameterMm * RotaryPi;
    protocol->SetGalvoRotarySettings(settings);
    // The protocol has now been given these settings, so closing the dialog may store the form
    // even if the first read failed.
    settingsLoaded = true;

    clearSlices();
    slicing.settings = settings;
    slicing.bedWidth = deviceProfile ? deviceProfile->Width : 0.0f;
    slicing.bedHeight = deviceProfile ? deviceProfile->Height : 0.0f;
    slicing.jogSteps = jogSteps;
    slices = slicing.buildSlices(plan ? plan->output : QVector<Shape *>());
    sliceCount = slices.size();
    currentSlice = 0;
    // The motor is taken to stand at the jogged position. A first slice at exactly that step count
    // is marked without a move.
    axisSteps = jogSteps;
    stopRequested = false;
    // Nothing to mark: the run ends at once.
    beginRun(slices.isEmpty() ? 0 : 1);
}

void RotaryRunner_Galvo::onPaused() { elapsedBase = elapsedSeconds; }

void RotaryRunner_Galvo::onResumed() { elapsed.restart(); }

// A stopped run leaves the variable text where it was.
void RotaryRunner_Galvo::onStopPressed() { stopRequested = true; }

// Slices already marked were released in runStep and come through here again, so release must
// stand a second call.
void RotaryRunner_Galvo::clearSlices()
{
    for (RotarySlice &slice : slices)
        slice.release();
    slices.clear();
}

void RotaryRunner_Galvo::finishRun()
{
    clearSlices();
    if (!stopRequested) {
        // The two callbacks are evaluated separately, so a layer that steps with each run is asked
        // about even when the text has advanced. Either one makes the plan stale, and ensurePlan
        // rebuilds it before the next start or frame.
        const bool advanced = advanceVariableText && advanceVariableText();
        const bool stepped = anyLayerHasRunStep && anyLayerHasRunStep();
        planValid = !(advanced || stepped);
    }
    endRun();
}

// False means that the job could not be built. The centre comes from the slicing, which shifts the
// shapes of this slice to the chosen output centre.
bool RotaryRunner_Galvo::markSlice(const RotarySlice &slice)
{
    JobParameters job = defaultJob();
    job.rotaryMode = true;
    return buildBorrowedJob(protocol, plan, slice.shapes, job, slicing.sliceJobCentre(slice, outputCentre()));
}

// Each call handles one state and returns, so waiting never blocks. A slice goes through 2 (turn),
// 3 (wait for the motor), 6 (send the job) and 7 (supervise it), then back to 2 for the next.
// After the last one come 4 (closing job, optional return), 5 (wait for that move) and 0 (finish).
void RotaryRunner_Galvo::runStep()
{
    // Going to state 0 keeps the cases below from using a null protocol.
    if (!protocol) {
        runState = 0;
    }
    switch (runState) {
    case 0:
        finishRun();
        return;
    case 1:
        currentSlice = 0;
        elapsed.start();
        elapsedSeconds = elapsedBase = 0.0f;
        // No real time equals -1, so the first update writes 0:00 to the label.
        shownSeconds = -1;
        runState = 2;
        return;
    case 2: {
        updateElapsedTime();
        if (protocol->IsBusy() || takePendingStop())
            return;
        const RotarySlice &slice = slices.at(currentSlice);
        // Already at the right step count, so the move and the wait for it are skipped.
        if (slice.steps == axisSteps) {
            runState = 6;
            return;
        }
        // A move that is not accepted leaves the state at 2 and axisSteps unchanged, so the next
        // call tries again.
        if (protocol->MoveExternalAxis(0, settings.minSpeed, settings.maxSpeed, settings.accelTime, slice.steps,
                                       false)) {
            axisSteps = slice.steps;
            lblStatus->setText(tr("Processing slice %0 of %1").arg(currentSlice + 1).arg(sliceCount));
            runState = 3;
        }
        return;
    }
    case 3:
        updateElapsedTime();
        if (machineMoving())
            return;
        runState = 6;
        return;
    case 6: {
        updateElapsedTime();
        if (protocol->IsBusy() || takePendingStop())
            return;
        RotarySlice &slice = slices[currentSlice];
        // An empty slice, or one whose job can't be built, leaves jobStarted false.
        jobStarted = !slice.shapes.isEmpty() && markSlice(slice);
        // The shapes are needed only to build the job, so each slice is given up at once instead
        // of at the end of the run.
        slice.release();
        runState = 7;
        // The division is sound because on_pbStart_clicked refuses to start with zero steps per
        // rotation.
        shownPosition = float(axisSteps) / settings.stepsPerRotation * circumference;
        showPosition(shownPosition);
        return;
    }
    case 7:
        updateElapsedTime();
        if (superviseRunningJob())
            return;
        // Checked before the index moves on, so the message names the slice that failed, counted
        // from 1.
        if (endOnFailedJob(tr("Rotary marking ended on a failure: slice %0 of %1 was not marked to its end.")
                               .arg(currentSlice + 1)
                               .arg(sliceCount)))
            return;
        ++currentSlice;
        if (currentSlice < sliceCount) {
            runState = 2;
            return;
        }
        // The closing job gives the end signals once for the whole run.
        JobSequenceActive = false;
        buildBorrowedJob(protocol, nullptr, {}, defaultJob(),
                         Point2(slicing.bedWidth * 0.5f, slicing.bedHeight * 0.5f));
        runState = 4;
        return;
    case 4:
        if (protocol->IsBusy() || paused)
            return;
        // The target is the jogged position the slices were computed from, not step 0, and the
        // return has its own maximum speed.
        if (settings.returnToStart) {
            protocol->MoveExternalAxis(0, settings.minSpeed, settings.returnSpeed, settings.accelTime, jogSteps,
                                       false);
            shownPosition = float(jogSteps) / settings.stepsPerRotation * circumference;
            showPosition(shownPosition);
        }
        runState = 5;
        return;
    case 5:
        if (machineMoving())
            return;
        runState = 0;
        return;
    default:
        runState = 0;
        return;
    }
}
