/*
 * Turns button presses, held keys and move requests into calls on the active protocol, and tells
 * the dock where the head is expected to be. User commands pass through commandProtocol, which
 * announces them first; readyProtocol adds the test that the protocol can send. Position reads and
 * releaseFire take CurrentProtocol directly and announce nothing. The pressed and released
 * handlers run a continuous jog, the clicked handlers a single step, and both ask the dock which
 * mode holds. Several XY moves show the expected place once the machine takes them, without
 * waiting for a position read.
 */
#include "Core_MachineControl.h"

#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "MoveDockView.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "WorkArea.h"

#include <cmath>

Core_MachineControl *CurrentMachineControl = nullptr;

namespace {

constexpr float kZeroStep = 0.0001f;

// The preferences are read on each call rather than kept, so a changed mirror flag takes effect on
// the next jog.
bool mirrorX(const Prefs *prefs)
{
    return prefs != nullptr && prefs->mirrorX;
}

bool mirrorY(const Prefs *prefs)
{
    return prefs != nullptr && prefs->mirrorY;
}

} // namespace

float ScaleJogStep(float distance)
{
    const Qt::KeyboardModifiers held = KeyboardModifiers::current();
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const bool shift = held.testFlag(Qt::ShiftModifier);
    // The pair is tested before either key alone, since Ctrl would otherwise win and the pair
    // would never get its own factor. Alt counts only when neither Ctrl nor Shift is down. A
    // distance of 10 becomes 1 with Ctrl and Shift, 2 with Ctrl, 50 with Shift and 0.2 with Alt.
    if (ctrl && shift)
        return distance / 10.0f;
    if (ctrl)
        return distance / 5.0f;
    if (shift)
        return distance * 5.0f;
    if (held.testFlag(Qt::AltModifier))
        return distance / 50.0f;
    return distance;
}

Core_MachineControl::Core_MachineControl(MoveDockView *dockView, const Prefs *prefs) : dock(dockView), m_prefs(prefs)
{
}

Protocol *UserCommandProtocol(const QString &what)
{
    // Without a panel the protocol is still returned, but no commandGiven goes out.
    return CurrentMachineControl ? CurrentMachineControl->commandProtocol(what) : CurrentProtocol;
}

void UserCommandGiven(const QString &what)
{
    if (CurrentMachineControl)
        emit CurrentMachineControl->commandGiven(what);
}

Protocol *Core_MachineControl::commandProtocol(const QString &what)
{
    emit commandGiven(what);
    // Read after the signal: a directly connected slot runs inside the emit, and if it changes the
    // active protocol the caller gets the new one.
    return CurrentProtocol;
}

// The announcement goes out even when null comes back, because the readiness test follows it.
// Callers take null as nothing to do and return without a message.
Protocol *Core_MachineControl::readyProtocol(const QString &what)
{
    Protocol *p = commandProtocol(what);
    return p != nullptr && p->CanSend() ? p : nullptr;
}

// p must not be null. A true result also proves that dock is set, which startJogXY relies on when
// it reads the jog parameters.
bool Core_MachineControl::continuousXY(Protocol *p) const
{
    return p->CanJogContinuousXY() && dock != nullptr && dock->isJogContinuous();
}

// Asks the same as continuousXY, but of a protocol that may be null and without announcing a
// command, so that merely asking does not count as a user action.
bool Core_MachineControl::isContinuousJogActive()
{
    Protocol *p = CurrentProtocol;
    return p != nullptr && dock != nullptr && p->CanJogContinuousXY() && dock->isJogContinuous();
}

// Other axis letters are ignored, so Z and A cannot be jogged from here. A direction of 0 would
// count as negative.
void Core_MachineControl::continuousJogPressed(char axis, int direction)
{
    if (axis == 'X' || axis == 'Y')
        startJogXY(axis, direction > 0 ? 1.0f : -1.0f);
}

void Core_MachineControl::continuousJogReleased(char axis, int direction)
{
    if (axis == 'X' || axis == 'Y')
        stopJogXY(axis, direction > 0 ? 1.0f : -1.0f);
}

// Needs dock to be set; moveLaserTo and GoToPos_clicked test it first.
float Core_MachineControl::jogPower()
{
    return dock->isFiring() ? dock->firePower() : 0.0f;
}

void Core_MachineControl::startJogXY(char axis, float sign)
{
    Protocol *p = readyProtocol(tr("a jog"));
    if (p == nullptr || !continuousXY(p))
        return;
    float distance = 0, speed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, false);
    // With X mirrored, the positive X button sends -1, so the sign given to the protocol is in
    // machine terms.
    const bool mirrored = axis == 'X' ? mirrorX(m_prefs) : mirrorY(m_prefs);
    p->Jog(axis, mirrored ? -sign : sign, speed);
}

