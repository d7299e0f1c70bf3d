/*
 * Dock panel for moving the laser head by hand, with jog settings, test fire, saved positions and
 * speed and power overrides. Distances and speeds are kept in the program's own units and
 * converted on their way into or out of a box or label. Commands go out through CurrentProtocol or
 * CurrentMachineControl, either of which may be null. While the jog boxes are refilled from the
 * preferences, updatingControls keeps their change slots from writing the values back.
 * deviceActivated() brings the panel in line with the device that has become current.
 */
#include "MoveLaserWidget.h"
#include "ui_MoveLaserWidget.h"

#include "Core_MachineControl.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "StoredCoordinatesEditor.h"
#include "WheelFocusGuard.h"
#include "WorkArea.h"

#include <QDebug>

namespace {

const char *const JogPadStyle =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #d8d8d8);"
    " border: 1px solid grey; border-radius: 2px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #bcdcff); }"
    "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #bcdcff, stop:1 white); }";

// Added to the shown name of a saved position that includes Z; the name in the item data stays
// without it.
const QString ZMark = QStringLiteral(" {Z}");

} // namespace

MoveLaserWidget::MoveLaserWidget(Prefs *prefs, QWidget *parent)
    : QDockWidget(parent), ui(std::make_unique<Ui::MoveLaserWidget>()), m_prefs(prefs)
{
    qRegisterMetaType<USER_COORD>("USER_COORD");
    ui->setupUi(this);
    setObjectName(QStringLiteral("dwMove"));
    resize(386, 270);
    setMinimumSize(286, 270);
    ui->swPanes->setCurrentIndex(0);
    for (QPushButton *b : {ui->pbJogANeg, ui->pbJogYPos, ui->pbJogAPos, ui->pbJogXNeg, ui->pbHomeXY, ui->pbJogXPos,
                           ui->pbJogZNeg, ui->pbJogYNeg, ui->pbJogZPos})
        b->setStyleSheet(QLatin1String(JogPadStyle));
    // Read before the button is ever coloured, because setFireColour() returns to this colour when
    // the fire goes off.
    fireButtonColour = ui->pbFire->palette().color(QPalette::Button);
    ui->pbFire->setAutoFillBackground(true);
    // setupUi() has already connected the on_... slots by name, so without the flag filling the
    // boxes here would write back into the preferences.
    updatingControls = true;
    setupUnitBoxes();
    writeJogValues();
    updatingControls = false;
    reloadSavedPositions();
    // Jog distance and speed, fire power and the move target reach the machine.
    WheelFocusGuard::guardFields(this);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and that type is
// known only after ui_MoveLaserWidget.h is included.
MoveLaserWidget::~MoveLaserWidget() = default;

void MoveLaserWidget::setupUnitBoxes()
{
    SetupSpeedSpinBox(ui->sbJogSpeed, 0.1f, 1000.0f, 0.8333f, 1);
    SetupSpeedSpinBox(ui->sbJogZSpeed, 0.1f, 100.0f, 0.8333f, 1);
    SetupDistanceSpinBox(ui->sbJogDistance, 0.0f, 10000.0f, 10.0f, 2);
    ui->lbDistUnit->setText(DistanceUnitLabel);
    ui->lbSpeedUnit->setText(SpeedUnitLabel);
    ui->lbZSpeedUnit->setText(SpeedUnitLabel);
}

// Fills the boxes from the preferences, or with fixed defaults when there are none. The caller
// raises updatingControls around it; otherwise the values, rounded by the boxes, would be stored
// over the exact ones.
void MoveLaserWidget::writeJogValues()
{
    ui->sbJogSpeed->setValue(ToDisplaySpeed(m_prefs ? m_prefs->moveJogSpeed : 100.0f));
    ui->sbJogZSpeed->setValue(ToDisplaySpeed(m_prefs ? m_prefs->moveJogZSpeed : 10.0f));
    ui->sbJogDistance->setValue(ToDisplayDistance(m_prefs ? m_prefs->moveJogDistance : 10.0f));
    ui->sbXCoord->setValue(ToDisplayDistance(m_moveToX));
    ui->sbYCoord->setValue(ToDisplayDistance(m_moveToY));
}

void MoveLaserWidget::loadJogSettings()
{
    updatingControls = true;
    writeJogValues();
    updatingControls = false;
}

void MoveLaserWidget::updateUnits()
{
    updatingControls = true;
    // The boxes get the ranges of the new unit before the values: in the other order setValue()
    // would clamp a value to the old unit's range.
    setupUnitBoxes();
    writeJogValues();
    updatingControls = false;
}

// MoveDockView

void MoveLaserWidget::jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool zAxis)
{
    *distance = FromDisplayDistance(float(ui->sbJogDistance->value()));
    *speed = FromDisplaySpeed(float(zAxis ? ui->sbJogZSpeed->value() : ui->sbJogSpeed->value()));
    *fromAbsoluteZero = ui->cbJogFromAbsoluteZero->isChecked();
    *power = isFiring() ? firePower() : 0.0f;
}

