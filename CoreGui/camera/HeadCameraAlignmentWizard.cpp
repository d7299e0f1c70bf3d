/*
 * Walks the user from engraving a target pattern to measuring how the head camera sees it. Page 0
 * builds the pattern and hands it to the host for framing, preview or engraving; page 1 runs the
 * align steps on pictures that a timer keeps requesting. Next and Back move alignStep, and
 * entering a step seeds its point from the current marker, which a double-click can then correct.
 * Entering step 6 turns the points into scale, offset and rotation, and entering step 7 turns four
 * corner marks into a perspective that later pictures are warped with. Marks keep y negated, so a
 * picture row is minus the mark's y.
 */
#include "HeadCameraAlignmentWizard.h"

#include "BitmapInteractionWidget.h"
#include "CameraCap.h"
#include "CameraOverlayGeometry.h"
#include "CameraWizardHost.h"
#include "Core_MachineControl.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "EllipseShape.h"
#include "FontRegistry.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "MessageBoxes.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "TextShape.h"
#include "ZTCamInfo.h"
#include "laser/profile/DeviceProfile.h"

#include <QCameraViewfinder>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Other numbers here depend on this spacing: the 6.25 mm in estimate() is two cells, and the 25 mm
// half length of the grid lines is eight.
constexpr float Cell = 3.125f; // mm between the pattern's grid lines
constexpr float Degrees = 57.29578f;

float distance(QPointF a, QPointF b)
{
    return float(std::hypot(a.x() - b.x(), a.y() - b.y()));
}

// Indexed by alignStep, so the order must match the cases in enterAlignStep() and
// on_image_doubleClicked(). The strings are only marked here; tr() looks them up when a step is
// entered.
const char *const StepTexts[] = {
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard",
                      "Use the arrow buttons to jog until the target pattern is roughly in the middle of the preview.  Click Next when ready."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard",
                      "Double-click the center of the target pattern.  When the marker is accurately placed, click Next."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard", "Double-click the line crossing labeled '1', near the center of the pattern."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard", "Double-click to align the marker with the new grid location."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard", "Double-click the line crossing labeled '2', near the center of the pattern."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard", "Double-click to align the marker with the new grid location."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard",
                      "Double-click near the four markers to align them to the center of the nearest grid corners."),
    QT_TRANSLATE_NOOP("HeadCameraAlignmentWizard", "Double-click a point in the view to jog there and verify the accuracy."),
};

} // namespace

// buildUi() has to come first, since setupPage() and the bmPreview connection use widgets it
// creates.
HeadCameraAlignmentWizard::HeadCameraAlignmentWizard(QWidget *parent, CameraWizardHost *host, CameraCap *camera)
    : CameraWizardDialog(parent, host, camera)
{
    buildUi();
    swPages->setCurrentIndex(0);
    setupPage(0);
    // The parameter named camera hides the inherited accessor, so this-> is needed. The accessor
    // gives a reference even though the parameter defaults to null.
    CameraCap &cap = this->camera();
    connect(&cap, &CameraCap::readyForCapture, this, &HeadCameraAlignmentWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &HeadCameraAlignmentWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &HeadCameraAlignmentWizard::imageSaved);
    // Connected by hand because no widget is named "image", so connecting by name can't find a
    // sender for this slot.
    connect(bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
            &HeadCameraAlignmentWizard::on_image_doubleClicked);
    // Asks for a picture about four times a second; doCapture_timer() drops the ticks that come
    // while the camera isn't ready or a picture is still due.
    m_timer = startTimer(250, Qt::CoarseTimer);
}

// closeCamera() still touches pbNext, which is fine here because child widgets are destroyed only
// after this body, by the base destructors.
HeadCameraAlignmentWizard::~HeadCameraAlignmentWizard()
{
    if (m_timer)
        killTimer(m_timer);
    closeCamera();
    clearTargetPattern();
}

