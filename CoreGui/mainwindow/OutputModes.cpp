/*
 * Switches between rotary output, cylinder correction and print-and-cut alignment, and keeps the
 * one transform that results. Rotary and cylinder state is asked of the protocol each time, while
 * alignment state lives in the two checkable actions. m_transform holds the identity, a rotary
 * mirror or an alignment, so a step that sets one replaces the others. Unchecking the actions does
 * not touch the transform; a recalculation or the mirror step has to follow. Context callbacks and
 * widgets may be absent and are tested before use.
 */
#include "OutputModes.h"

#include "DebugLog.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "LaserStatus.h"
#include "PrintCutTarget.h"
#include "Protocol.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QLabel>
#include <QStringList>

#include <cmath>

// Builds a rotation, an optional uniform scale and a shift from two point pairs. Example: d1
// (0,0), d2 (10,0), l1 (5,5), l2 (5,25) and no offset give an angle of 90 degrees. With scaling s
// is 2, and d2 lands on (5,25); without it s is 1, and d2 lands on (5,15), in the right direction
// but not on l2.
Transform2 OutputModes::alignment(Point2 d1, Point2 d2, Point2 l1, Point2 l2, bool scale, Point2 offset)
{
    const double dx = double(d2.x) - d1.x, dy = double(d2.y) - d1.y;
    const double lx = double(l2.x) - l1.x, ly = double(l2.y) - l1.y;
    const double angle = std::atan2(ly, lx) - std::atan2(dy, dx);
    double s = 1.0;
    const double designLength = std::hypot(dx, dy);
    // Two design points on the same spot have no length to divide by, so the scale then stays 1.
    if (scale && designLength > 0)
        s = std::hypot(lx, ly) / designLength;
    const double c = std::cos(angle) * s, n = std::sin(angle) * s;
    // Row vectors: x' = c·x − n·y + tx, y' = n·x + c·y + ty, with d1 landing on l1 + offset.
    const double tx = double(l1.x) + offset.x - (c * d1.x - n * d1.y);
    const double ty = double(l1.y) + offset.y - (n * d1.x + c * d1.y);
    return Transform2(float(c), float(n), float(-n), float(c), float(tx), float(ty));
}

Transform2 OutputModes::rotaryMirror(bool on, float bedHeight)
{
    if (!on)
        return Transform2();
    // With a bed height of 300, y 50 becomes 250 and x is unchanged.
    return Transform2(1, 0, 0, -1, 0, bedHeight);
}

QString OutputModes::enabledModesText(bool rotary, bool cylinder, bool printAndCut)
{
    QStringList names;
    if (rotary)
        names << QCoreApplication::translate("OutputModes", "Rotary");
    if (cylinder)
        names << QCoreApplication::translate("OutputModes", "Cylinder Correction");
    if (printAndCut)
        names << QCoreApplication::translate("OutputModes", "Print and Cut");
    if (names.isEmpty())
        return QString();
    return QCoreApplication::translate("OutputModes", "Enabled Mode(s): ") + names.join(QStringLiteral(", "));
}

void OutputModes::send(int event) const
{
    if (m_ctx.sendEvent)
        m_ctx.sendEvent(event);
}

// Clears the actions and the status display but leaves m_transform as it was. setChecked emits
// toggled on a change but not triggered, so only slots on toggled hear of this.
void OutputModes::uncheckAlignment()
{
    if (m_ctx.alignScaled)
        m_ctx.alignScaled->setChecked(false);
    if (m_ctx.alignUnscaled)
        m_ctx.alignUnscaled->setChecked(false);
    if (m_ctx.status)
        m_ctx.status->setPrintAndCut(false, false);
}

bool OutputModes::alignmentChecked() const
{
    return (m_ctx.alignScaled && m_ctx.alignScaled->isChecked())
           || (m_ctx.alignUnscaled && m_ctx.alignUnscaled->isChecked());
}