float MoveLaserWidget::jogSpeed()
{
    return FromDisplaySpeed(float(ui->sbJogSpeed->value()));
}

bool MoveLaserWidget::isJogContinuous()
{
    return ui->cbJogContinuous->isChecked();
}

// Tells only whether the button is down. isFiring() also asks for the power box, so on a device
// that hides that box a move goes out with power 0 even if the button is checked.
bool MoveLaserWidget::isFireChecked()
{
    return ui->pbFire->isChecked();
}

// Changes the button's state and colour and sends nothing: setChecked() does not emit clicked(),
// so on_pbFire_clicked() does not run.
void MoveLaserWidget::setFireChecked(bool checked)
{
    ui->pbFire->setChecked(checked);
    setFireColour(checked);
}

bool MoveLaserWidget::isFiring()
{
    // isVisibleTo(this) disregards whether the dock itself is shown, so closing the dock does not
    // by itself change the answer.
    return ui->sbFirePower->isVisibleTo(this) && ui->pbFire->isChecked();
}

float MoveLaserWidget::firePower()
{
    return float(ui->sbFirePower->value());
}

void MoveLaserWidget::moveTarget(float *x, float *y)
{
    *x = FromDisplayDistance(float(ui->sbXCoord->value()));
    *y = FromDisplayDistance(float(ui->sbYCoord->value()));
}

int MoveLaserWidget::positionDecimals() const
{
    // A U value of 12.3456 reads 12.35 with unit index 0 or 1 and 12.346 from index 2 on.
    return DisplayUnitsIndex > 1 ? 3 : 2;
}

void MoveLaserWidget::setLaserPosition(float x, float y, float z, float u, bool copyToMoveTarget)
{
    const int d = positionDecimals();
    ui->lblZPos->setText(QStringLiteral("Z: ") + QString::number(ToDisplayDistance(z), 'f', d));
    // U is a rotary or extra axis: its unit is the controller's own.
    ui->lblUPos->setText(QStringLiteral("U: ") + QString::number(u, 'f', d));
    setLaserPositionXY(x, y, copyToMoveTarget);
    ui->lblZPos->repaint();
    ui->lblUPos->repaint();
}

void MoveLaserWidget::showXY(float x, float y)
{
    const int d = positionDecimals();
    ui->lblXPos->setText(QStringLiteral("X: ") + QString::number(ToDisplayDistance(x), 'f', d));
    ui->lblYPos->setText(QStringLiteral("Y: ") + QString::number(ToDisplayDistance(y), 'f', d));
    // repaint() draws at once instead of waiting for the event loop, so the position also changes
    // on screen while the calling code keeps the loop waiting.
    ui->lblXPos->repaint();
    ui->lblYPos->repaint();
}

void MoveLaserWidget::setLaserPositionXY(float x, float y, bool copyToMoveTarget)
{
    showXY(x, y);
    // Without the copy the boxes keep the target the user entered while the labels follow the
    // head.
    if (copyToMoveTarget) {
        ui->sbXCoord->setValue(ToDisplayDistance(x));
        ui->sbYCoord->setValue(ToDisplayDistance(y));
    }
}