void Core_MachineControl::stopJogXY(char axis, float sign)
{
    Protocol *p = readyProtocol(tr("a jog"));
    if (p == nullptr || !continuousXY(p))
        return;
    p->StopJog(axis, sign);
    // The jog itself did not touch the display, so the position is read back here; false leaves
    // the move boxes as typed.
    QueryPos_clicked(false);
}

// A non-null result also means dock is set. Any letter but 'Z' is taken as A. The call announces a
// command, even when it returns null.
Protocol *Core_MachineControl::continuousZA(char axis)
{
    Protocol *p = readyProtocol(tr("a jog"));
    if (p == nullptr || dock == nullptr || !dock->isJogContinuous())
        return nullptr;
    const bool can = axis == 'Z' ? p->CanJogContinuousZ() : p->CanJogContinuousA();
    return can ? p : nullptr;
}

void Core_MachineControl::startJogZA(char axis, float sign)
{
    Protocol *p = continuousZA(axis);
    if (p == nullptr)
        return;
    float distance = 0, speed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, axis == 'Z');
    // When the protocol refuses the continuous jog, the press makes one step instead. The click
    // that follows adds no second one, since stepJogZA returns while continuous mode holds.
    if (!p->Jog(axis, sign, speed))
        moveZA(axis, sign);
}

void Core_MachineControl::stopJogZA(char axis, float sign)
{
    if (Protocol *p = continuousZA(axis))
        p->StopJog(axis, sign);
}

// dock must be set; both callers have tested it. After false the four values are not to be used.
bool Core_MachineControl::startPosition(Protocol *p, float &x, float &y, float &z, float &u)
{
    if (p->GetPosition(x, y, z, u))
        return true;
    // Without the head's place (a machine busy with the last move, or one that does not answer)
    // the step is not taken.
    dock->sayMoveNotTaken(p->IsBusy());
    return false;
}

// d is changed in place and comes back scaled by the held keys, so callers must use the new value
// for both the move and the display.
bool Core_MachineControl::checkStep(float &d, bool fromAbsoluteZero)
{
    if (fromAbsoluteZero && d < 0.0f)
        return false; // no negative target coordinate
    d = ScaleJogStep(d);
    // Zero is a valid coordinate for an absolute target, so only a relative step is tested, and
    // after scaling, so that a step the keys shrink to nothing is caught as well.
    if (!fromAbsoluteZero && std::fabs(d) < kZeroStep) {
        ShowCriticalMessage(tr("Move distance is zero"), tr("You have entered a zero move distance"));
        return false;
    }
    return true;
}

void Core_MachineControl::stepJogXY(char axis, float sign)
{
    Protocol *p = readyProtocol(tr("a jog"));
    // In continuous mode the press and release have already moved the head; stepping on the click
    // too would move it again.
    if (p == nullptr || dock == nullptr || continuousXY(p))
        return;
    // Taken before the move is sent, because the expected place below is this start plus the step.
    float x = 0, y = 0, z = 0, u = 0;
    if (!startPosition(p, x, y, z, u))
        return;
    float distance = 0, speed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, false);
    float d = distance * sign;
    if (axis == 'X' ? mirrorX(m_prefs) : mirrorY(m_prefs))
        d = -d;
    if (!checkStep(d, absolute))
        return;
    const bool taken = axis == 'X' ? p->MoveX(d, speed, power, absolute) : p->MoveY(d, speed, power, absolute);
    if (!taken) {
        dock->sayMoveNotTaken(p->IsBusy());
        return;
    }
    // In absolute mode d is a coordinate, not an offset, so adding it to the start would show a
    // wrong place.
    if (absolute)
        return;
    // With x at 100, a distance of 10, the negative X button, Shift held and no mirroring, d is
    // -50 and the display goes to 50.
    const Point2 expected = axis == 'X' ? Point2(x + d, y) : Point2(x, y + d);
    dock->setMarkerPosition(expected);
    dock->setLaserPosition(expected.x, expected.y, z, u, false);
}

void Core_MachineControl::stepJogZA(char axis, float sign)
{
    Protocol *p = readyProtocol(tr("a jog"));
    if (p == nullptr || dock == nullptr)
        return;
    const bool can = axis == 'Z' ? p->SupportsZJog() : p->CanJogAAxis();
    if (!can)
        return;
    const bool continuous = axis == 'Z' ? p->CanJogContinuousZ() : p->CanJogContinuousA();
    // Both conditions are needed: an axis that cannot jog continuously still steps on a click
    // while the dock is in continuous mode.
    if (continuous && dock->isJogContinuous())
        return;
    moveZA(axis, sign);
}