bool OutputModes::rotaryOn() const
{
    Protocol *p = protocol();
    bool on = false;
    // The answer arrives in the reference argument and the return value says whether the query
    // succeeded, so a failed query counts as off. Support is tested first, and a device without
    // rotary is not queried.
    if (!p || !p->SupportsRotary() || !p->GetRotaryEnabled(on))
        return false;
    return on;
}

bool OutputModes::cylinderOn() const
{
    Protocol *p = protocol();
    bool on = false;
    if (!p || !p->SupportsCylinderCorrection() || !p->IsCylinderCorrectionOn(on))
        return false;
    return on;
}

void OutputModes::turnOffOtherOutputModes(int modeBeingEnabled)
{
    Protocol *p = protocol();
    // Without a protocol nothing changes, not even a checked alignment.
    if (!p)
        return;
    switch (modeBeingEnabled) {
    case Mode_Rotary:
        // This case does not recalculate the transform. switchRotary follows it with
        // setRotaryOutputMirror, which replaces whatever the alignment left.
        p->SetCylinderCorrectionOn(0);
        uncheckAlignment();
        send(LE_Repaint);
        break;
    case Mode_PrintAndCut:
        // The alignment actions are left alone here because they carry the mode being enabled.
        p->SetRotaryEnabled(false);
        p->SetCylinderCorrectionOn(0);
        break;
    case Mode_Cylinder:
        p->SetRotaryEnabled(false);
        uncheckAlignment();
        // Must come after the unchecking: with no action checked it takes its early exit and
        // leaves the identity. That also removes a rotary mirror, as both share m_transform.
        updatePrintAndCutTransform();
        send(LE_Repaint);
        break;
    default:
        break;
    }
}

void OutputModes::updatePrintAndCutTransform()
{
    // Reset before any test, so that each early return leaves the output untransformed.
    m_transform = Transform2();
    if (!alignmentChecked()) {
        if (DebugLogging())
            qDebug("Align output unchecked");
        if (m_ctx.status)
            m_ctx.status->setPrintAndCut(false, false);
        return;
    }
    const PrintCutTarget *t = m_ctx.targets;
    // Both targets are needed, since one point pair gives a position but no direction. If either
    // is invalid the actions are unchecked too, so the menu does not show an alignment that is not
    // applied.
    if (!t || !t[0].valid || !t[1].valid) {
        if (DebugLogging())
            qDebug("Targets not valid");
        uncheckAlignment();
        return;
    }
    // The unscaled action wins if both are checked.
    const bool unscaled = m_ctx.alignUnscaled && m_ctx.alignUnscaled->isChecked();
    const bool scale = !unscaled && m_ctx.alignScaled && m_ctx.alignScaled->isChecked();
    Point2 offset(0, 0);
    // The process offset is added to the laser side, so an offset of (2,0) puts the first design
    // target 2 further along x than its recorded laser position.
    if (DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr) {
        if (device->EnableProcessOffset)
            offset = Point2(device->ProcessOffsetX, device->ProcessOffsetY);
    }
    m_transform = alignment(t[0].design, t[1].design, t[0].laser, t[1].laser, scale, offset);
    if (!unscaled && m_ctx.alignScaled)
        m_ctx.alignScaled->setChecked(true);
    if (m_ctx.status)
        m_ctx.status->setPrintAndCut(true, scale);
    if (m_ctx.startFromAbsolute)
        m_ctx.startFromAbsolute();
    if (DebugLogging())
        qDebug("Print & Cut activated");
}

void OutputModes::setRotaryOutputMirror(bool on)
{
    // The mirror and an alignment exclude each other; without the mirror a checked alignment
    // keeps its transform, so the output stays as the menu shows it.
    if (on && alignmentChecked())
        uncheckAlignment();
    // Three outcomes: mirror on gives the flip, mirror off with an alignment recalculates that
    // alignment, and mirror off without one gives the identity.
    if (!on && alignmentChecked())
        updatePrintAndCutTransform();
    else
        m_transform = rotaryMirror(on, m_ctx.bedHeight ? m_ctx.bedHeight() : 0.0f);
    if (m_ctx.status)
        m_ctx.status->setMirrorOutput(on);
}