void MoveLaserWidget::setMarkerPosition(Point2 position)
{
    // The marker lies outside this panel and is reached through a callback, which may be unset.
    if (markerMoved)
        markerMoved(position);
}

void MoveLaserWidget::sayMoveNotTaken(bool machineBusy)
{
    if (showStatus)
        showStatus(machineBusy ? tr("The machine is busy and did not take this move: wait until it is done, "
                                    "or press Stop")
                               : tr("The machine did not take this move"));
}

void MoveLaserWidget::setJogButtonSize(QSize iconSize)
{
    // An icon of 24 x 24 gives a button of 32 x 30; equal minimum and maximum sizes then keep the
    // layout from stretching it.
    const QSize size = iconSize + QSize(8, 6);
    for (QPushButton *b : {ui->pbJogANeg, ui->pbJogYPos, ui->pbJogAPos, ui->pbJogXNeg, ui->pbHomeXY, ui->pbJogXPos,
                           ui->pbJogZNeg, ui->pbJogYNeg, ui->pbJogZPos}) {
        b->setMinimumSize(size);
        b->setMaximumSize(size);
        b->setIconSize(iconSize);
    }
}

// Enables the jog buttons for continuous or step mode according to what the protocol can do on
// each axis. Without a protocol the buttons stay as they were. The check box is not touched here,
// so a caller that changes the mode from code sets it too.
void MoveLaserWidget::setJogContinuous(bool on)
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr)
        return;
    const bool xy = on ? p->CanJogContinuousXY() : p->SupportsStepJogXY();
    // The device's own limits hold in either mode: no Z moves, no A axis.
    const bool z = (on ? p->CanJogContinuousZ() : p->SupportsStepJogZ()) && p->SupportsZJog();
    const bool a = (on ? p->CanJogContinuousA() : p->SupportsStepJogA()) && p->CanJogAAxis();
    for (QPushButton *b : {ui->pbJogXPos, ui->pbJogXNeg, ui->pbJogYPos, ui->pbJogYNeg})
        b->setEnabled(xy);
    // The distance counts only for step jogs, so the box is off in continuous mode even when XY
    // can be jogged.
    ui->sbJogDistance->setEnabled(!on && xy);
    ui->pbJogZPos->setEnabled(z);
    ui->pbJogZNeg->setEnabled(z);
    ui->pbJogAPos->setEnabled(a);
    ui->pbJogANeg->setEnabled(a);
}

void MoveLaserWidget::reloadSavedPositions()
{
    QString remembered;
    // The name has to be read before clear(), which discards the item data along with the entries.
    if (ui->cbSavedPositions->count() > 0 && ui->cbSavedPositions->currentData().canConvert<USER_COORD>())
        remembered = ui->cbSavedPositions->currentData().value<USER_COORD>().name;
    ui->cbSavedPositions->clear();
    if (DeviceProfile *profile = CurrentDevice) {
        // One entry per coordinate, in the profile's order: on_cbSavedPositions_activated() uses
        // the row as index into UserCoords. Leave none out and do not sort, or the head goes to a
        // different position than the one picked.
        for (const UserCoord &c : profile->UserCoords) {
            USER_COORD u;
            u.name = c.name;
            u.x = c.XPos, u.y = c.YPos, u.z = c.ZPos;
            u.includeZ = c.IncludeZ;
            ui->cbSavedPositions->addItem(c.IncludeZ ? c.name + ZMark : c.name, QVariant::fromValue(u));
        }
    }
    // Found again by its shown text: an entry with the Z mark is not, and the first one is current.
    const int found = remembered.isEmpty() ? -1 : ui->cbSavedPositions->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (ui->cbSavedPositions->count() > 0)
        ui->cbSavedPositions->setCurrentIndex(found >= 0 ? found : 0);
}

