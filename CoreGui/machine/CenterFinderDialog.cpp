/*
 * Records three head positions and computes the centre of the circle through them. Each step
 * button reads the machine, checks the spacing to the previous point and moves a stacked page on;
 * the third also runs the computation. Each point is held twice, in the machine's own coordinates
 * and less the process offset, and so is the centre: the jog uses the first, the label and the
 * guide circle the second. The valid and separation flags decide whether a centre can be computed,
 * and Reset clears the points so the steps start over.
 */
#include "CenterFinderDialog.h"

#include "DebugLog.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "LineHelpers.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "UndoCreateEllipse.h"
#include "UndoManager.h"
#include "WorkArea.h"

#include "ui_CenterFinderDialog.h"

#include <QDebug>

namespace {

// Points closer than this give too poor a centre to be worth computing.
constexpr float MinSeparationMm = 4.0f;
// The tool layer T1 takes guide shapes.
constexpr int GuideLayerIndex = 30;

// The centre of the circle through a, b and c: where the perpendicular bisectors of AB and BC
// cross. False when the points lie on one line.
bool centreFinderCrossing(Point2 a, Point2 b, Point2 c, Point2 &centre)
{
    const Point2 midAB((a.x + b.x) / 2, (a.y + b.y) / 2);
    const Point2 midBC((b.x + c.x) / 2, (b.y + c.y) / 2);
    // Turning a chord (dx, dy) into (dy, -dx) gives its perpendicular. For (0,0), (10,0) and
    // (10,10) the midpoints are (5,0) and (10,5), the bisectors are the lines x = 5 and y = 5, and
    // the centre is (5,5).
    const Point2 normalAB(b.y - a.y, -(b.x - a.x));
    const Point2 normalBC(b.y - c.y, -(b.x - c.x));
    return LineIntersection(midAB, midAB + normalAB, midBC, midBC + normalBC, centre);
}

} // namespace

CenterFinderDialog::CenterFinderDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CenterFinderDialog>())
{
    ui->setupUi(this);
    const QString head = tr("laser head");
    ui->lblStep1->setText(tr("Move %1 to a point on the outside of the circle.").arg(head));
    ui->lblStep2->setText(tr("Move %1 to a new point on the outside of the circle.  Separation helps accuracy.").arg(head));
    ui->lblStep3->setText(tr("Move %1 to a third point on the outside of the circle.  Separation helps accuracy.").arg(head));
    Reset();
    ui->stackedWidget->setCurrentIndex(0);
}

CenterFinderDialog::~CenterFinderDialog() = default;

void CenterFinderDialog::setProtocol(Protocol *protocol)
{
    m_protocol = protocol;
}

void CenterFinderDialog::Reset()
{
    m_a.valid = m_b.valid = m_c.valid = false;
    // With no points there is nothing too close, so the flags go back to true. The page is not
    // touched here; callers that need the first page choose it afterwards.
    m_abSeparated = m_bcSeparated = true;
    setHaveCentre(false);
}

void CenterFinderDialog::setHaveCentre(bool have)
{
    // The flag and the jog button change together, so go through this method rather than setting
    // the flag directly.
    m_haveCentre = have;
    ui->pbJogToCenter->setEnabled(have);
}

bool CenterFinderDialog::record(CirclePoint &point, Protocol *protocol, const char *ordinal)
{
    float x = 0, y = 0;
    // A missing protocol counts as a failed reading. On failure the old coordinates stay in the
    // point and just the valid flag drops, so check that flag before using them.
    point.valid = protocol && protocol->GetPositionXY(x, y);
    if (point.valid) {
        point.machineX = point.x = x;
        point.machineY = point.y = y;
        const DeviceProfile *device = CurrentDevice;
        // With an offset of 20 and a reported X of 120, x becomes 100 while machineX stays 120.
        if (device && device->EnableProcessOffset) {
            point.x -= device->ProcessOffsetX;
            point.y -= device->ProcessOffsetY;
        }
    }
    if (DebugLogging()) {
        qDebug() << ordinal << "Actual:" << point.x << point.y;
        qDebug() << ordinal << "Valid:" << point.valid;
    }
    return point.valid;
}

void CenterFinderDialog::SetTargetA(Protocol *pLaserComm)
{
    record(m_a, pLaserComm, "1st");
}

void CenterFinderDialog::SetTargetB(Protocol *pLaserComm)
{
    if (!record(m_b, pLaserComm, "2nd"))
        return;
    m_abDistance = (Point2(m_a.x, m_a.y) - Point2(m_b.x, m_b.y)).length();
    // A distance of exactly 4 mm is accepted. The point stays valid even when it is too close; the
    // separation flag alone holds that result back.
    m_abSeparated = !(m_abDistance < MinSeparationMm);
    if (!m_abSeparated)
        qDebug("-- Not enough separation - aborted");
}

void CenterFinderDialog::SetTargetC(Protocol *pLaserComm)
{
    if (!record(m_c, pLaserComm, "3rd"))
        return;
    m_bcDistance = (Point2(m_b.x, m_b.y) - Point2(m_c.x, m_c.y)).length();
    // Measured from the second point, the other chord that the centre calculation uses.
    m_bcSeparated = !(m_bcDistance < MinSeparationMm);
    if (!m_bcSeparated)
        qDebug("-- Not enough separation - aborted");
}