void Core_MachineControl::moveZA(char axis, float direction)
{
    // Announced here because moveZA is also callable from outside the class; reached through
    // stepJogZA or startJogZA, the command is announced a second time.
    Protocol *p = commandProtocol(tr("a jog"));
    if (p == nullptr || dock == nullptr)
        return;
    const bool z = axis == 'Z';
    float distance = 0, speed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, z);
    float d = distance * direction;
    if (z && p->InvertsZJog())
        d = -d;
    if (!checkStep(d, absolute))
        return;
    if (z)
        p->MoveZ(d, speed, power, absolute);
    else
        p->MoveU(d, speed, power, absolute);
}

void Core_MachineControl::jogStep(float dirX, float dirY, bool useModifiers)
{
    Protocol *p = readyProtocol(tr("a jog"));
    if (p == nullptr || dock == nullptr)
        return;
    float x = 0, y = 0, z = 0, u = 0;
    if (!startPosition(p, x, y, z, u))
        return;
    float distance = 0, speed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, false);
    const float d = useModifiers ? ScaleJogStep(distance) : distance;
    float dx = d * dirX;
    float dy = d * dirY;
    if (mirrorX(m_prefs))
        dx = -dx;
    if (mirrorY(m_prefs))
        dy = -dy;
    // Both axes go out as one absolute target, and the display gets the clamped place. From x = 5
    // a step of 10 to the left asks for -5, which a work area starting at 0 turns into 0.
    const Point2 target = WorkArea::instance().clamp(Point2(x + dx, y + dy));
    if (!p->MoveTo(target.x, target.y, speed, power, true)) {
        dock->sayMoveNotTaken(p->IsBusy());
        return;
    }
    dock->setLaserPosition(target.x, target.y, z, u, false);
    dock->setMarkerPosition(target);
}

void Core_MachineControl::moveRelative(float dx, float dy, float speed)
{
    Protocol *p = commandProtocol(tr("a move"));
    if ((dx == 0.0f && dy == 0.0f) || p == nullptr || dock == nullptr)
        return;
    float distance = 0, jogSpeed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &jogSpeed, &power, &absolute, false);
    // A speed of 0 stands for the dock's jog speed.
    if (speed == 0.0f)
        speed = dock->jogSpeed();
    if (mirrorX(m_prefs))
        dx = -dx;
    if (mirrorY(m_prefs))
        dy = -dy;
    float x = 0, y = 0;
    // A known position allows an absolute target that can be clamped. Without one the offset is
    // sent as a relative move, unclamped.
    if (p->GetPositionXY(x, y)) {
        const Point2 target = WorkArea::instance().clamp(Point2(x + dx, y + dy));
        p->MoveTo(target.x, target.y, speed, power, true);
    } else {
        p->MoveTo(dx, dy, speed, power, false);
    }
}

bool Core_MachineControl::moveLaserTo(Point2 &target)
{
    // Sent before any test, so listeners hear it even when no move follows.
    SendLaserEvent(LE_LaserMoveStarted);
    Protocol *p = commandProtocol(tr("a move"));
    if (p == nullptr || dock == nullptr)
        return false;
    // Written back before the move is sent: a refused move still leaves the caller with the
    // clamped target, while a missing protocol or dock leaves it untouched.
    target = WorkArea::instance().clamp(target);
    if (!p->MoveTo(target.x, target.y, dock->jogSpeed(), jogPower(), true))
        return false;
    dock->setLaserPositionXY(target.x, target.y, false);
    dock->setMarkerPosition(target);
    return true;
}

void Core_MachineControl::releaseFire()
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr || dock == nullptr || !p->CanFire() || !dock->isFireChecked())
        return;
    dock->setFireChecked(false);
    p->SendRawCommand(p->FireOffCommand(), true);
}

// Qt buttons emit pressed, released and then clicked, so each click reaches all three handlers. In
// continuous mode the first two act and the click does nothing; in step mode only the click acts.
void Core_MachineControl::JogXPos_pressed() { startJogXY('X', +1.0f); }
void Core_MachineControl::JogXNeg_pressed() { startJogXY('X', -1.0f); }
void Core_MachineControl::JogYPos_pressed() { startJogXY('Y', +1.0f); }
void Core_MachineControl::JogYNeg_pressed() { startJogXY('Y', -1.0f); }
void Core_MachineControl::JogXPos_clicked() { stepJogXY('X', +1.0f); }
void Core_MachineControl::JogXNeg_clicked() { stepJogXY('X', -1.0f); }
void Core_MachineControl::JogYPos_clicked() { stepJogXY('Y', +1.0f); }
void Core_MachineControl::JogYNeg_clicked() { stepJogXY('Y', -1.0f); }
void Core_MachineControl::JogXPos_released() { stopJogXY('X', +1.0f); }
void Core_MachineControl::JogXNeg_released() { stopJogXY('X', -1.0f); }
void Core_MachineControl::JogYPos_released() { stopJogXY('Y', +1.0f); }
void Core_MachineControl::JogYNeg_released() { stopJogXY('Y', -1.0f); }
void Core_MachineControl::JogZPos_pressed() { startJogZA('Z', +1.0f); }
void Core_MachineControl::JogZNeg_pressed() { startJogZA('Z', -1.0f); }
void Core_MachineControl::JogAPos_pressed() { startJogZA('A', +1.0f); }
void Core_MachineControl::JogANeg_pressed() { startJogZA('A', -1.0f); }
void Core_MachineControl::JogZPos_clicked() { stepJogZA('Z', +1.0f); }
void Core_MachineControl::JogZNeg_clicked() { stepJogZA('Z', -1.0f); }
void Core_MachineControl::JogAPos_clicked() { stepJogZA('A', +1.0f); }
void Core_MachineControl::JogANeg_clicked() { stepJogZA('A', -1.0f); }
void Core_MachineControl::JogZPos_released() { stopJogZA('Z', +1.0f); }
void Core_MachineControl::JogZNeg_released() { stopJogZA('Z', -1.0f); }
void Core_MachineControl::JogAPos_released() { stopJogZA('A', +1.0f); }
void Core_MachineControl::JogANeg_released() { stopJogZA('A', -1.0f); }