// Moves the head to the picked position. activated() comes only from the user's choice, so
// refilling the list or setting its current index from code never starts a move.
void MoveLaserWidget::on_cbSavedPositions_activated(int index)
{
    DeviceProfile *profile = CurrentDevice;
    Protocol *p = UserCommandProtocol(tr("a saved position"));
    // The index is checked against the profile as it is now, since its list may have become
    // shorter than the one shown.
    if (profile == nullptr || index < 0 || index >= profile->UserCoords.size() || p == nullptr)
        return;
    const UserCoord &c = profile->UserCoords.at(index);
    if (DebugLogging()) {
        if (c.IncludeZ)
            qDebug() << "Coordinate selected:" << c.XPos << c.YPos << c.ZPos;
        else
            qDebug() << "Coordinate selected:" << c.XPos << c.YPos;
    }
    // The target boxes take the position before the move is tried and keep it if the machine
    // refuses.
    ui->sbXCoord->setValue(ToDisplayDistance(c.XPos));
    ui->sbYCoord->setValue(ToDisplayDistance(c.YPos));
    const float speed = jogSpeed();
    const float power = isFiring() ? firePower() : 0.0f;
    const WorkArea &bed = WorkArea::instance();
    // The target is held within the bed: on a bed 300 wide a saved X of 320 is sent as 300 and one
    // of -5 as 0.
    const float x = qBound(0.0f, c.XPos, bed.width);
    const float y = qBound(0.0f, c.YPos, bed.height);
    bool taken;
    // A saved Z is used only if the device supports Z and Z jogs; otherwise the move is in XY
    // alone and Z stays where it is. The Z part runs at the Z jog speed, not the XY one.
    if (c.IncludeZ && p->SupportsZJog() && p->SupportsZ())
        taken = p->MoveToXYZ(x, y, c.ZPos, speed, FromDisplaySpeed(float(ui->sbJogZSpeed->value())), power, true);
    else
        taken = p->MoveTo(x, y, speed, power, true);
    if (!taken) {
        // The head did not move: the display and the marker stay where the machine put it.
        sayMoveNotTaken(p->IsBusy());
        return;
    }
    showXY(x, y);
    setMarkerPosition(Point2(x, y));
}

void MoveLaserWidget::on_pbManagePositions_clicked()
{
    // New entries start where the head is; at zero when the machine does not say.
    Protocol *p = CurrentProtocol;
    float x = 0, y = 0, z = 0, u = 0;
    if (p != nullptr && p->GetPosition(x, y, z, u)) {
        if (CurrentMachineControl) {
            // The fresh reading is also stored in the shared machine control and announced, so
            // listeners to the event find the same position as this panel.
            CurrentMachineControl->laserPosition = Point2(x, y);
            SendLaserEvent(LE_LaserPositionChanged);
        }
        setLaserPosition(x, y, z, u, false);
    } else {
        // A failed query may have left partial values in these variables.
        x = y = z = 0;
    }
    StoredCoordinatesEditor editor(this);
    editor.profile = CurrentDevice;
    editor.headX = x, editor.headY = y, editor.headZ = z;
    editor.zAvailable = p != nullptr && p->SupportsZJog();
    // exec() blocks until the editor closes; after a cancel the list stays as it is.
    if (editor.exec() == QDialog::Accepted)
        reloadSavedPositions();
}

void MoveLaserWidget::on_pbQueryPos_customContextMenuRequested(const QPoint &)
{
    if (CurrentMachineControl)
        CurrentMachineControl->QueryPos_clicked(true);
}

// clicked() comes from the user only. deviceActivated() sets the box from code and therefore calls
// setJogContinuous() itself.
void MoveLaserWidget::on_cbJogContinuous_clicked()
{
    const bool on = ui->cbJogContinuous->isChecked();
    if (m_prefs)
        m_prefs->jogContinuous = on;
    setJogContinuous(on);
}

// Test fire