// Takes over the rotary state the device reports and does not set it. The mirror needs both the
// profile's flag and rotary being on; without rotary support both stay false, and the check box
// callback is not called.
void OutputModes::applyDeviceRotaryState(bool applyMirror)
{
    Protocol *p = protocol();
    bool on = false;
    bool mirror = false;
    if (p && p->SupportsRotary()) {
        on = rotaryOn();
        if (DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr)
            device->GetBool("mirrorRotaryOutput", mirror);
        if (on)
            turnOffOtherOutputModes(Mode_Rotary);
        if (m_ctx.showRotaryState)
            m_ctx.showRotaryState(on);
    }
    if (applyMirror)
        setRotaryOutputMirror(mirror && on);
}

bool OutputModes::switchRotary(bool on)
{
    bool mirror = false;
    if (DeviceProfile *device = m_ctx.device ? m_ctx.device() : nullptr)
        device->GetBool("mirrorRotaryOutput", mirror);
    if (Protocol *p = protocol()) {
        const bool ok = p->SetRotaryEnabled(on);
        if (m_ctx.report)
            m_ctx.report(ok ? QCoreApplication::translate("MainWindow", "Rotary setting update successful")
                            : QCoreApplication::translate("MainWindow", "Rotary setting update failed"),
                         0);
        // A refused request turns the wanted state round: a failed switch-on continues as off, and
        // a failed switch-off continues as on, so the steps below follow the state that is
        // returned.
        if (!ok)
            on = !on;
    }
    // Has to run before the mirror step. With rotary on and no mirror wanted, an alignment still
    // checked would make setRotaryOutputMirror calculate it again instead of leaving the identity.
    if (on)
        turnOffOtherOutputModes(Mode_Rotary);
    setRotaryOutputMirror(on && mirror);
    updateOutputModeIcons();
    return on;
}

void OutputModes::updateOutputModeIcons()
{
    const bool rotary = rotaryOn();
    const bool cylinder = cylinderOn();
    // An alignment is shown as active only while there is a protocol, even if its action is
    // checked.
    const bool printAndCut = protocol() && alignmentChecked();
    if (m_ctx.cylinderBox)
        m_ctx.cylinderBox->setChecked(cylinder);
    const auto icon = [](const char *base, bool on) {
        // The resource name is built from the base, for example rotate-rotary.png when off and
        // rotate-rotary-on.png when on.
        return QIcon(QString::fromLatin1(base) + (on ? QStringLiteral("-on.png") : QStringLiteral(".png")));
    };
    if (m_ctx.rotaryAction)
        m_ctx.rotaryAction->setIcon(icon(":/res/icons/rotate-rotary", rotary));
    if (m_ctx.cylinderAction)
        m_ctx.cylinderAction->setIcon(icon(":/res/icons/cylinder-project", cylinder));
    if (m_ctx.printAndCutAction)
        m_ctx.printAndCutAction->setIcon(icon(":/res/icons/print_and_cut", printAndCut));
    if (m_ctx.modesLabel) {
        const QString text = enabledModesText(rotary, cylinder, printAndCut);
        // With rotary alone the label reads "Enabled Mode(s): Rotary" on a faint green ground;
        // with no mode it is empty and transparent.
        m_ctx.modesLabel->setText(text);
        m_ctx.modesLabel->setStyleSheet(text.isEmpty() ? QStringLiteral("background-color : rgba(0, 0, 0, 0)")
                                                       : QStringLiteral("background-color : rgba(0, 255, 0, 32)"));
    }
}

void OutputModes::clearPrintAndCutAlignment()
{
    if (alignmentChecked()) {
        uncheckAlignment();
        // With the actions now unchecked this only resets the transform and the status. If no
        // alignment was checked the block is skipped, so a rotary mirror survives.
        updatePrintAndCutTransform();
    }
    updateOutputModeIcons();
}