void Core_MachineControl::HomeXY_clicked()
{
    Protocol *p = readyProtocol(tr("Home"));
    if (p == nullptr || dock == nullptr)
        return;
    // Fire goes off first, so that the head does not travel home with the test beam on.
    releaseFire();
    p->Home(dock->jogSpeed());
}

void Core_MachineControl::GoToPos_clicked()
{
    // Taken without the CanSend test of readyProtocol, so that a refused move still reaches
    // sayMoveNotTaken instead of being dropped silently.
    Protocol *p = commandProtocol(tr("a move"));
    if (p == nullptr || dock == nullptr)
        return;
    float x = 0, y = 0;
    dock->moveTarget(&x, &y);
    const Point2 target = WorkArea::instance().clamp(Point2(x, y));
    if (!p->MoveTo(target.x, target.y, dock->jogSpeed(), jogPower(), true)) {
        // The head did not move: the display and the marker stay where the machine put it.
        dock->sayMoveNotTaken(p->IsBusy());
        return;
    }
    dock->setLaserPositionXY(target.x, target.y, false);
    dock->setMarkerPosition(target);
}

void Core_MachineControl::QueryPos_clicked(bool SetMovePos)
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr)
        return;
    float x = 0, y = 0, z = 0, u = 0;
    if (!p->GetPosition(x, y, z, u))
        return;
    // Stored before the event is sent, so a listener that reads laserPosition gets the new place.
    // This happens without a dock too.
    laserPosition = Point2(x, y);
    SendLaserEvent(LE_LaserPositionChanged);
    if (dock != nullptr)
        dock->setLaserPosition(x, y, z, u, SetMovePos);
}

void Core_MachineControl::SetOrigin_clicked()
{
    Protocol *p = readyProtocol(tr("an origin"));
    if (p != nullptr && p->SupportsUserOrigin() && !p->IsBusy())
        p->SetUserOrigin();
}

void Core_MachineControl::ClearOrigin_clicked()
{
    Protocol *p = readyProtocol(tr("an origin"));
    if (p != nullptr && p->SupportsUserOrigin() && !p->IsBusy())
        p->ClearUserOrigin();
}

void Core_MachineControl::SetFinishPos_clicked()
{
    Protocol *p = readyProtocol(tr("a finish position"));
    if (p != nullptr && p->SupportsFinishPosition() && !p->IsBusy())
        p->SetUserFinish();
}

void Core_MachineControl::Fire_clicked(bool checked)
{
    Protocol *p = commandProtocol(tr("Fire"));
    if (p == nullptr || dock == nullptr || p->IsBusy() || !p->CanSend())
        return;
    const QByteArray command = checked ? p->FireCommand(dock->firePower()) : p->FireOffCommand();
    p->SendRawCommand(command, false);
}

void Core_MachineControl::Focus_clicked()
{
    Protocol *p = commandProtocol(tr("Focus"));
    if (p == nullptr || dock == nullptr || !p->SupportsZJog() || !p->SupportsAutoFocus())
        return;
    const float speed = dock->jogSpeed();
    p->FocusZ(speed);
}

void Core_MachineControl::GoToUserOrigin()
{
    Protocol *p = readyProtocol(tr("a move to the origin"));
    if (p == nullptr || !p->SupportsGoToOrigin() || p->IsBusy())
        return;
    Point2 target(0.0f, 0.0f);
    // Without a readable origin nothing moves, rather than the head going to (0, 0). moveLaserTo
    // clamps the origin and announces the command again as a move.
    if (p->GetUserOrigin(target.x, target.y))
        moveLaserTo(target);
}