void MoveLaserWidget::setFireColour(bool on)
{
    QPalette pal = ui->pbFire->palette();
    pal.setColor(QPalette::Button, on ? QColor(255, 96, 96) : fireButtonColour);
    ui->pbFire->setPalette(pal);
    ui->pbFire->setAutoFillBackground(true);
}

void MoveLaserWidget::on_pbFire_clicked(bool checked)
{
    setFireColour(checked);
    if (CurrentMachineControl)
        CurrentMachineControl->Fire_clicked(checked);
}

void MoveLaserWidget::stopFiring()
{
    if (!ui->pbFire->isChecked())
        return;
    // The button is reset before the protocol is looked at, so it does not stay red when there is
    // no connection to send the off command to.
    setFireChecked(false);
    Protocol *p = CurrentProtocol;
    if (p != nullptr && p->CanFire())
        p->SendRawCommand(p->FireOffCommand(), false);
}

// Stores the power in the current device's profile. While the button is checked the fire handler
// runs again, so a change made during a test fire goes through the same path as a click.
void MoveLaserWidget::saveFirePower()
{
    if (DeviceProfile *profile = CurrentDevice)
        profile->SetFloat("LaserFire_Power", firePower());
    if (ui->pbFire->isChecked())
        on_pbFire_clicked(true);
}

void MoveLaserWidget::on_sbFirePower_editingFinished() { saveFirePower(); }
void MoveLaserWidget::on_sbFirePower_valueChanged(double) { saveFirePower(); }

// Call it once CurrentDevice and CurrentProtocol stand for the new device: fire power, jog
// abilities and saved positions are all read through them.
void MoveLaserWidget::deviceActivated()
{
    // The table of device controls has shown or hidden the buttons; a fire control that went
    // away must not leave the laser on.
    if (!ui->pbFire->isVisibleTo(this) || !ui->sbFirePower->isVisibleTo(this))
        stopFiring();
    if (DeviceProfile *profile = CurrentDevice) {
        float power = float(ui->sbFirePower->value());
        if (profile->GetFloat("LaserFire_Power", power)) {
            // Without the blocker setValue() would run saveFirePower(), which writes the value
            // straight back and, with the button checked, repeats the fire command.
            const QSignalBlocker block(ui->sbFirePower);
            ui->sbFirePower->setValue(power);
        }
    }
    // Without preferences the panel falls back to step mode.
    const bool continuous = m_prefs && m_prefs->jogContinuous;
    ui->cbJogContinuous->setChecked(continuous);
    setJogContinuous(continuous);
    reloadSavedPositions();
}

// Overrides

void MoveLaserWidget::refreshOverrideLabels(bool speedToo)
{
    if (speedToo)
        ui->lblSpeedPercent->setText(QString::asprintf("%d%%", m_speedOverride));
    // The power shown is the product of both overrides: power 80 and speed 50 read 40%. Integer
    // division drops the fraction, so 95 and 95 read 90%. A speed step therefore refreshes both
    // labels, a power step only this one.
    ui->lblPowerPercent->setText(QString::asprintf("%d%%", m_powerOverride * m_speedOverride / 100));
}

// Steps of 2 and -2 mean ten percent, 1 and -1 one percent, and 0 returns to 100. The result stays
// within 10 to 200: 195 with step 2 gives 200, 15 with step -2 gives 10.
static int steppedOverride(int value, int step)
{
    switch (step) {
    case 2: return qMin(200, value + 10);
    case 1: return qMin(200, value + 1);
    case 0: return 100;
    case -1: return qMax(10, value - 1);
    default: return qMax(10, value - 10);
    }
}

// The counter follows only a step the controller took, so the label never shows an override
// that is not in force.
void MoveLaserWidget::stepSpeed(int step)
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr || !p->AdjustFeedOverride(step))
        return;
    m_speedOverride = steppedOverride(m_speedOverride, step);
    refreshOverrideLabels(true);
}

void MoveLaserWidget::stepPower(int step)
{
    Protocol *p = CurrentProtocol;
    if (p == nullptr || !p->AdjustPowerOverride(step))
        return;
    m_powerOverride = steppedOverride(m_powerOverride, step);
    refreshOverrideLabels(false);
}

