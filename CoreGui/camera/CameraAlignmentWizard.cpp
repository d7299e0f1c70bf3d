/*
 * Leads the user from choosing a camera, through cutting a target and photographing it, to a
 * homography and scale kept in the device profile. The stacked page index is the state: Next and
 * Back choose a page, then SetupPage must run to set up its buttons and start its work. A picture
 * goes from requestPhoto to processCapturedImage, which straightens it into capturedImage; the
 * marks clicked on it go to computeAlignment with the static pattern scale, and accepting the
 * dialog stores the result. autoCapture, fixed at the first show, decides between the manual
 * capture page 3 and the automatic page 4.
 */
#include "CameraAlignmentWizard.h"

#include "BitmapInteractionWidget.h"
#include "CameraCap.h"
#include "CameraOverlayGeometry.h"
#include "CameraWizardHost.h"
#include "Core_MachineControl.h"
#include "CutSetting.h"
#include "DisplayUnitsSpinBox.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "Shape.h"
#include "ZTCamInfo.h"
#include "laser/profile/DeviceProfile.h"

#include <QCameraViewfinder>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <opencv2/imgproc.hpp>

#include <cmath>

// Q_INIT_RESOURCE must run outside any namespace: a static library's resources are only linked
// when something refers to them.
static void initCameraTargets()
{
    Q_INIT_RESOURCE(cameratargets);
}

namespace {

const char *const TargetResource = ":/res/misc/alignmenttargets.ztrl";

float length(QPointF p)
{
    return float(std::hypot(p.x(), p.y()));
}

// A zero-length vector gives a null point instead of a division by zero, so two marks on the same
// spot reach marksInOrder as a cross product of 0.
QPointF normalised(QPointF p)
{
    const float l = length(p);
    return l > 0.0f ? p / l : QPointF();
}

} // namespace

// A factor, with 1.0 for 100 percent, shared by each wizard of the process and kept after a dialog
// closes. computeAlignment uses it to turn mark distances into millimetres, so it must still be
// the scale the target was cut at when the marks are measured.
float CameraAlignmentWizard::AlignmentPatternScale = 1.0f;
// Becomes true once the fitted scale has been worked out, so that a later visit to page 2 does not
// replace a scale the user has chosen.
bool CameraAlignmentWizard::alignmentPatternScaleSet = false;

CameraAlignmentWizard::CameraAlignmentWizard(QWidget *parent, CameraWizardHost *host, CameraCap *camera)
    : CameraWizardDialog(parent, host, camera)
{
    initCameraTargets();
    // The widgets come before the camera connections, because the connected slots use the stack
    // and the buttons without a null check.
    buildUi();
    CameraCap &cap = this->camera();
    connect(&cap, &CameraCap::readyForCapture, this, &CameraAlignmentWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &CameraAlignmentWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &CameraAlignmentWizard::imageSaved);
}

CameraAlignmentWizard::~CameraAlignmentWizard()
{
    // Only a target that placeAlignmentTarget finished placing is discarded. The child widgets
    // still exist here, since QWidget deletes them after this body, so closeCamera can use them.
    if (targetLoaded && m_host)
        m_host->discardTargetProject();
    closeCamera();
}