void HeadCameraAlignmentWizard::buildUi()
{
    setObjectName(QStringLiteral("HeadCameraAlignmentWizard"));
    setWindowTitle(tr("Head-Mounted Camera Alignment"));
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    swPages = named(new QStackedWidget(this), "swPages");
    body->addWidget(swPages, 2);

    auto *target = named(new QWidget, "pg_TargetSetup");
    auto *t = new QGridLayout(target);
    auto *intro = new QLabel(tr("First, we're going to engrave a small pattern to find the offset between the camera and the laser."), target);
    intro->setWordWrap(true);
    t->addWidget(intro, 0, 0, 1, 3);
    pbStartAlign = named(new QPushButton(tr("Start"), target), "pbStartAlign");
    pbFrameAlign = named(new QPushButton(tr("Frame"), target), "pbFrameAlign");
    pbPreview = named(new QPushButton(tr("Preview"), target), "pbPreview");
    t->addWidget(pbFrameAlign, 1, 0);
    t->addWidget(pbPreview, 1, 1);
    t->addWidget(pbStartAlign, 1, 2);
    // Builds one power and speed group and returns its two boxes, so grid lines and labels get the
    // same ranges and defaults but separate object names.
    auto pair = [&](const char *title, const char *power, const char *speed, int row) {
        auto *group = new QGroupBox(tr(title), target);
        auto *g = new QGridLayout(group);
        auto *p = named(new QDoubleSpinBox(group), power);
        p->setRange(0.5, 100);
        p->setSingleStep(0.5);
        p->setValue(10);
        auto *s = named(new QDoubleSpinBox(group), speed);
        s->setRange(1, 400);
        s->setSingleStep(10);
        s->setValue(50);
        g->addWidget(new QLabel(tr("Power (%)"), group), 0, 0);
        g->addWidget(p, 0, 1);
        g->addWidget(new QLabel(tr("Speed"), group), 1, 0);
        g->addWidget(s, 1, 1);
        g->addWidget(new QLabel(tr("mm/sec"), group), 1, 2);
        t->addWidget(group, row, 0, 1, 3);
        return std::make_pair(p, s);
    };
    std::tie(sbPower, sbSpeed) = pair("Grid lines", "sbPower", "sbSpeed", 2);
    std::tie(sbPower_2, sbSpeed_2) = pair("Number labels", "sbPower_2", "sbSpeed_2", 3);
    grpHeightControl = named(new QGroupBox(tr("Height Control"), target), "grpHeightControl");
    auto *h = new QGridLayout(grpHeightControl);
    lblSupport = named(new QLabel(grpHeightControl), "lblSupport");
    sbSupportHeight = named(new QDoubleSpinBox(grpHeightControl), "sbSupportHeight");
    sbSupportHeight->setMaximum(100);
    lblMaterial = named(new QLabel(grpHeightControl), "lblMaterial");
    sbMaterialHeight = named(new QDoubleSpinBox(grpHeightControl), "sbMaterialHeight");
    sbMaterialHeight->setDecimals(2);
    sbMaterialHeight->setMaximum(200);
    h->addWidget(lblSupport, 0, 0);
    h->addWidget(sbSupportHeight, 0, 1);
    h->addWidget(lblMaterial, 1, 0);
    h->addWidget(sbMaterialHeight, 1, 1);
    t->addWidget(grpHeightControl, 4, 0, 1, 3);
    swPages->addWidget(target);

    auto *align = named(new QWidget, "page_2");
    auto *a = new QGridLayout(align);
    bmPreview = named(new BitmapInteractionWidget(align), "bmPreview");
    bmPreview->setMinimumSize(480, 360);
    a->addWidget(bmPreview, 0, 0, 1, 4);
    cbCameras = named(new QComboBox(align), "cbCameras");
    a->addWidget(cbCameras, 1, 0, 1, 4);
    pbYRear = named(new QPushButton(QStringLiteral("↑"), align), "pbYRear");
    pbLeft = named(new QPushButton(QStringLiteral("←"), align), "pbLeft");
    pbRight = named(new QPushButton(QStringLiteral("→"), align), "pbRight");
    pbYFront = named(new QPushButton(QStringLiteral("↓"), align), "pbYFront");
    a->addWidget(pbYRear, 2, 1);
    a->addWidget(pbLeft, 3, 0);
    a->addWidget(pbRight, 3, 2);
    a->addWidget(pbYFront, 4, 1);
    sbDistance = named(new QDoubleSpinBox(align), "sbDistance");
    sbDistance->setDecimals(1);
    sbDistance->setRange(1, 30);
    sbDistance->setSingleStep(2);
    sbDistance->setValue(10);
    sbDistance->setSuffix(QStringLiteral(" mm"));
    a->addWidget(sbDistance, 3, 3);
    lblInstructions = named(new QLabel(tr("Instructions:"), align), "lblInstructions");
    lblInstructions->setWordWrap(true);
    a->addWidget(lblInstructions, 5, 0, 1, 4);
    swPages->addWidget(align);

    swPreviewStack = named(new QStackedWidget(this), "swPreviewStack");
    auto *finder = named(new QWidget, "pg1_CamView");
    cvCameraView = named(new QCameraViewfinder(finder), "cvCameraView");
    (new QVBoxLayout(finder))->addWidget(cvCameraView);
    auto *image = named(new QWidget, "pg2_Image");
    lblImage = named(new QLabel(image), "lblImage");
    (new QVBoxLayout(image))->addWidget(lblImage);
    swPreviewStack->addWidget(finder);
    swPreviewStack->addWidget(image);
    swPreviewStack->setMaximumWidth(240);
    body->addWidget(swPreviewStack, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pbBack = named(new QPushButton(tr("Back"), this), "pbBack");
    pbNext = named(new QPushButton(tr("Next"), this), "pbNext");
    for (QPushButton *b : {pbBack, pbNext}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    swPreviewStack->setCurrentIndex(0);
    // Connects the on_<object>_<signal> slots by object name, so renaming a widget or its slot
    // silently breaks its button. It must stay last: it searches only children that already exist,
    // and the pages become children when they are added to swPages.
    QMetaObject::connectSlotsByName(this);
}

// ---- Pages

void HeadCameraAlignmentWizard::setupPage(int page)
{
    swPages->setCurrentIndex(page);
    if (page == 0) {
        pbBack->setEnabled(false);
        pbNext->setEnabled(true);
        setupTargetPage();
        return;
    }
    pbBack->setEnabled(true);
    pbNext->setEnabled(true);
    // Selecting a camera passes through closeCamera(), which turns Next off again. It stays off
    // until readyForCapture(true) arrives, so the user can't step on without a live camera.
    fillCameraList();
    alignStep = 0;
    calibrator.loadCalibration(deviceProfile);
    calibrator.reset();
    enterAlignStep();
}

void HeadCameraAlignmentWizard::setupTargetPage()
{
    // Both flags are cleared first, so they stay false without a protocol that supports Z or
    // without a device. outputTargetPattern() later relies on the values read here.
    enableZ = false;
    relativeZOnly = false;
    Protocol *p = CurrentProtocol;
    if (p && p->SupportsZ() && CurrentDevice) {
        CurrentDevice->GetBool("EnableZ", enableZ);
        CurrentDevice->GetBool("RelativeZOnly", relativeZOnly);
    }
    SetupDistanceSpinBox(sbSupportHeight, 0.0f, 50.0f, 0.1f, 1);
    SetupDistanceSpinBox(sbMaterialHeight, 0.0f, 300.0f, 0.1f, 1);
    lblSupport->setText(tr("Support (%1)").arg(DistanceUnitLabel));
    lblMaterial->setText(tr("Material (%1)").arg(DistanceUnitLabel));
    // enableZ can be true only if p passed the test above, so p is used here without another null
    // check. Only one of the two boxes is filled: support height where the protocol has one,
    // otherwise the document's material height. Stored heights are multiplied by DistanceScale for
    // display and divided by it on the way back.
    if (enableZ && !relativeZOnly) {
        grpHeightControl->setEnabled(true);
        grpHeightControl->show();
        if (p->SupportsSupportHeight() && GlobalPrefs)
            sbSupportHeight->setValue(GlobalPrefs->supportHeight * DistanceScale);
        else
            sbMaterialHeight->setValue(CurrentDocument ? CurrentDocument->materialHeight * DistanceScale : 0.0);
    } else {
        sbSupportHeight->setValue(0.0);
        sbMaterialHeight->setValue(0.0);
        grpHeightControl->setEnabled(false);
        grpHeightControl->hide();
    }
}

void HeadCameraAlignmentWizard::on_pbNext_clicked()
{
    if (swPages->currentIndex() == 0) {
        setupPage(1);
        return;
    }
    if (alignStep < 7) {
        // Skips steps 3 and 5 when their extrapolated point falls outside the picture. The loop
        // ends at step 7 at the latest, because entering that step returns true.
        while (alignStep < 7) {
            ++alignStep;
            if (enterAlignStep())
                break;
        }
        return;
    }
    // Step 7 is done, so the results are saved. The profile holds a single scale, the mean of the
    // two axes: 20.0 and 20.4 pixels per mm are stored as 20.2. Without a profile nothing is
    // written, but the dialog still closes as accepted.
    if (deviceProfile) {
        deviceProfile->SetBool("isHeadCamera", true);
        deviceProfile->SetFloat("cameraScale", (cameraScaleY + cameraScaleX) / 2.0f);
        deviceProfile->SetFloat("cameraOffsetX", cameraOffsetX);
        deviceProfile->SetFloat("cameraOffsetY", cameraOffsetY);
        deviceProfile->SetFloat("cameraResolutionX", cameraResolutionX);
        deviceProfile->SetFloat("cameraResolutionY", cameraResolutionY);
        calibrator.storeInversePerspective(deviceProfile, perspective, capturedImage.size());
    }
    SendLaserEvent(LE_DeviceChanged);
    accept();
}

void HeadCameraAlignmentWizard::on_pbBack_clicked()
{
    if (swPages->currentIndex() == 0)
        return;
    if (alignStep == 0) {
        setupPage(0);
        return;
    }
    // Runs the entry code of the earlier step again and passes over steps 3 and 5 if their point
    // is off the picture. Step 0 returns true, so the loop can't run below it.
    while (alignStep > 0) {
        --alignStep;
        if (enterAlignStep())
            return;
    }
}

// Without marks it falls back to the picture's centre, for example (640, -360) in a 1280 x 720
// picture.
QPointF HeadCameraAlignmentWizard::firstMarker() const
{
    if (!bmPreview->marks.isEmpty())
        return bmPreview->marks.first();
    return QPointF(capturedImage.width() / 2, -(capturedImage.height() / 2));
}

// Prepares the step in alignStep and returns false when the step can't be shown, which tells Next
// and Back to move on by one more.
bool HeadCameraAlignmentWizard::enterAlignStep()
{
    lblInstructions->setText(tr(StepTexts[std::clamp(alignStep, 0, 7)]));
    // Read before the switch, this is the marker as the previous step left it. Pressing Next
    // without a double-click therefore accepts the marker where it stands.
    const QPointF d = firstMarker();
    // Takes a point in mark coordinates: in a picture 720 rows high, y may run from 0 down to just
    // above -720.
    const auto inside = [this](QPointF p) {
        return p.x() >= 0 && p.x() < capturedImage.width() && -p.y() >= 0 && -p.y() < capturedImage.height();
    };
    switch (alignStep) {
    // Sends the head to the bed's centre, where buildTargetPattern() places the pattern, so the
    // user starts jogging from a known place.
    case 0:
        cameraRotation = 0.0f;
        if (CurrentProtocol)
            CurrentProtocol->MoveTo(bedWidth() / 2.0f, bedHeight() / 2.0f, 0.0f, 0.0f, true);
        return true;
    case 1:
        c = d;
        return true;
    case 2:
        p1 = d;
        return true;
    case 3:
    case 5: {
        const QPointF base = alignStep == 3 ? p1 : p2;
        QPointF &far = alignStep == 3 ? f1 : f2;
        // Doubles the step from the centre to the first crossing, which gives a longer baseline.
        // With c at (640, -360) and p1 at (702.5, -360), f1 becomes (765, -360). The value is
        // stored before the bounds test, so a skipped step still leaves estimate() a usable far
        // point.
        far = 2.0 * base - c;
        if (!inside(far))
            return false;
        bmPreview->marks = {far};
        bmPreview->update();
        return true;
    }
    case 4:
        p2 = d;
        return true;
    case 6:
        estimate();
        return true;
    case 7:
        // On failure the wizard stays at step 6 without running estimate() again, so the marks
        // remain and the head isn't jogged a second time. The case must still return true: false
        // would send the loop in Next straight back to step 7, showing the warning over and over.
        if (!measurePerspective()) {
            ShowWarningMessage(tr("Alignment failed"),
                               tr("The grid does not fit in the camera picture, so no perspective can be measured.\n"
                                  "Jog the pattern to the middle of the picture and mark it again."),
                               false, true, this);
            alignStep = 6;
            lblInstructions->setText(tr(StepTexts[6]));
        }
        return true;
    default:
        return true;
    }
}

// f1 lies to the right of the centre and f2 below it, so each is measured against its own axis and
// an upright picture gives 0 for both. With e1 = (100, 10) and e2 = (10, -100) both angles are
// about 5.7 degrees. Averaging evens out small errors in the clicks.
float HeadCameraAlignmentWizard::rotationFrom(QPointF c, QPointF f1, QPointF f2)
{
    const QPointF e1 = f1 - c;
    const QPointF e2 = f2 - c;
    const float a1 = float(std::atan2(e1.y(), e1.x())) * Degrees;
    const float a2 = float(std::atan2(e2.x(), -e2.y())) * Degrees;
    qDebug() << "angle1:" << a1 << "angle2:" << a2;
    return (a1 + a2) / 2.0f;
}

// Tries the 49 combinations of half sizes and keeps the one with the longest diagonal whose four
// corners all fit. At 20 pixels per mm a cell is 62.5 pixels, so an unrotated 1280 x 720 picture
// takes 7 cells sideways (437.5 of 640) and 5 upwards (312.5 of 360), giving hw = 21.875 and hh =
// 15.625.
bool HeadCameraAlignmentWizard::fitRectangle(float s, float rotationDeg, QSize picture, float &hw, float &hh)
{
    const float r = rotationDeg * 0.017453292f;
    const float m11 = std::cos(r), m12 = -std::sin(r), m21 = std::sin(r), m22 = std::cos(r);
    const float w = float(picture.width()), h = float(picture.height());
    float best = -1.0f;
    for (int n = 7; n >= 1; --n)
        for (int m = 7; m >= 1; --m) {
            const float f = m * Cell * s;
            const float g = n * Cell * s;
            bool fits = true;
            for (const QPointF &corner : {QPointF(-f, -g), QPointF(f, -g), QPointF(f, g), QPointF(-f, g)}) {
                // The matrix is applied with picture rows running downwards, so a positive angle
                // turns the corner the same way as in rotationFrom(), where y runs upwards.
                const float x = float(m11 * corner.x() + m21 * corner.y()) + w * 0.5f;
                const float y = float(m12 * corner.x() + m22 * corner.y()) + h * 0.5f;
                if (!(x >= 0 && x < w && y >= 0 && y < h))
                    fits = false;
            }
            const float diagonal = std::sqrt(f * f + g * g);
            // The strict comparison keeps the first of two equal diagonals. Since n is the outer
            // loop and counts down, the taller rectangle wins a tie.
            if (fits && diagonal > best) {
                best = diagonal;
                hw = m * Cell;
                hh = n * Cell;
            }
        }
    return best > 0.0f;
}

void HeadCameraAlignmentWizard::estimate()
{
    const int w = capturedImage.width();
    const int h = capturedImage.height();
    // The far points are two cells from the centre, which is 6.25 mm on the material; 125 pixels
    // between them give 20 pixels per mm.
    cameraScaleX = distance(f1, c) / 6.25f;
    cameraScaleY = distance(f2, c) / 6.25f;
    float px = 0.0f, py = 0.0f;
    // Without a position, or with a zero scale because a far point coincides with the centre, the
    // earlier offsets are kept and the division is avoided.
    if (CurrentProtocol && CurrentProtocol->GetPositionXY(px, py) && cameraScaleX > 0.0f && cameraScaleY > 0.0f) {
        // The head's position minus the bed position seen at the picture's centre. On a 400 mm
        // bed, with the head at 230, c.x at 740 in a 1280 pixel wide picture and 20 pixels per mm,
        // this is 230 + 5 - 200 = 35 mm.
        cameraOffsetX = px + float(c.x() - w * 0.5) / cameraScaleX - bedWidth() * 0.5f;
        cameraOffsetY = py + float(-c.y() - h * 0.5) / cameraScaleY - bedHeight() * 0.5f;
    }
    cameraRotation = rotationFrom(c, f1, f2);
    qDebug() << "camRotation:" << cameraRotation << "camOffset:" << cameraOffsetX << cameraOffsetY
             << "camScale:" << cameraScaleX << cameraScaleY;
    const float r = cameraRotation * 0.017453292f;
    const float m11 = std::cos(r), m12 = -std::sin(r), m21 = std::sin(r), m22 = std::cos(r);
    if (cameraScaleX > 0.0f && cameraScaleY > 0.0f) {
        const float lx = float(w / 2 - c.x()) / cameraScaleX;
        const float ly = float(h / 2 + c.y()) / cameraScaleY;
        jog(m11 * lx + m21 * ly, m12 * lx + m22 * ly);
    }
    bmPreview->marks.clear();
    const float s = (cameraScaleX + cameraScaleY) / 2.0f;
    float f = 0.0f, g = 0.0f;
    // If no rectangle fits, f and g stay 0 and the four marks land on the picture's centre, which
    // measurePerspective() then turns down.
    if (fitRectangle(s, cameraRotation, capturedImage.size(), halfWidthMm, halfHeightMm)) {
        f = halfWidthMm * s;
        g = halfHeightMm * s;
    }
    // The corners are laid out around the picture's centre, turned by the measured rotation, and y
    // is negated on storing. measurePerspective() pairs them by index with its own list, so the
    // order here must stay the same as there.
    for (const QPointF &corner : {QPointF(-f, -g), QPointF(f, -g), QPointF(f, g), QPointF(-f, g)}) {
        const double x = m11 * corner.x() + m21 * corner.y() + w * 0.5;
        const double y = m12 * corner.x() + m22 * corner.y() + h * 0.5;
        bmPreview->marks.append(QPointF(x, -y));
    }
    bmPreview->showMarkPolygon = true;
    bmPreview->update();
}

// Maps the four marks, as the user adjusted them, to an upright rectangle of the same size in mm
// around the picture's centre. The resulting warp therefore removes rotation and tilt together and
// leaves one scale for both axes.
bool HeadCameraAlignmentWizard::measurePerspective()
{
    if (bmPreview->marks.size() != 4)
        return false;
    const float w = float(capturedImage.width()), h = float(capturedImage.height());
    const float s = (cameraScaleX + cameraScaleY) / 2.0f;
    std::vector<cv::Point2f> from;
    for (const QPointF &m : bmPreview->marks)
        from.emplace_back(float(m.x()), float(-m.y()));
    // With s = 20, a 1280 x 720 picture and half sizes of 21.875 and 15.625 mm, the corners lie at
    // x = 202.5 and 1077.5 and at y = 47.5 and 672.5.
    const std::vector<cv::Point2f> to = {{w * 0.5f - s * halfWidthMm, h * 0.5f - s * halfHeightMm},
                                         {w * 0.5f + s * halfWidthMm, h * 0.5f - s * halfHeightMm},
                                         {w * 0.5f + s * halfWidthMm, h * 0.5f + s * halfHeightMm},
                                         {w * 0.5f - s * halfWidthMm, h * 0.5f + s * halfHeightMm}};
    cv::Mat m;
    try {
        m = cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
    } catch (const cv::Exception &) {
        // Leaves an empty matrix for the check below instead of a partly written one.
        m.release();
    }
    // Four marks on one point (no grid rectangle fitted) give no perspective: nothing is kept.
    if (!HomographyUsable(m) || !(s > 0.0f) || !(halfWidthMm > 0.0f) || !(halfHeightMm > 0.0f))
        return false;
    perspective = m;
    // From here on processCapturedImage() warps new pictures with this matrix, so clicks in step 7
    // are made on the straightened view.
    perspectiveActive = true;
    bmPreview->marks.clear();
    bmPreview->showMarkPolygon = false;
    for (const cv::Point2f &p : to) {
        // Mirrored about the picture's centre, as the machine's axes run.
        const Point2 d = GlobalPrefs ? GlobalPrefs->applyMirror(Point2(p.x - w * 0.5f, p.y - h * 0.5f))
                                     : Point2(p.x - w * 0.5f, p.y - h * 0.5f);
        bmPreview->marks.append(QPointF(d.x + w * 0.5f, -(d.y + h * 0.5f)));
    }
    bmPreview->update();
    // The perspective is stored and announced on entering step 7, before the final Next writes the
    // scale and the offsets.
    if (deviceProfile) {
        calibrator.storeInversePerspective(deviceProfile, perspective, capturedImage.size());
        deviceProfile->SetFloat("mapScale", 1.0f);
        SendLaserEvent(LE_DeviceChanged);
    }
    return true;
}

// Steps 1 to 5 record their point and then move the single marker to it. Step 0 has no point of
// its own, but its marker becomes c when step 1 is entered.
void HeadCameraAlignmentWizard::on_image_doubleClicked(QPointF &pt)
{
    const int w = capturedImage.width();
    const int h = capturedImage.height();
    switch (alignStep) {
    case 1: c = pt; break;
    case 2: p1 = pt; break;
    case 3: f1 = pt; break;
    case 4: p2 = pt; break;
    case 5: f2 = pt; break;
    case 6:
        // Moves the first mark found within 1/32 of the picture's width, 40 pixels at 1280. A
        // click farther from the marks changes nothing, so a stray click can't pull a corner away.
        for (QPointF &m : bmPreview->marks)
            if (distance(m, pt) < float(w / 32)) {
                m = pt;
                break;
            }
        bmPreview->update();
        return;
    case 7: {
        float x = 0.0f, y = 0.0f;
        const float s = (cameraScaleX + cameraScaleY) / 2.0f;
        // The position only serves as a test that the machine answers, since the jog is relative.
        // At 20 pixels per mm in a 1280 x 720 picture, a click at (840, -260) moves the head by 10
        // mm in X and 5 mm in Y. The marker goes to the picture's centre, where the clicked point
        // should then appear.
        if (CurrentProtocol && CurrentProtocol->GetPositionXY(x, y) && s > 0.0f) {
            jog(float(pt.x() - w / 2) / s, float(h / 2 + pt.y()) / s);
            bmPreview->marks = {QPointF(w / 2, -(h / 2))};
        } else {
            bmPreview->marks = {pt};
        }
        bmPreview->update();
        return;
    }
    default:
        break;
    }
    bmPreview->marks = {pt};
    bmPreview->update();
}

// The arrow buttons, estimate() and the step 7 check move the head through here. Without a host or
// a machine control it does nothing.
void HeadCameraAlignmentWizard::jog(float dx, float dy)
{
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveRelative(dx, dy, 0.0f);
}

void HeadCameraAlignmentWizard::on_pbYRear_clicked() { jog(0.0f, float(sbDistance->value())); }
void HeadCameraAlignmentWizard::on_pbYFront_clicked() { jog(0.0f, -float(sbDistance->value())); }
void HeadCameraAlignmentWizard::on_pbRight_clicked() { jog(float(sbDistance->value()), 0.0f); }
void HeadCameraAlignmentWizard::on_pbLeft_clicked() { jog(-float(sbDistance->value()), 0.0f); }

// ---- Pattern and job

void HeadCameraAlignmentWizard::clearTargetPattern()
{
    qDeleteAll(patternShapes);
    patternShapes.clear();
    qDeleteAll(patternSettings);
    patternSettings.clear();
}

// Builds the pattern afresh on each call, so the current power, speed and mirror preferences take
// effect. The wizard owns the shapes and settings, and the host gets only pointers that stay valid
// until the next build or the destructor.
void HeadCameraAlignmentWizard::buildTargetPattern()
{
    clearTargetPattern();
    const float fx = GlobalPrefs && GlobalPrefs->mirrorX ? -1.0f : 1.0f;
    const float fy = GlobalPrefs && GlobalPrefs->mirrorY ? -1.0f : 1.0f;
    auto setting = [this](int type, QDoubleSpinBox *power, QDoubleSpinBox *speed, int slot) {
        auto *s = new CutSetting;
        SubLayer &sub = s->subLayers.first();
        sub.type = type;
        sub.minPower = sub.maxPower = float(power->value());
        sub.speed = float(speed->value());
        s->setLayer(paletteEntry(slot));
        patternSettings.append(s);
        return s;
    };
    CutSetting *lines = setting(0, sbPower, sbSpeed, 0);
    CutSetting *labels = setting(1, sbPower_2, sbSpeed_2, 1);
    // Shapes are built around (0, 0) and this one transform carries them to the bed's centre, the
    // same point that step 0 moves to and estimate() measures from.
    const Transform2 t = Transform2::fromTranslation(Point2(bedWidth() / 2.0f, bedHeight() / 2.0f));
    const ZTFont font = FontRegistry::instance().findFont(this->font().family());
    auto label = [&](int number, Point2 at) {
        auto *text = new TextShape;
        text->cutSetting = labels;
        text->height = 4.0f;
        text->font = font;
        text->hAlign = 1;
        text->vAlign = 1;
        Transform2 placed = t;
        placed.translate(at);
        text->setTransform(placed);
        text->setText(QString::number(number));
        patternShapes.append(text);
    };
    // Ring radii run from 3.125 to 25 mm; i = 0 has no ring and only carries the label "0".
    for (int i = 0; i <= 8; ++i) {
        const float r = i * Cell * fx;
        if (i >= 1) {
            auto *ring = new EllipseShape(r, r);
            ring->cutSetting = lines;
            ring->setTransform(t);
            patternShapes.append(ring);
        }
        if (i == 0)
            label(0, Point2(r * fx, fy));
        if (i == 1) {
            // r already contains fx, so r * fx is positive either way and "1" stays by the
            // crossing on the +X side. Only the small shift flips: the label is at x = 3.875
            // normally and at 2.375 with X mirrored.
            label(1, Point2(r * fx + 0.75f * fx, fy));
            // The crossing one cell below whatever the X mirroring: a mirrored radius would put
            // "2" above the centre, and the step that asks for it would then measure upwards.
            label(2, Point2(0.25f * fx * fy, (0.5f - Cell) * fy));
        }
    }
    // Gives 15 lines each way, out to 7 cells or 21.875 mm, which is why fitRectangle() stops at
    // 7. The two lines through the centre are added once; without the i > 0 tests they would be
    // engraved twice.
    for (int i = 0; i <= 7; ++i) {
        const float p = i * Cell;
        auto *path = new PathShape;
        path->cutSetting = lines;
        // Lines of a pair run in opposite directions, so the first ends at y = 25 and the second
        // starts there, with only 2 * p of travel between them.
        path->addLine(Point2(p, -25.0f), Point2(p, 25.0f));
        if (i > 0)
            path->addLine(Point2(-p, 25.0f), Point2(-p, -25.0f));
        path->addLine(Point2(-25.0f, -p), Point2(25.0f, -p));
        if (i > 0)
            path->addLine(Point2(25.0f, p), Point2(-25.0f, p));
        path->setTransform(t);
        patternShapes.append(path);
    }
    // The first box replaces targetRect instead of extending it, so bounds from an earlier build
    // don't linger.
    bool first = true;
    for (Shape *s : qAsConst(patternShapes)) {
        const Rect2 b = s->boundingBox();
        if (first)
            targetRect = b;
        else
            targetRect.include(b);
        first = false;
    }
}

// Runs the pattern with fixed optimisation options and puts the user's own back afterwards. mode
// is passed on to the host unchanged.
void HeadCameraAlignmentWizard::outputTargetPattern(int mode)
{
    buildTargetPattern();
    if (!m_host)
        return;
    Protocol *p = CurrentProtocol;
    // Unlike the options below, the height entered here isn't put back after the run: it stays in
    // the preferences or the document, and the host's boxes are brought into line with it.
    if (enableZ && !relativeZOnly && p) {
        if (p->SupportsSupportHeight() && GlobalPrefs)
            GlobalPrefs->supportHeight = float(sbSupportHeight->value() / DistanceScale);
        else if (CurrentDocument)
            CurrentDocument->materialHeight = float(sbMaterialHeight->value() / DistanceScale);
        m_host->syncHeightSpinBoxes();
    }
    Prefs *prefs = GlobalPrefs;
    // The old values must be read before the block below overwrites them. Without preferences
    // these are all false and are never written back.
    const bool optimizeCuts = prefs && prefs->optimizeOptimizeCuts;
    const bool allowReverse = prefs && prefs->optimizeAllowReverse;
    const bool reduceTravel = prefs && prefs->optimizeReduceTravel;
    const bool showLaser = prefs && prefs->showLaserPosition;
    const bool simple = prefs && prefs->simpleMode;
    const bool cutSelected = m_host->cutSelected();
    const bool optimize = m_host->optimize();
    if (prefs) {
        prefs->optimizeOptimizeCuts = prefs->optimizeAllowReverse = prefs->optimizeReduceTravel = true;
        prefs->showLaserPosition = prefs->simpleMode = false;
    }
    // Turned off for the run and restored below, so the user's cut-selected option doesn't apply
    // to a pattern that isn't part of the document's selection.
    m_host->setCutSelected(false);
    m_host->setOptimize(true);
    m_host->outputShapes(patternShapes, targetRect, mode);
    if (prefs) {
        prefs->optimizeOptimizeCuts = optimizeCuts;
        prefs->optimizeAllowReverse = allowReverse;
        prefs->optimizeReduceTravel = reduceTravel;
        prefs->showLaserPosition = showLaser;
        prefs->simpleMode = simple;
    }
    m_host->setCutSelected(cutSelected);
    m_host->setOptimize(optimize);
}

void HeadCameraAlignmentWizard::on_pbFrameAlign_clicked()
{
    // Rebuilding brings targetRect up to date, since framing may be the first thing the user does.
    // Unlike a run, it leaves the heights and options alone.
    buildTargetPattern();
    if (m_host)
        m_host->frameBounds(targetRect);
}

void HeadCameraAlignmentWizard::on_pbPreview_clicked()
{
    outputTargetPattern(4);
}

void HeadCameraAlignmentWizard::on_pbStartAlign_clicked()
{
    outputTargetPattern(1);
}

// ---- Camera

void HeadCameraAlignmentWizard::fillCameraList()
{
    // Clearing and filling the box would otherwise fire the index slot and open or close cameras
    // on the way. With signals blocked, the slot is called once by hand at the end, even if the
    // index didn't change.
    cbCameras->blockSignals(true);
    cbCameras->clear();
    cbCameras->addItem(tr("None"));
    camera().refreshCameraList();
    int current = 0;
    for (const ZTCamInfo &info : camera().cameraList) {
        cbCameras->addItem(info.name, QVariant::fromValue(info));
        // The test on current keeps the first match if two cameras share an id. Without a match
        // the entry "None" stays selected.
        if (!cameraId.isEmpty() && info.id == cameraId && current == 0)
            current = cbCameras->count() - 1;
    }
    cbCameras->setCurrentIndex(current);
    cbCameras->blockSignals(false);
    on_cbCameras_currentIndexChanged(current);
}

void HeadCameraAlignmentWizard::on_cbCameras_currentIndexChanged(int index)
{
    const QVariant data = cbCameras->itemData(index);
    // The previous camera is given back before the new one is borrowed. "None" carries no data, so
    // it ends here with Next disabled.
    closeCamera();
    if (!data.isValid()) {
        qDebug() << "NEXT: Disabled: currentData is null";
        pbNext->setEnabled(false);
        return;
    }
    const ZTCamInfo info = data.value<ZTCamInfo>();
    borrowCamera(info.id, swPreviewStack);
    firstCapture = true;
}

void HeadCameraAlignmentWizard::closeCamera()
{
    if (pbNext) {
        pbNext->setEnabled(false);
        qDebug() << "NEXT: Disabled (ReadyForCapture)";
    }
    // Stops the timer's requests before the camera is released.
    cameraReady = false;
    releaseCamera();
}

void HeadCameraAlignmentWizard::readyForCapture(bool ready)
{
    pbNext->setEnabled(ready);
    qDebug() << (ready ? "NEXT: Enabled (ReadyForCapture)" : "NEXT: Disabled (ReadyForCapture)");
    cameraReady = ready;
}

void HeadCameraAlignmentWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        doCapture_timer();
    else
        QDialog::timerEvent(event);
}

void HeadCameraAlignmentWizard::doCapture_timer()
{
    if (!cameraReady || captureInProgress)
        return;
    // Set before the call, so a picture delivered during takePhoto() can clear it; setting it
    // afterwards would block later captures. If the request is refused it is cleared at once and
    // the next tick tries again.
    captureInProgress = true;
    if (!camera().takePhoto(firstCapture))
        captureInProgress = false;
    firstCapture = false;
}

void HeadCameraAlignmentWizard::imageSaved(int, QString filename)
{
    discardSavedPicture(filename);
}

void HeadCameraAlignmentWizard::processCapturedImage(int requestId, QImage img)
{
    // Cleared before the duplicate test, so a picture delivered twice under one id is ignored but
    // still lets the timer go on.
    captureInProgress = false;
    if (requestId == lastRequestId)
        return;
    lastRequestId = requestId;
    // The resolution is taken after undistortion and before the warp, which keeps the size. Areas
    // the warp can't fill become zero.
    if (perspectiveActive) {
        cv::Mat undistorted;
        calibrator.UndistortImage(img, undistorted, false, false);
        cameraResolutionX = float(undistorted.cols);
        cameraResolutionY = float(undistorted.rows);
        cv::Mat warped;
        cv::warpPerspective(undistorted, warped, perspective, undistorted.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        MatToQImage(warped, capturedImage, false);
    } else {
        QImage out;
        calibrator.UndistortImage(img, out, GlobalPrefs && GlobalPrefs->colorCameraView, false);
        cameraResolutionX = float(out.width());
        cameraResolutionY = float(out.height());
        capturedImage = out;
    }
    // Only the first picture puts a marker at the centre. Later ones just replace the image, so
    // the marks the user placed outlast the constant refresh.
    if (bmPreview->hasImage()) {
        bmPreview->setPixmap(capturedImage);
    } else {
        bmPreview->setImage(capturedImage);
        bmPreview->marks = {QPointF(img.width() / 2, -(img.height() / 2))};
    }
    bmPreview->update();
}