void MoveLaserWidget::on_pbSpeedAdd10_clicked() { stepSpeed(2); }
void MoveLaserWidget::on_pbSpeedAdd1_clicked() { stepSpeed(1); }
void MoveLaserWidget::on_pbSpeedReset_clicked() { stepSpeed(0); }
void MoveLaserWidget::on_pbSpeedSub1_clicked() { stepSpeed(-1); }
void MoveLaserWidget::on_pbSpeedSub10_clicked() { stepSpeed(-2); }
void MoveLaserWidget::on_pbPowerAdd10_clicked() { stepPower(2); }
void MoveLaserWidget::on_pbPowerAdd1_clicked() { stepPower(1); }
void MoveLaserWidget::on_pbPowerReset_clicked() { stepPower(0); }
void MoveLaserWidget::on_pbPowerSub1_clicked() { stepPower(-1); }
void MoveLaserWidget::on_pbPowerSub10_clicked() { stepPower(-2); }

void MoveLaserWidget::showAdjustPage()
{
    // A repeated call while the page is already up must return here, or the overrides stepped so
    // far would jump back to 100 in the labels.
    if (m_adjustPageShown)
        return;
    ui->swPanes->setCurrentWidget(ui->pg_Adjust);
    m_adjustPageShown = true;
    m_speedOverride = m_powerOverride = 100;
    refreshOverrideLabels(true);
}

void MoveLaserWidget::showMovePage()
{
    if (!m_adjustPageShown)
        return;
    ui->swPanes->setCurrentWidget(ui->pg_Move);
    m_adjustPageShown = false;
    m_speedOverride = m_powerOverride = 100;
    refreshOverrideLabels(true);
}

// Values typed into the boxes are stored at once.

void MoveLaserWidget::on_sbJogDistance_valueChanged(double value)
{
    // The stored value is in the program's units, not the displayed ones, so it stays valid when
    // the display unit changes.
    if (!updatingControls && m_prefs)
        m_prefs->moveJogDistance = FromDisplayDistance(float(value));
}

void MoveLaserWidget::on_sbJogSpeed_valueChanged(double value)
{
    if (!updatingControls && m_prefs)
        m_prefs->moveJogSpeed = FromDisplaySpeed(float(value));
}

void MoveLaserWidget::on_sbJogZSpeed_valueChanged(double value)
{
    if (!updatingControls && m_prefs)
        m_prefs->moveJogZSpeed = FromDisplaySpeed(float(value));
}

void MoveLaserWidget::on_sbXCoord_valueChanged(double value)
{
    if (!updatingControls && m_prefs)
        m_moveToX = FromDisplayDistance(float(value));
}

void MoveLaserWidget::on_sbYCoord_valueChanged(double value)
{
    if (!updatingControls && m_prefs)
        m_moveToY = FromDisplayDistance(float(value));
}

// retranslateUi() puts the form's own texts back into the labels, so the live positions and
// percentages are saved before it and restored after. The unit labels are set again from the
// current display unit.
void MoveLaserWidget::retranslate()
{
    const bool fire = ui->pbFire->isChecked();
    const QString x = ui->lblXPos->text(), y = ui->lblYPos->text(), z = ui->lblZPos->text(), u = ui->lblUPos->text();
    const QString speed = ui->lblSpeedPercent->text(), power = ui->lblPowerPercent->text();
    ui->retranslateUi(this);
    ui->lblXPos->setText(x), ui->lblYPos->setText(y), ui->lblZPos->setText(z), ui->lblUPos->setText(u);
    ui->lblSpeedPercent->setText(speed), ui->lblPowerPercent->setText(power);
    ui->lbDistUnit->setText(DistanceUnitLabel);
    ui->lbSpeedUnit->setText(SpeedUnitLabel);
    ui->lbZSpeedUnit->setText(SpeedUnitLabel);
    // Setting the state emits no clicked(), so a change of language sends no fire command.
    ui->pbFire->setChecked(fire);
}