void CameraAlignmentWizard::buildUi()
{
    // The dialog's own object name matters as well: connectSlotsByName uses it to tie the accepted
    // signal to on_CameraAlignmentWizard_accepted, which stores the result.
    setObjectName(QStringLiteral("CameraAlignmentWizard"));
    setWindowTitle(tr("Camera Alignment Wizard"));
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    stackedWidget = named(new QStackedWidget(this), "stackedWidget");
    body->addWidget(stackedWidget, 2);

    // The order of these calls fixes the page indices 0 to 6 that SetupPage, Next and Back use as
    // plain numbers. A page put in between would shift those after it.
    auto page = [&](const char *name) {
        auto *w = named(new QWidget, name);
        stackedWidget->addWidget(w);
        return w;
    };
    // 0: no lens calibration.
    auto *p0 = page("page_0");
    (new QVBoxLayout(p0))
        ->addWidget(new QLabel(tr("You need to run the Lens Calibration wizard\nbefore you can perform the camera alignment."), p0));
    // 1: the camera.
    auto *p1 = page("page_1");
    auto *l1 = new QVBoxLayout(p1);
    l1->addWidget(new QLabel(tr("Select your camera:"), p1));
    lvCameras = named(new QListWidget(p1), "lvCameras");
    l1->addWidget(lvCameras);
    // 2: the target.
    auto *p2 = page("page_2");
    auto *l2 = new QGridLayout(p2);
    auto *intro = new QLabel(tr("<html><head/><body><p>To align the camera view, we're going to cut this image onto a sheet "
                                "of paper, cardboard, or thin wood. </p><p>At 100% scale a typical sheet of A4 or letter "
                                "paper (200mm / 8&quot; square) will work for this.</p></body></html>"),
                             p2);
    intro->setWordWrap(true);
    l2->addWidget(intro, 0, 0, 1, 4);
    auto *picture = new QLabel(p2);
    picture->setPixmap(QPixmap(QStringLiteral(":/res/graphics/alignment-targets.png")).scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    l2->addWidget(picture, 1, 0, 4, 1);
    pbScaleFill = named(new QPushButton(tr("Fit Workspace"), p2), "pbScaleFill");
    pbScale100 = named(new QPushButton(tr("100% Scale"), p2), "pbScale100");
    auto *scaleLabel = new QLabel(tr("Scale:"), p2);
    scaleLabel->setToolTip(tr("Scale larger or smaller if necessary to get good results for your machine and camera"));
    sbScale = named(new QSpinBox(p2), "sbScale");
    sbScale->setRange(30, 500);
    sbScale->setSingleStep(10);
    // Set while no slot is connected yet, so building a second wizard does not write 100 percent
    // over the scale kept in AlignmentPatternScale.
    sbScale->setValue(100);
    l2->addWidget(pbScaleFill, 1, 1);
    l2->addWidget(pbScale100, 1, 2);
    l2->addWidget(scaleLabel, 2, 1);
    l2->addWidget(sbScale, 2, 2);
    // The power boxes keep the limits given here. showEvent sets the speed and distance boxes up
    // again with limits that depend on the machine and the display units.
    auto box = [&](const char *name, double min, double max, double value) {
        auto *b = named(new QDoubleSpinBox(p2), name);
        b->setDecimals(1);
        b->setRange(min, max);
        b->setValue(value);
        return b;
    };
    sbFillSpeed = box("sbFillSpeed", 10, 300, 50);
    sbFillPower = box("sbFillPower", 1, 100, 60);
    sbLineSpeed = box("sbLineSpeed", 10, 300, 50);
    sbLinePower = box("sbLinePower", 1, 100, 60);
    l2->addWidget(new QLabel(tr("Fill speed / power:"), p2), 3, 1);
    l2->addWidget(sbFillSpeed, 3, 2);
    l2->addWidget(sbFillPower, 3, 3);
    l2->addWidget(new QLabel(tr("Line speed / power:"), p2), 4, 1);
    l2->addWidget(sbLineSpeed, 4, 2);
    l2->addWidget(sbLinePower, 4, 3);
    cbAirAssist = named(new QCheckBox(tr("Air Assist"), p2), "cbAirAssist");
    l2->addWidget(cbAirAssist, 5, 1);
    lblSupportHeight = named(new QLabel(tr("Support Height:"), p2), "lblSupportHeight");
    sbSupportHeight = box("sbSupportHeight", 0, 60, 0);
    sbMatThickness = box("sbMatThickness", 0, 300, 0);
    l2->addWidget(lblSupportHeight, 6, 1);
    l2->addWidget(sbSupportHeight, 6, 2);
    l2->addWidget(new QLabel(tr("Material Thickness:"), p2), 7, 1);
    l2->addWidget(sbMatThickness, 7, 2);
    pbFrame = named(new QPushButton(tr("Frame"), p2), "pbFrame");
    pbStart = named(new QPushButton(tr("Start"), p2), "pbStart");
    pbStop = named(new QPushButton(tr("Stop"), p2), "pbStop");
    l2->addWidget(pbFrame, 8, 1);
    l2->addWidget(pbStart, 8, 2);
    l2->addWidget(pbStop, 8, 3);
    auto *steps = new QLabel(tr("1) Place a blank sheet of material in the center of your workspace. Set the material thickness appropriately.") + QLatin1Char('\n')
                                 + tr("2) Enter appropriate speed and power settings for your system to get a moderately dark surface mark on your chosen material.") + QLatin1Char('\n')
                                 + tr("3) Click the \"Frame\" button to ensure that material is positioned correctly.") + QLatin1Char('\n')
                                 + tr("4) Run the cut, and make adjustments if necessary to get dark output on your material. When complete, click Next to continue."),
                             p2);
    steps->setWordWrap(true);
    l2->addWidget(steps, 9, 0, 1, 4);
    // 3: manual capture.
    auto *p3 = page("page_3");
    auto *l3 = new QVBoxLayout(p3);
    l3->addWidget(new QLabel(tr("Press below to capture the alignment image"), p3));
    pbCapture = named(new QPushButton(tr("Capture Image"), p3), "pbCapture");
    l3->addWidget(pbCapture);
    lblUndistortInstruction = named(new QLabel(tr("When the captured image shows all four corners clearly, click Next to continue\n\n"
                                                  "If the capture is distorted or incomplete,\nyou may need to run the Lens Calibration wizard."),
                                               p3),
                                    "lblUndistortInstruction");
    l3->addWidget(lblUndistortInstruction);
    lblCapView = named(new QLabel(p3), "lblCapView");
    lblCapView->setMinimumSize(400, 300);
    l3->addWidget(lblCapView, 1);
    // 4: automatic capture.
    auto *p4 = page("page_4");
    (new QVBoxLayout(p4))->addWidget(new QLabel(tr("Waiting for capture to complete..."), p4));
    // 5: the marks.
    auto *p5 = page("page_5");
    auto *l5 = new QVBoxLayout(p5);
    auto *how = new QLabel(tr("Pan and Zoom to find the four corner marks, and double-click in the center of each one as precisely as you can.\n"
                              "It is important that you mark the corners in their numbered order (1, 2, 3, 4).\n"
                              "To change one, simply double-click a new point near it.  When you have marked all four corners, click Next to continue."),
                           p5);
    how->setWordWrap(true);
    l5->addWidget(how);
    pbUndoLast = named(new QPushButton(tr("Undo Last"), p5), "pbUndoLast");
    l5->addWidget(pbUndoLast);
    bmPreview = named(new BitmapInteractionWidget(p5), "bmPreview");
    bmPreview->setMinimumSize(480, 360);
    l5->addWidget(bmPreview, 1);
    // 6: done.
    auto *p6 = page("page_6");
    (new QVBoxLayout(p6))->addWidget(new QLabel(tr("You're done!  Press the Finish button below to exit."), p6));

    wPreviewColumn = named(new QWidget(this), "wPreviewColumn");
    auto *column = new QVBoxLayout(wPreviewColumn);
    column->addWidget(new QLabel(tr("Camera View:"), wPreviewColumn));
    swPreview = named(new QStackedWidget(wPreviewColumn), "swPreview");
    auto *finderPage = named(new QWidget, "pg1_CamView");
    cvCamera2 = named(new QCameraViewfinder(finderPage), "cvCamera2");
    (new QVBoxLayout(finderPage))->addWidget(cvCamera2);
    auto *labelPage = named(new QWidget, "pg2_Label");
    lblImage = named(new QLabel(labelPage), "lblImage");
    lblImage->setMinimumSize(320, 240);
    (new QVBoxLayout(labelPage))->addWidget(lblImage);
    swPreview->addWidget(finderPage);
    swPreview->addWidget(labelPage);
    column->addWidget(swPreview, 1);
    column->addWidget(new QLabel(tr("Use these buttons to jog your laser head to clear it from the camera view:"), wPreviewColumn));
    auto *grid = new QGridLayout;
    const struct { const char *name; const char *tip; int row, col; } positions[] = {
        {"pbBL", "Back Left", 0, 0},   {"pbBM", "Back Middle", 0, 1},  {"pbBR", "Back Right", 0, 2},
        {"pbML", "Middle Left", 1, 0}, {"pbMR", "Middle Right", 1, 2}, {"pbFL", "Front Left", 2, 0},
        {"pbFM", "Front Middle", 2, 1}, {"pbFR", "Front Right", 2, 2},
    };
    for (const auto &p : positions) {
        auto *b = named(new QPushButton(QStringLiteral("·"), wPreviewColumn), p.name);
        b->setToolTip(tr(p.tip));
        grid->addWidget(b, p.row, p.col);
    }
    const struct { const char *name; const char *text; int row, col; } arrows[] = {
        {"pb_YPos", "↑", 3, 1}, {"pb_XNeg", "←", 4, 0}, {"pb_XPos", "→", 4, 2}, {"pb_YNeg", "↓", 5, 1}};
    for (const auto &a : arrows)
        grid->addWidget(named(new QPushButton(QString::fromUtf8(a.text), wPreviewColumn), a.name), a.row, a.col);
    column->addLayout(grid);
    body->addWidget(wPreviewColumn, 1);

    auto *bottom = new QHBoxLayout;
    lblPleaseClick = named(new QLabel(tr("Click marker:"), this), "lblPleaseClick");
    QFont big = lblPleaseClick->font();
    big.setPointSize(18);
    lblPleaseClick->setFont(big);
    lblNextMarker = named(new QLabel(this), "lblNextMarker");
    pbZoomIn = named(new QPushButton(tr("Zoom In"), this), "pbZoomIn");
    pbZoomOut = named(new QPushButton(tr("Zoom Out"), this), "pbZoomOut");
    pbCancel = named(new QPushButton(tr("Cancel"), this), "pbCancel");
    pbBack = named(new QPushButton(tr("Back"), this), "pbBack");
    pbNext = named(new QPushButton(tr("Next"), this), "pbNext");
    for (QWidget *w : std::initializer_list<QWidget *>{lblPleaseClick, lblNextMarker})
        bottom->addWidget(w);
    bottom->addStretch(1);
    for (QPushButton *b : {pbZoomIn, pbZoomOut, pbCancel, pbBack, pbNext}) {
        // Push buttons in a QDialog are auto-default, so without this the Return key could press
        // one of these while the user is typing a value.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    root->addLayout(bottom);
    swPreview->setCurrentIndex(1);
    stackedWidget->setCurrentIndex(2);
    pbFrame->setDefault(true);
    pbCapture->setDefault(true);
    // Connects on_<object name>_<signal> slots to the widgets, so it has to come after the last
    // one is made. Renaming a widget without its slot still compiles, but the button then does
    // nothing.
    QMetaObject::connectSlotsByName(this);
}

void CameraAlignmentWizard::setNextEnabled(bool on, const char *why)
{
    pbNext->setEnabled(on);
    qDebug().noquote() << (on ? "NEXT: Enabled" : "NEXT: Disabled") << (why ? why : "");
}

// ---- Pages

void CameraAlignmentWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a hidden dialog is shown once more. The setup must run only
    // once, or it would reopen the camera and throw the user back to the first page.
    if (shownOnce)
        return;
    shownOnce = true;
    SetupDistanceSpinBox(sbSupportHeight, 0.0f, 60.0f, 1.0f, 1);
    SetupDistanceSpinBox(sbMatThickness, 0.0f, 300.0f, 1.0f, 1);
    const bool galvo = protocol && protocol->IsGalvo();
    for (QDoubleSpinBox *speed : {sbFillSpeed, sbLineSpeed}) {
        // The limits and start value are ten times higher on a galvo machine. The box holds
        // display units: with a SpeedScale of 60 the start value 50 is set as 3000, and
        // prepareTarget divides by 60 to get 50 again.
        SetupSpeedSpinBox(speed, 0.1f, galvo ? 5000.0f : 500.0f, 5.0f, 1);
        speed->setValue((galvo ? 500.0 : 50.0) * SpeedScale);
    }
    autoCapture = protocol && protocol->CapturesCameraAlignmentItself();
    pbCapture->setEnabled(false);
    // Needs autoCapture to be set already, because the list falls back to known camera names only
    // for such machines. Choosing the row also opens the camera, before the first page is shown.
    fillCameraList();
    QVector<double> distortion, matrix;
    int page = 0;
    // Both lists must be in the profile to reach the camera page. Without them a machine that
    // captures by itself goes on with the built-in values below, and others stay on page 0, where
    // Next and Back are hidden.
    if (deviceProfile && deviceProfile->GetFloatList("distortionMatrix", distortion)
        && deviceProfile->GetFloatList("cameraMatrix", matrix)) {
        page = 1;
    } else if (autoCapture) {
        qDebug() << "setting camera defaults";
        // The matrix is in pixels, with the focal lengths on its diagonal and the optical centre
        // in the last column, so it belongs to one picture size.
        calibrator.cameraMatrix = (cv::Mat_<double>(3, 3) << 1483.8502589088248, 0, 1415.4422848922031, 0,
                                   1484.0865846660035, 1034.6199453259687, 0, 0, 1);
        calibrator.distCoeffs = (cv::Mat_<double>(8, 1) << -0.40652154361315296, 0.2044621542752187,
                                 0.0001595361769587702, 0.00025960475794754834, -0.0566932939336911, 0, 0, 0);
        calibrator.isCalibrated = true;
        page = 1;
    }
    stackedWidget->setCurrentIndex(page);
    calibrator.loadCalibration(deviceProfile);
    calibrator.reset();
    SetupPage();
}

void CameraAlignmentWizard::SetupPage()
{
    const int page = stackedWidget->currentIndex();
    qDebug() << "CameraAlignmentWizard::SetupPage" << page;
    updateMarkerPrompt();
    pbZoomIn->setVisible(page == 5);
    pbZoomOut->setVisible(page == 5);
    wPreviewColumn->setVisible(page != 5);
    pbNext->setVisible(page != 0);
    pbBack->setVisible(page != 0);
    switch (page) {
    case 1:
        pbBack->setEnabled(false);
        // A camera that is already running may not announce itself again when the user comes back
        // to this page, so its present state is asked. Later changes arrive through
        // readyForCapture.
        pbNext->setEnabled(camera().isPreviewing());
        break;
    case 2: {
        pbBack->setEnabled(true);
        setNextEnabled(true);
        // Runs on the first visit only, and not for automatic capture, which begins at the scale
        // already held. A 400 by 300 bed gives 300 / 220 = 1.36, shown as 136 percent.
        if (!alignmentPatternScaleSet && !autoCapture) {
            AlignmentPatternScale = fittingScale(bedWidth(), bedHeight());
            alignmentPatternScaleSet = true;
        }
        // With signals on, on_sbScale_valueChanged would write the box's whole percentage back
        // into AlignmentPatternScale, although this is only meant to display it.
        sbScale->blockSignals(true);
        sbScale->setValue(int(std::lround(AlignmentPatternScale * 100.0f)));
        sbScale->blockSignals(false);
        // The document's height is multiplied by DistanceScale for display, and on_pbStart_clicked
        // divides by it again. Without a document the box shows 0.
        sbMatThickness->setValue(CurrentDocument ? CurrentDocument->materialHeight * DistanceScale : 0.0);
        if (autoCapture) {
            // Only automatic capture offers a support height. For other machines the box is hidden
            // but still holds 0, which on_pbStart_clicked hands to the host like a visible value.
            sbSupportHeight->setValue(10.0 * DistanceScale);
        } else {
            sbSupportHeight->setValue(0.0);
            sbSupportHeight->hide();
            lblSupportHeight->hide();
        }
        break;
    }
    case 3:
        pbBack->setEnabled(true);
        // Next stays off until processCapturedImage delivers a picture, so each visit to this page
        // asks for a new capture, also after coming back from the marks.
        setNextEnabled(false);
        lblUndistortInstruction->hide();
        lblCapView->clear();
        break;
    case 4:
        // The short delay lets the event loop paint the waiting page first, because
        // AutoKivalaserCapture sleeps on this thread while the head moves.
        if (autoCapture)
            QTimer::singleShot(50, this, &CameraAlignmentWizard::AutoKivalaserCapture);
        break;
    case 5:
        bmPreview->showMarkPolygon = false;
        bmPreview->setImage(capturedImage);
        bmPreview->update();
        // This page can be entered several times. Without the disconnect each visit would add
        // another connection, and one double-click would then be handled more than once.
        disconnect(bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this, nullptr);
        connect(bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
                &CameraAlignmentWizard::on_image_doubleClicked);
        setNextEnabled(bmPreview->marks.size() == 4);
        pbNext->setText(tr("Next"));
        updateMarkerPrompt();
        break;
    case 6:
        // The same button ends the wizard here. Going back to page 5 gives it the text Next again.
        pbNext->setText(tr("Finish"));
        break;
    default:
        break;
    }
}

void CameraAlignmentWizard::on_pbNext_clicked()
{
    // Also called by timer from processCapturedImage, which is how page 4 moves on without a
    // click. The page only changes at the end, so a return on the way leaves the user where they
    // are.
    int page = stackedWidget->currentIndex();
    switch (page) {
    case 1: page = 2; break;
    case 2: page = autoCapture ? 4 : 3; break;
    case 3:
    case 4: page = 5; break;
    case 5: {
        // A measurement that cannot straighten a picture is not offered to finish.
        m_result = computeAlignment([this] {
            QVector<QPointF> pixels;
            // The marks carry y with the opposite sign to the picture's rows, which count
            // downwards. A mark at (100, -50) becomes the pixel (100, 50), the form
            // computeAlignment expects.
            for (const QPointF &m : bmPreview->marks)
                pixels.append(QPointF(m.x(), -m.y()));
            return pixels;
        }(), capturedImage.size(), bedWidth(), bedHeight(), AlignmentPatternScale, autoCapture);
        // On failure the page and its marks stay as they are, so the user can undo or move a mark
        // and press Next again.
        if (!HomographyUsable(m_result.homography) || !std::isfinite(m_result.mapScale) || m_result.mapScale <= 0.0f) {
            ShowWarningMessage(tr("Alignment failed"),
                               tr("The four marks do not give a usable alignment.\nPlease mark the corners again."),
                               false, true, this);
            return;
        }
        page = 6;
        break;
    }
    case 6:
        accept();
        return;
    default:
        return;
    }
    stackedWidget->setCurrentIndex(page);
    SetupPage();
}

void CameraAlignmentWizard::on_pbBack_clicked()
{
    int page = stackedWidget->currentIndex();
    // Automatic capture goes back past page 4, which would start another capture at once and carry
    // the user forward again. In manual mode page 5 returns to page 3, since page 4 is not on that
    // path. Page 1 is the lowest page Back can reach.
    if ((page == 4 || page == 5) && autoCapture)
        page = 2;
    else if (page == 5)
        page = 3;
    else if (page > 1)
        page -= 1;
    stackedWidget->setCurrentIndex(page);
    SetupPage();
}

void CameraAlignmentWizard::on_pbCancel_clicked()
{
    reject();
}

// ---- Camera

void CameraAlignmentWizard::fillCameraList()
{
    // Signals are held back while the list is rebuilt, so that no camera is opened or closed for a
    // passing selection.
    lvCameras->blockSignals(true);
    lvCameras->clear();
    lvCameras->addItem(tr("None"));
    camera().refreshCameraList();
    int chosen = -1;
    for (const ZTCamInfo &info : camera().cameraList) {
        auto *item = new QListWidgetItem(info.name, lvCameras);
        item->setData(Qt::UserRole, QVariant::fromValue(info));
        // The item has just been appended by its constructor, so its row is count() - 1. The first
        // camera with the remembered id wins, and an empty id matches nothing.
        if (chosen < 0 && !cameraId.isEmpty() && info.id == cameraId)
            chosen = lvCameras->count() - 1;
    }
    // When the remembered camera is not found, a machine that captures by itself looks for a
    // camera by its name. The search starts at row 1 because row 0 is the entry None.
    if (chosen < 0 && autoCapture)
        for (int i = 1; i < lvCameras->count(); ++i) {
            const QString name = lvCameras->item(i)->text();
            if (name == QLatin1String("PC Camera") || name == QLatin1String("Kivlaser Camera")) {
                chosen = i;
                break;
            }
        }
    lvCameras->blockSignals(false);
    // Signals are on again, so this one selection reaches on_lvCameras_itemSelectionChanged and
    // opens the chosen camera. With no match it selects None, which leaves the camera closed.
    lvCameras->setCurrentRow(chosen < 0 ? 0 : chosen);
}

void CameraAlignmentWizard::on_lvCameras_itemSelectionChanged()
{
    QListWidgetItem *item = lvCameras->currentItem();
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    // The previous camera is given back before another is borrowed, and also when None is chosen.
    // That entry carries no user data, so the data is invalid and Next stays off.
    closeCamera();
    if (!data.isValid()) {
        qDebug() << "NEXT: Disabled: currentData is null";
        pbNext->setEnabled(false);
        return;
    }
    const ZTCamInfo info = data.value<ZTCamInfo>();
    borrowCamera(info.id, swPreview);
}

void CameraAlignmentWizard::closeCamera()
{
    // Next depends on a live camera only on page 1. On later pages it follows the picture or the
    // marks, so it is left alone there.
    if (stackedWidget && stackedWidget->currentIndex() == 1) {
        pbNext->setEnabled(false);
        qDebug() << "NEXT: Disabled (ReadyForCapture)";
    }
    if (pbCapture)
        pbCapture->setEnabled(false);
    cameraReady = false;
    releaseCamera();
}

void CameraAlignmentWizard::requestPhoto()
{
    // Lets one request run at a time, however often the button is pressed. The flag falls when
    // processCapturedImage is called, or at once if takePhoto refuses.
    if (captureInProgress)
        return;
    captureInProgress = true;
    if (!camera().takePhoto(true))
        captureInProgress = false;
}

void CameraAlignmentWizard::readyForCapture(bool ready)
{
    if (stackedWidget->currentIndex() == 1) {
        pbNext->setEnabled(ready);
        qDebug() << (ready ? "NEXT: Enabled (ReadyForCapture)" : "NEXT: Disabled (ReadyForCapture)");
    }
    pbCapture->setEnabled(ready);
    cameraReady = ready;
    // The camera and the head can become ready in either order. If the head was first, the waiting
    // picture is taken here; if the camera was first, AutoKivalaserCapture takes it. Clearing
    // capturePending before the request keeps later ready signals from taking another.
    if (inPosition && ready && capturePending) {
        capturePending = false;
        requestPhoto();
    }
}

void CameraAlignmentWizard::on_pbCapture_clicked()
{
    requestPhoto();
}

void CameraAlignmentWizard::imageSaved(int, QString filename)
{
    // The wizard works from the image handed to processCapturedImage and has no use for the file.
    discardSavedPicture(filename);
}

void CameraAlignmentWizard::processCapturedImage(int requestId, QImage img)
{
    // Cleared before the check for a repeated id, so that even an ignored delivery lets the next
    // request through.
    captureInProgress = false;
    // A second delivery of the same request must not be processed again, because on page 4 it
    // would queue another press of Next.
    if (requestId == lastRequestId)
        return;
    lastRequestId = requestId;
    qDebug() << "w:" << img.width() << "h:" << img.height();
    const bool turned = GlobalPrefs && GlobalPrefs->cameraRotate90;
    QImage out;
    calibrator.UndistortImage(img, out, GlobalPrefs && GlobalPrefs->colorCameraView, turned);
    capturedImage = out;
    // The density follows the picture's width, taking 5800 dots per metre for 2592 pixels. A width
    // of 1296 gives 2900. An empty picture gives 0 and is left without a density.
    const int dpm = int(double(img.width()) / 2592.0 * 5800.0);
    if (dpm > 0) {
        capturedImage.setDotsPerMeterX(dpm);
        capturedImage.setDotsPerMeterY(dpm);
    }
    // This stretched copy is for viewing only. The marks are set on capturedImage, which keeps its
    // full size and proportions.
    lblCapView->setPixmap(QPixmap::fromImage(
        capturedImage.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    lblUndistortInstruction->setVisible(true);
    setNextEnabled(true);
    // Queued instead of called directly, so that the page changes after this slot has returned to
    // the camera that sent the signal.
    if (stackedWidget->currentIndex() == 4)
        QTimer::singleShot(0, this, &CameraAlignmentWizard::on_pbNext_clicked);
}

void CameraAlignmentWizard::AutoKivalaserCapture()
{
    capturePending = true;
    Protocol *p = protocol;
    bool arrived = false;
    int attempts = 0;
    if (p) {
        // G21 selects millimetres. The arrival checks below compare with the same X 500 and Y 100,
        // so the command and the checks must be changed together.
        p->SendRawCommand(QByteArrayLiteral("G21\nG0 X500 Y100 Z50 F3000"), false);
        QThread::msleep(250);
        float x = 0.0f, y = 0.0f;
        arrived = p->GetPositionXY(x, y) && x == 500.0f && y == 100.0f;
        QElapsedTimer clock;
        clock.start();
        float lastX = -10000.0f, lastY = -10000.0f;
        if (p->IsConnected()) {
            // Asks for the position every half second until the head arrives, five attempts are
            // used up, 15 seconds have passed or the connection drops.
            while (!arrived && attempts < 5 && clock.elapsed() < 15000) {
                QThread::msleep(500);
                if (p->GetPositionXY(x, y)) {
                    arrived = x == 500.0f && y == 100.0f;
                    qDebug() << "pos:" << x << y << "arrived:" << arrived;
                } else {
                    ++attempts;
                    qDebug() << "getPos failed, attempt" << attempts;
                }
                // A head that stands still away from the goal also uses up attempts. The first
                // reading only sets the values to compare with, so the next five equal ones end
                // the wait after about 3 seconds instead of 15.
                if (x == lastX && y == lastY) {
                    ++attempts;
                    qDebug() << "position static, attempt" << attempts;
                }
                lastY = y;
                if (!p->IsConnected())
                    break;
                lastX = x;
            }
        }
    }
    qDebug() << "capturing - attempts:" << attempts << "arrived:" << arrived;
    // Set whether or not arrival was confirmed, so a machine that does not report the expected
    // position still gets its picture. If the camera is not ready yet, readyForCapture takes over
    // from here.
    inPosition = true;
    if (cameraReady && capturePending) {
        // Delivers events held up by the sleeps above. A ready signal among them can already take
        // the picture, as inPosition is set; while that one is in progress, the requestPhoto below
        // returns without a second.
        QCoreApplication::processEvents();
        capturePending = false;
        requestPhoto();
    }
}

// ---- Target and job

void CameraAlignmentWizard::on_sbScale_valueChanged(int arg1)
{
    AlignmentPatternScale = float(arg1) / 100.0f;
}

void CameraAlignmentWizard::on_pbScale100_clicked()
{
    // Set directly as well, because setValue sends no valueChanged when the box already shows 100.
    AlignmentPatternScale = 1.0f;
    sbScale->setValue(100);
}

float CameraAlignmentWizard::fittingScale(float w, float h)
{
    // Fits the shorter side of the bed and rounds to whole percents, so the box can show the exact
    // factor. A 600 by 400 bed gives 400 / 220 = 1.818, rounded to 1.82, and the 180 mm between
    // marks becomes 327.6 mm.
    return float(std::round(std::min(w, h) / 220.0f * 100.0f) / 100.0f);
}

void CameraAlignmentWizard::on_pbScaleFill_clicked()
{
    AlignmentPatternScale = fittingScale(bedWidth(), bedHeight());
    sbScale->setValue(int(std::lround(AlignmentPatternScale * 100.0f)));
}

bool CameraAlignmentWizard::placeAlignmentTarget()
{
    if (!m_host)
        return false;
    // The project is opened once. Later calls only place it again, so a changed scale takes effect
    // at the next Frame or Start.
    if (!targetLoaded) {
        if (!m_host->openTargetProject(QLatin1String(TargetResource)))
            return false;
        // Loading the target is not an edit by the user, so the document must not count as changed
        // because of it.
        if (CurrentDocument)
            CurrentDocument->modified = false;
        SendLaserEvent(LE_ProjectChanged);
        SendLaserEvent(LE_Repaint);
    }
    ProjectDocument *doc = CurrentDocument;
    Shape *group = doc ? doc->firstShape() : nullptr;
    // The target has to be a single group, as the transform below is set on that one shape and
    // would leave a second one where it was.
    if (!group || group->next || group->type() != Shape::Kind_Group)
        return false;
    m_host->setStartFrom(2, false);
    const Point2 flip = GlobalPrefs ? GlobalPrefs->applyMirror(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    Transform2 t;
    t.scale(flip.x * AlignmentPatternScale, flip.y * AlignmentPatternScale);
    t.translate(Point2(bedWidth() / 2.0f, bedHeight() / 2.0f));
    // The new transform replaces the old one instead of being multiplied onto it, so pressing
    // Frame and Start repeatedly does not add up the scale. A 400 by 300 bed gives a shift of
    // (200, 150).
    group->setTransform(t);
    SendLaserEvent(LE_Repaint);
    targetLoaded = true;
    return true;
}

void CameraAlignmentWizard::prepareTarget()
{
    if (!placeAlignmentTarget() || !m_host)
        return;
    // Layer 0 takes the fill values and layer 1 the line values, which relies on the target
    // project using its layers that way. A layer the host does not have is skipped.
    const struct { int index; QDoubleSpinBox *power; QDoubleSpinBox *speed; } layers[] = {
        {0, sbFillPower, sbFillSpeed}, {1, sbLinePower, sbLineSpeed}};
    for (const auto &l : layers) {
        CutSetting *setting = m_host->layerCutSetting(l.index);
        if (!setting)
            continue;
        SubLayer &s = setting->subLayers.first();
        // Equal minimum and maximum give a constant power, so the marks do not vary in darkness
        // with the speed of the head.
        s.minPower = s.maxPower = float(l.power->value());
        s.speed = float(l.speed->value() / SpeedScale);
        s.runBlower = cbAirAssist->isChecked();
    }
}

void CameraAlignmentWizard::on_pbFrame_clicked()
{
    if (!m_host)
        return;
    // The user's own start-from mode comes back, not the one the target placement chose.
    const int origin = m_host->startFrom();
    prepareTarget();
    const bool cutSelected = m_host->cutSelected();
    m_host->setCutSelected(false);
    m_host->setStartFrom(2, false);
    m_host->frame();
    m_host->setCutSelected(cutSelected);
    m_host->setStartFrom(origin, false);
}

void CameraAlignmentWizard::on_pbStart_clicked()
{
    if (!m_host)
        return;
    // Read before prepareTarget, because placing the target sets the start-from mode itself and
    // the user's choice would be lost.
    const int userOrigin = m_host->startFrom();
    prepareTarget();
    Prefs *prefs = GlobalPrefs;
    ProjectDocument *doc = CurrentDocument;
    // Holds the user's settings while the target job borrows them. The initial values here are
    // never written back for missing preferences or a missing document, since both are tested
    // again when restoring.
    struct Saved
    {
        bool optimizeCuts = true, cutPriority = true, showLaser = false, simple = false;
        OptimizeSettings options;
        double supportBox = 0.0;
        float material = 0.0f;
        bool cutSelected = false, optimize = false;
        int origin = 2;
    } saved;
    if (prefs) {
        saved.optimizeCuts = prefs->optimizeOptimizeCuts;
        saved.cutPriority = prefs->optimizeCutPriority;
        saved.showLaser = prefs->showLaserPosition;
        saved.simple = prefs->simpleMode;
    }
    if (doc) {
        saved.options = doc->options;
        saved.material = doc->materialHeight;
    }
    saved.supportBox = m_host->supportHeightBox();
    saved.cutSelected = m_host->cutSelected();
    saved.optimize = m_host->optimize();
    saved.origin = userOrigin;

    bool rotary = false;
    // If the user keeps rotary mode, the job still starts. If switching it off fails, the method
    // ends before the preferences and document options below are changed.
    if (protocol && protocol->SupportsRotary() && protocol->GetRotaryEnabled(rotary) && rotary) {
        if (ShowWarningMessage(tr("Rotary mode enabled"),
                               tr("You have rotary mode enabled. Would you like me to disable it?"), true, true, this)
            && !protocol->SetRotaryEnabled(false)) {
            ShowCriticalMessage(tr("Rotary mode enabled"), tr("Disabling of rotary mode did not work"), false, true, this);
            return;
        }
    }
    // The job runs with fixed ordering and optimisation settings, so the cut target does not
    // depend on how the user has set up their own work.
    if (prefs) {
        prefs->optimizeOptimizeCuts = true;
        prefs->optimizeCutPriority = false;
        prefs->showLaserPosition = false;
        prefs->simpleMode = false;
    }
    if (doc) {
        OptimizeSettings &o = doc->options;
        o.innerToOuter = true;
        o.reduceTravel = true;
        o.reduceDirChanges = false;
        o.optimalEntryPoint = true;
        o.allowReverse = true;
        o.byLayer = -1;
        o.byGroup = -1;
        o.byPriority = 0;
        // Converts display units back to the document's. With a DistanceScale of 0.1 an entry of
        // 0.3 is stored as 3.
        doc->materialHeight = float(sbMatThickness->value() / DistanceScale);
    }
    m_host->setStartFrom(2, false);
    // This passes the box's value on without a conversion. The saved value is read from and
    // returned to the host in that same form.
    m_host->setSupportHeightBox(sbSupportHeight->value());
    m_host->setCutSelected(false);
    m_host->setOptimize(true);

    // The user's settings return as soon as this call ends, so start() must have taken in by then
    // whatever it needs from them.
    m_host->start();

    m_host->setSupportHeightBox(saved.supportBox);
    // The current document is looked up again, because another may have replaced it during
    // start(). Its options are restored only if it is still the same one; the old pointer is not
    // followed otherwise.
    if (ProjectDocument *now = CurrentDocument; now && now == doc) {
        now->materialHeight = saved.material;
        now->options = saved.options;
    }
    if (prefs) {
        prefs->optimizeOptimizeCuts = saved.optimizeCuts;
        prefs->optimizeCutPriority = saved.cutPriority;
        prefs->showLaserPosition = saved.showLaser;
        prefs->simpleMode = saved.simple;
    }
    m_host->setStartFrom(saved.origin, false);
    m_host->setCutSelected(saved.cutSelected);
    m_host->setOptimize(saved.optimize);
}

void CameraAlignmentWizard::on_pbStop_clicked()
{
    if (m_host)
        m_host->stop();
}

void CameraAlignmentWizard::moveToBedPoint(float fx, float fy)
{
    // fx and fy run from -1 to 1 around the middle of the bed, with 1 for the back in y. Mirroring
    // comes first, while the point is still centred on 0. Without mirroring, (-1, 1) on a 400 by
    // 300 bed gives (0, 300).
    const Point2 m = GlobalPrefs ? GlobalPrefs->applyMirror(Point2(fx, fy)) : Point2(fx, fy);
    Point2 target(m.x * bedWidth() / 2.0f + bedWidth() / 2.0f, m.y * bedHeight() / 2.0f + bedHeight() / 2.0f);
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveLaserTo(target);
}

void CameraAlignmentWizard::on_pbBL_clicked() { moveToBedPoint(-1, 1); }
void CameraAlignmentWizard::on_pbBM_clicked() { moveToBedPoint(0, 1); }
void CameraAlignmentWizard::on_pbBR_clicked() { moveToBedPoint(1, 1); }
void CameraAlignmentWizard::on_pbML_clicked() { moveToBedPoint(-1, 0); }
void CameraAlignmentWizard::on_pbMR_clicked() { moveToBedPoint(1, 0); }
void CameraAlignmentWizard::on_pbFL_clicked() { moveToBedPoint(-1, -1); }
void CameraAlignmentWizard::on_pbFM_clicked() { moveToBedPoint(0, -1); }
void CameraAlignmentWizard::on_pbFR_clicked() { moveToBedPoint(1, -1); }

void CameraAlignmentWizard::on_pb_YPos_clicked()
{
    // A step of 20 from where the head stands, unlike moveToBedPoint, which goes to a fixed place.
    // Without a host or a machine control the button does nothing.
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveRelative(0.0f, 20.0f, 0.0f);
}

void CameraAlignmentWizard::on_pb_XNeg_clicked()
{
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveRelative(-20.0f, 0.0f, 0.0f);
}

void CameraAlignmentWizard::on_pb_YNeg_clicked()
{
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveRelative(0.0f, -20.0f, 0.0f);
}

void CameraAlignmentWizard::on_pb_XPos_clicked()
{
    if (Core_MachineControl *control = m_host ? m_host->machineControl() : nullptr)
        control->moveRelative(20.0f, 0.0f, 0.0f);
}

// ---- Marks and result

void CameraAlignmentWizard::on_pbZoomIn_clicked()
{
    bmPreview->zoom(1.25f);
}

void CameraAlignmentWizard::on_pbZoomOut_clicked()
{
    bmPreview->zoom(0.6666667f);
}

void CameraAlignmentWizard::on_pbUndoLast_clicked()
{
    if (!bmPreview->marks.isEmpty()) {
        bmPreview->marks.removeLast();
        bmPreview->update();
    }
    pbUndoLast->setEnabled(!bmPreview->marks.isEmpty());
    setNextEnabled(bmPreview->marks.size() == 4);
    updateMarkerPrompt();
}

// Checks that each corner turns the same way, which holds for a convex outline in either
// direction. (0,0), (10,0), (10,10), (0,10) gives four positive cross products and passes. With
// the last two swapped the signs begin plus, minus, because the sides cross, and it fails. A cross
// product of exactly 0 counts as positive.
bool CameraAlignmentWizard::marksInOrder(const QVector<QPointF> &marks)
{
    if (marks.size() != 4)
        return false;
    int firstSign = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF u = normalised(marks[(i + 1) % 4] - marks[i]);
        const QPointF v = normalised(marks[(i + 2) % 4] - marks[(i + 1) % 4]);
        const double cross = u.x() * v.y() - u.y() * v.x();
        const int sign = cross < 0.0 ? -1 : 1;
        if (i == 0)
            firstSign = sign;
        else if (sign != firstSign)
            return false;
    }
    return true;
}

void CameraAlignmentWizard::on_image_doubleClicked(QPointF &pt)
{
    QVector<QPointF> &marks = bmPreview->marks;
    // A click nearer to a mark than 1/32 of the picture's width moves that mark, which is 81
    // pixels for a width of 2592. The loop holds references, so the mark keeps its place in the
    // numbered order.
    const int near = capturedImage.width() / 32;
    for (QPointF &m : marks) {
        if (length(pt - m) < float(near)) {
            m = pt;
            bmPreview->update();
            return;
        }
    }
    // A fifth mark is never added. With four set, a click far from them leaves their positions as
    // they are.
    if (marks.size() < 4) {
        marks.append(pt);
        bmPreview->update();
    }
    if (marks.size() == 4) {
        bmPreview->showMarkPolygon = true;
        if (!marksInOrder(marks)) {
            ShowWarningMessage(tr("Marker order incorrect?"),
                               tr("It appears you have clicked the markers out of order.\n"
                                  "You will need to redo this and click them in numbered order."),
                               false, true, this);
            marks.clear();
            bmPreview->update();
        }
    }
    // Comes after the order check, because a refused set has just been cleared and must switch
    // Next and Undo off again.
    setNextEnabled(marks.size() == 4);
    pbUndoLast->setEnabled(!marks.isEmpty());
    updateMarkerPrompt();
}

void CameraAlignmentWizard::updateMarkerPrompt()
{
    // Shown only on the marks page while marks are missing. The number is the one to click next,
    // so two marks set give 3.
    const bool show = stackedWidget->currentIndex() == 5 && bmPreview->marks.size() != 4;
    lblPleaseClick->setVisible(show);
    lblNextMarker->setVisible(show);
    if (show)
        lblNextMarker->setText(QStringLiteral("<html><head/><body><p><span style=\" font-size:28pt; font-weight:600;\">%1</span></p></body></html>")
                                   .arg(std::min(int(bmPreview->marks.size()) + 1, 4)));
}

// Maps the picture onto one of the same size in which the marks form an upright square around the
// centre. The marks are pixels with y downwards, in numbered order. Input it cannot use returns
// the default Result, which the caller has to test.
CameraAlignmentWizard::Result CameraAlignmentWizard::computeAlignment(const QVector<QPointF> &q, QSize picture,
                                                                      float bedW, float bedH, float s,
                                                                      bool autoCapture)
{
    Result r;
    if (q.size() != 4 || picture.isEmpty() || !(s > 0.0f))
        return r;
    const float w = float(picture.width());
    const float h = float(picture.height());
    // The shortest side in pixels, divided by the pattern scale, stands for 180 mm at 100 percent.
    // With a scale of 1 and a shortest side of 900 pixels, l is 900 and g is 180 / 900 = 0.2 mm
    // per pixel.
    float l = length(q[0] - q[1]) / s;
    for (int i = 1; i < 4; ++i)
        l = std::min(l, length(q[i] - q[(i + 1) % 4]) / s);
    qDebug() << "scale:" << s * 100.0f << "diff:" << l;
    float g = 180.0f / l;
    const float ew = w * g;
    const float eh = h * g;
    qDebug() << "I2W" << g << "W" << ew << "H" << eh;
    // Compares the area the picture covers with the bed plus 10 percent. At 0.2 mm per pixel, 2592
    // by 1944 pixels cover 518.4 by 388.8 mm; for a 400 by 300 bed both ratios are about 1.178.
    const float xs = ew / (bedW * 1.1f);
    const float ys = eh / (bedH * 1.1f);
    // xs and ys were taken before this factor, so the division below does not cancel it and the
    // result covers 14 percent more in each direction.
    if (autoCapture)
        g *= 1.14f;
    // A picture that reaches beyond the enlarged bed both ways is magnified until the tighter
    // direction just fits. In the example g drops to about 0.17, k is 5.89 pixels per mm and the
    // width covers 440 mm. Using the smaller ratio keeps the other direction from being cut short.
    if (std::min(xs, ys) > 1.0f)
        g /= std::min(xs, ys);
    qDebug() << "xs" << xs << "ys" << ys << "nI2W" << g;
    const float k = 1.0f / g;
    qDebug() << "imgScale" << k;
    const float half = s * 180.0f * 0.5f * k;
    const float cx = float(picture.width() / 2);
    const float cy = float(picture.height() / 2);
    const std::vector<cv::Point2f> from = {{float(q[0].x()), float(q[0].y())}, {float(q[1].x()), float(q[1].y())},
                                           {float(q[2].x()), float(q[2].y())}, {float(q[3].x()), float(q[3].y())}};
    // Top left, top right, bottom right, bottom left, as y grows downwards. Each entry pairs with
    // the mark of the same index, so this order must match the numbers on the target.
    const std::vector<cv::Point2f> to = {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                                         {cx - half, cy + half}};
    // Two marks on one spot make l 0 and g infinite, and the division by the equally infinite
    // ratio then gives a value that is not a number. It is stopped here, before it reaches OpenCV.
    if (!std::isfinite(half))
        return r;
    // A failure in OpenCV becomes an empty homography, so no exception leaves through the button's
    // slot.
    try {
        r.homography = cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
    } catch (const cv::Exception &) {
        r.homography.release();
    }
    qDebug() << "DPM:" << k * 1000.0f;
    r.pixelsPerMm = k;
    // The output density relative to the nominal 5800 dots per metre at a width of 2592. In the
    // example 5890.9 / 5800 gives about 1.016.
    r.mapScale = k * 1000.0f / (w / 2592.0f * 5800.0f);
    return r;
}

void CameraAlignmentWizard::on_CameraAlignmentWizard_accepted()
{
    if (!deviceProfile || !HomographyUsable(m_result.homography))
        return;
    // The homography is in pixels of the straightened picture, so that picture's size is stored
    // with it.
    calibrator.storeInversePerspective(deviceProfile, m_result.homography, capturedImage.size());
    deviceProfile->SetBool("isHeadCamera", false);
    deviceProfile->SetFloat("mapScale", m_result.mapScale);
    // Sent after the profile holds all the new values, so that a listener reading it at once finds
    // the new alignment.
    SendLaserEvent(LE_DeviceChanged);
    SendLaserEvent(LE_CameraCalibrationChanged);
    // A machine that keeps the calibration itself gets the new alignment; others answer false.
    if (protocol)
        protocol->WriteLensData();
}