void CenterFinderDialog::choosePage()
{
    const bool a = m_a.valid, b = m_b.valid, c = m_c.valid;
    // The page moves only on a prefix of recorded points, so a failed step is asked again.
    if (!a && !b && !c)
        ui->stackedWidget->setCurrentIndex(0);
    else if (a && !b && !c)
        ui->stackedWidget->setCurrentIndex(1);
    else if (a && b && !c)
        ui->stackedWidget->setCurrentIndex(2);
    else if (a && b && c)
        ui->stackedWidget->setCurrentIndex(3);
}

void CenterFinderDialog::on_pbSetFirst_clicked()
{
    SetTargetA(m_protocol);
    if (!m_a.valid)
        ShowCriticalMessage(tr("Communication failed"), tr("Unable to query the current position of the laser"));
    choosePage();
}

void CenterFinderDialog::on_pbSetSecond_clicked()
{
    SetTargetB(m_protocol);
    if (!m_abSeparated) {
        ShowCriticalMessage(tr("Unable to Calculate"), tr("Not enough separation between points"));
        return;
    }
    if (!m_b.valid)
        ShowCriticalMessage(tr("Communication failed"), tr("Unable to query the current position of the laser"));
    choosePage();
}

void CenterFinderDialog::on_pbSetThird_clicked()
{
    SetTargetC(m_protocol);
    if (!m_c.valid) {
        ShowCriticalMessage(tr("Communication failed"), tr("Unable to query the current position of the laser"));
        choosePage();
        return;
    }
    // Too close a third point gives no centre to jog to: the step is asked again.
    if (!m_bcSeparated) {
        // A centre from an earlier third point would otherwise stay available to the jog button
        // although it no longer fits the recorded points.
        setHaveCentre(false);
        ShowCriticalMessage(tr("Unable to Calculate"), tr("Not enough separation between points"));
        return;
    }
    choosePage();
    ComputeCenter();
}

void CenterFinderDialog::ComputeCenter()
{
    // Withdrawn first, so that an early return or a failure leaves no earlier centre in use.
    setHaveCentre(false);
    if (!(m_a.valid && m_b.valid && m_c.valid && m_abSeparated && m_bcSeparated))
        return;
    const Point2 a(m_a.x, m_a.y), b(m_b.x, m_b.y), c(m_c.x, m_c.y);
    m_midAB = Point2((a.x + b.x) / 2, (a.y + b.y) / 2);
    const Point2 normalAB(b.y - a.y, -(b.x - a.x));
    m_midBC = Point2((b.x + c.x) / 2, (b.y + c.y) / 2);
    const Point2 normalBC(b.y - c.y, -(b.x - c.x));
    if (DebugLogging()) {
        qDebug() << "test1:" << normalAB.x << normalAB.y << "test2:" << normalBC.x << normalBC.y;
        qDebug() << "mid1:" << m_midAB.x << m_midAB.y << "mid2:" << m_midBC.x << m_midBC.y;
    }
    Point2 crossing, machineCrossing;
    // The same construction runs on both sets of coordinates, and neither centre is stored unless
    // both succeed. The machine centre thus comes from the reported positions and does not depend
    // on the offset still being what it was when the points were taken.
    if (!centreFinderCrossing(a, b, c, crossing)
        || !centreFinderCrossing(Point2(m_a.machineX, m_a.machineY), Point2(m_b.machineX, m_b.machineY),
                                 Point2(m_c.machineX, m_c.machineY), machineCrossing)) {
        // Points on one line have no common circle, so all three are dropped.
        Reset();
        ShowCriticalMessage(tr("Center Finder Failed"), tr("Unable to calculate Center"));
        return;
    }
    m_centre = crossing;
    m_machineCentre = machineCrossing;
    setHaveCentre(true);
    if (DebugLogging())
        qDebug() << "center:" << m_centre.x << m_centre.y;
    ui->lblCenter->setText(QString::asprintf("X: %0.1f, Y: %0.1f", double(m_centre.x), double(m_centre.y)));
}

void CenterFinderDialog::resetAndRepaint()
{
    // The points have to be cleared before choosePage, which goes back to the first page when none
    // is valid.
    Reset();
    SendLaserEvent(LE_Repaint);
    choosePage();
}

void CenterFinderDialog::on_pbReset_clicked()
{
    resetAndRepaint();
}

void CenterFinderDialog::on_pbJogToCenter_clicked()
{
    if (!m_haveCentre)
        return;
    const WorkArea &area = WorkArea::instance();
    // The machine is sent its own coordinates, the ones it reported, not the design's.
    const Point2 target = m_machineCentre;
    // Strictly inside: a centre on the edge is as likely a wrong measurement as a real one.
    if (target.x > 0 && target.x < area.width && target.y > 0 && target.y < area.height) {
        // Calling an empty std::function throws, so without a mover the click does nothing.
        if (moveLaserTo)
            moveLaserTo(target);
        return;
    }
    resetAndRepaint();
    ShowCriticalMessage(tr("Definition Error"), tr("Cannot move to calculated center"));
}

void CenterFinderDialog::on_buttonBox_accepted()
{
    if (ui->checkBox->isChecked() && m_haveCentre) {
        const Point2 centre = m_centre;
        // The three distances are equal in theory and differ by rounding, so they are averaged:
        // 24.9, 25.0 and 25.1 give 25, and the circle is created 50 by 50. The points and centre
        // here are both the ones less the process offset, so they match each other.
        const float radius = ((Point2(m_a.x, m_a.y) - centre).length() + (Point2(m_b.x, m_b.y) - centre).length()
                              + (Point2(m_c.x, m_c.y) - centre).length())
                             / 3.0f;
        GlobalUndoManager.addUndo(
                new UndoCreateEllipse(centre, Point2(radius * 2, radius * 2), paletteEntry(GuideLayerIndex)));
    }
    accept();
}
