/*
 * Runs the camera dock: opens a camera, takes pictures, straightens them with the lens calibration
 * and lays them on the canvas as a background bitmap. Pictures are requested with takePhoto and
 * arrive later in processCapturedImage, which leaves the result in capturedMat. An overhead
 * picture is then warped onto the bed in one go, while a head camera is driven over a grid of
 * positions and its tiles are joined. updatingList silences slots while code fills the controls,
 * and waitingForCapture ties the capture loop to the camera's signals. Canvas, camera and window
 * callbacks come in through m_context.
 */
#include "CameraControlWidget.h"

#include "BitmapShape.h"
#include "CameraCalibrationFile.h"
#include "CameraCap.h"
#include "CameraOverlayGeometry.h"
#include "Core_MachineControl.h"
#include "EditWindow.h"
#include "FileDialogs.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "OverlayCompositor.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "QDynamicComboBox.h"
#include "laser/profile/DeviceProfile.h"

#include <QApplication>
#include <QCameraViewfinder>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>

namespace {

// Kept untranslated here; export and import pass it through tr() when they open their dialog.
const char *const CalibrationFilter = "Camera Calibration Files (*.ztcm)";

// Reads one switch of the preferences, chosen by member pointer; without loaded preferences the
// answer is false.
bool prefOn(bool Prefs::*field)
{
    return GlobalPrefs && GlobalPrefs->*field;
}

// Loaded preferences win outright and the device profile is asked only without them: with mirrorX
// off in the preferences and MirrorX on in the device, the result is false.
bool mirrorXOn()
{
    return GlobalPrefs ? GlobalPrefs->mirrorX : (CurrentDevice && CurrentDevice->MirrorX);
}

// Same precedence as mirrorXOn, for the other axis.
bool mirrorYOn()
{
    return GlobalPrefs ? GlobalPrefs->mirrorY : (CurrentDevice && CurrentDevice->MirrorY);
}

// Sleeps in short steps while the window goes on painting; the head camera's waits are made of these.
void pauseProcessing(int ms)
{
    // The sleep alone would hold back camera and machine events; processEvents delivers them.
    // Slots can therefore run inside this call, so callers have to read shared pointers such as
    // CurrentProtocol again afterwards.
    QThread::msleep(ulong(ms));
    QCoreApplication::processEvents();
}

} // namespace

// INT_MAX as the last request id lets the first picture count as new in processCapturedImage,
// which skips a picture whose id equals the stored one.
CameraControlWidget::CameraControlWidget(QWidget *parent, CameraDockContext context)
    : QDockWidget(parent), lastRequestId(INT_MAX), m_context(std::move(context))
{
    buildUi();
    // Starting lens values, in place before any device's calibration is loaded. The comma
    // initialiser fills the matrix row by row.
    lens.cameraMatrix = (cv::Mat_<double>(3, 3) << 1483.8502589088248, 0, 1415.4422848922031, 0, 1484.0865846660035,
                         1034.6199453259687, 0, 0, 1);
    lens.distCoeffs = (cv::Mat_<double>(5, 1) << -0.40652154361315296, 0.2044621542752187, 0.0001595361769587702,
                       0.00025960475794754834, -0.0566932939336911);
    // No camera is open yet, so the window's own capture commands start disabled too.
    if (m_context.setCaptureEnabled)
        m_context.setCaptureEnabled(false);
}

CameraControlWidget::~CameraControlWidget()
{
    // The window that gave the callbacks may be half gone: only the camera is still needed.
    CameraCap *cap = &camera();
    // An emptied context turns the callbacks into null ones, which setCaptureButtons tests before
    // calling. The camera pointer is fetched beforehand and put back, because closeCamera and
    // connectCamera look the camera up through the context.
    m_context = CameraDockContext();
    m_context.camera = cap;
    if (m_cameraConnected)
        closeCamera();
    // Null unless the dock goes away in the middle of a head camera capture, and deleting null
    // does nothing.
    delete progress;
}

void CameraControlWidget::setContext(CameraDockContext context)
{
    // camera() resolves through the context, so the camera given here is also the one that a later
    // connectCamera(false) disconnects from.
    m_context = std::move(context);
}

CameraCap &CameraControlWidget::camera() const
{
    // A camera from the context takes precedence; otherwise the shared instance serves.
    return m_context.camera ? *m_context.camera : CameraCap::instance();
}

// Builds the widgets in code instead of from a form. Object names matter here: connectSlotsByName
// matches them to the on_<name>_<signal> slots, so renaming a widget silently cuts off its slot.
void CameraControlWidget::buildUi()
{
    resize(323, 386);
    setContextMenuPolicy(Qt::CustomContextMenu);
    actionExport_Camera_Settings = new QAction(QIcon(QStringLiteral(":/res/icons/export-icon.png")), QString(), this);
    actionExport_Camera_Settings->setObjectName(QStringLiteral("actionExport_Camera_Settings"));
    actionImport_Camera_Settings = new QAction(QIcon(QStringLiteral(":/res/icons/import-icon.png")), QString(), this);
    actionImport_Camera_Settings->setObjectName(QStringLiteral("actionImport_Camera_Settings"));

    dockWidgetContents = new QWidget(this);
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *column = new QVBoxLayout(dockWidgetContents);
    column->setSpacing(2);
    column->setContentsMargins(4, 4, 4, 4);
    // Returns a plain QWidget pointer, hence the static_cast at each use; the cast holds because
    // the object was created with that very type on the same line.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    auto *cameraRow = new QHBoxLayout;
    lblCamera = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "lblCamera"));
    lblCamera->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbCamera = static_cast<QDynamicComboBox *>(named(new QDynamicComboBox(dockWidgetContents), "cbCamera"));
    cameraRow->addWidget(lblCamera, 1);
    cameraRow->addWidget(cbCamera, 2);
    column->addLayout(cameraRow);

    auto *buttons = new QHBoxLayout;
    pbUpdateOverlay = static_cast<QPushButton *>(named(new QPushButton(dockWidgetContents), "pbUpdateOverlay"));
    pbTrace = static_cast<QPushButton *>(named(new QPushButton(dockWidgetContents), "pbTrace"));
    pbSave = static_cast<QPushButton *>(named(new QPushButton(dockWidgetContents), "pbSave"));
    pbSave->setMinimumWidth(24);
    pbUpdateOverlay->setEnabled(false);
    pbTrace->setEnabled(false);
    for (QPushButton *b : {pbUpdateOverlay, pbTrace, pbSave})
        buttons->addWidget(b);
    column->addLayout(buttons);

    auto *controls = new QGridLayout;
    cbAutoExposure = static_cast<QCheckBox *>(named(new QCheckBox(dockWidgetContents), "cbAutoExposure"));
    cbAutoBrightness = static_cast<QCheckBox *>(named(new QCheckBox(dockWidgetContents), "cbAutoBrightness"));
    hsExposure = static_cast<QSlider *>(named(new QSlider(Qt::Horizontal, dockWidgetContents), "hsExposure"));
    hsBrightness = static_cast<QSlider *>(named(new QSlider(Qt::Horizontal, dockWidgetContents), "hsBrightness"));
    // Placeholder range; openCamera replaces it with the limits the camera reports.
    for (QSlider *s : {hsExposure, hsBrightness})
        s->setRange(-200, 200);
    for (QCheckBox *c : {cbAutoExposure, cbAutoBrightness})
        c->setChecked(true);
    // Hidden and disabled until openCamera finds that the camera reports a range for the control.
    // The list type is spelled out because mixed pointer types cannot be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{cbAutoExposure, cbAutoBrightness, hsExposure, hsBrightness}) {
        w->setEnabled(false);
        w->hide();
    }
    controls->addWidget(cbAutoExposure, 0, 0);
    controls->addWidget(cbAutoBrightness, 0, 1);
    controls->addWidget(hsExposure, 1, 0);
    controls->addWidget(hsBrightness, 1, 1);
    column->addLayout(controls);

    auto *adjust = new QGridLayout;
    cbFade = static_cast<QCheckBox *>(named(new QCheckBox(dockWidgetContents), "cbFade"));
    cbFade->setChecked(true);
    cbShowBackground = static_cast<QCheckBox *>(named(new QCheckBox(dockWidgetContents), "cbShowBackground"));
    cbShowBackground->setChecked(true);
    label = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "label"));
    label_2 = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "label_2"));
    label_3 = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "label_3"));
    label_5 = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "label_5"));
    auto spin = [&](const char *name, double range) {
        auto *box = static_cast<QDoubleSpinBox *>(named(new QDoubleSpinBox(dockWidgetContents), name));
        box->setDecimals(1);
        box->setRange(-range, range);
        box->setSingleStep(0.5);
        box->setValue(0.0);
        return box;
    };
    // Width and Height are percentages added to 100 in applyBackgroundAdjust. The limit of 50
    // keeps the scale between 0.5 and 1.5, so it can't reach zero or flip the picture. The shifts
    // are added as distances on the bed.
    sbWidth = spin("sbWidth", 50.0);
    sbHeight = spin("sbHeight", 50.0);
    sbXShift = spin("sbXShift", 500.0);
    sbYShift = spin("sbYShift", 500.0);
    adjust->addWidget(cbFade, 0, 0);
    adjust->addWidget(label, 0, 1);
    adjust->addWidget(sbWidth, 0, 2);
    adjust->addWidget(label_2, 0, 3);
    adjust->addWidget(sbHeight, 0, 4);
    adjust->addWidget(cbShowBackground, 1, 0);
    adjust->addWidget(label_3, 1, 1);
    adjust->addWidget(sbXShift, 1, 2);
    adjust->addWidget(label_5, 1, 3);
    adjust->addWidget(sbYShift, 1, 4);
    column->addLayout(adjust);

    lblStatus = static_cast<QLabel *>(named(new QLabel(dockWidgetContents), "lblStatus"));
    lblStatus->setWordWrap(true);
    column->addWidget(lblStatus);

    swPreviewStack = static_cast<QStackedWidget *>(named(new QStackedWidget(dockWidgetContents), "swPreviewStack"));
    auto *page1 = named(new QWidget, "pg1_CamView");
    auto *page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    cvViewfinder = static_cast<QCameraViewfinder *>(named(new QCameraViewfinder(page1), "cvViewfinder"));
    cvViewfinder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    page1Layout->addWidget(cvViewfinder);
    auto *page2 = named(new QWidget, "pg2_Label");
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    lblImg = static_cast<QLabel *>(named(new QLabel(page2), "lblImg"));
    // Ignored: the picture fits into the room the dock gives, it never asks for its own size.
    lblImg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lblImg->setAlignment(Qt::AlignCenter);
    page2Layout->addWidget(lblImg);
    swPreviewStack->addWidget(page1);
    swPreviewStack->addWidget(page2);
    // The stretch of 1 gives the preview the height that the rows above it leave over.
    column->addWidget(swPreviewStack, 1);
    setWidget(dockWidgetContents);

    retranslate();
    // Its own slots are named after the class; the window knows the dock by its object name.
    setObjectName(QStringLiteral("CameraControlWidget"));
    // Runs after the widgets exist and have their names, since children added later would not be
    // connected. The start values set above reached no slot for the same reason: ticking cbFade,
    // for example, did not touch the canvas.
    QMetaObject::connectSlotsByName(this);
    setObjectName(QStringLiteral("dwCamera"));
}

// Sets the texts on existing widgets only, so it can run again after a language change without
// rebuilding anything. It needs the widgets, which is why buildUi calls it near its end.
void CameraControlWidget::retranslate()
{
    setWindowTitle(tr("Camera Control"));
    actionExport_Camera_Settings->setText(tr("Export Camera Settings"));
    actionImport_Camera_Settings->setText(tr("Import Camera Settings"));
    lblCamera->setText(tr("Camera:"));
    // Only the entry without camera data is the "None" line; a camera's own name at index 0 would
    // stay as it is.
    if (cbCamera->count() > 0 && !cbCamera->itemData(0).isValid())
        cbCamera->setItemText(0, tr("None"));
    pbUpdateOverlay->setText(tr("Update Overlay"));
    pbUpdateOverlay->setToolTip(tr("Update the background camera capture"));
    pbTrace->setText(tr("Trace"));
    pbTrace->setToolTip(tr("Capture then trace the captured camera image"));
    pbSave->setText(tr("Save Settings"));
    pbSave->setToolTip(tr("Save the Shift and Size adjustments"));
    cbAutoExposure->setText(tr("Auto Exposure"));
    cbAutoBrightness->setText(tr("Auto Brightness"));
    cbFade->setText(tr("Fade"));
    cbFade->setToolTip(tr("Fade the background camera image, making it easier to see your project.\n"
                          "Turn this off to get a clearer camera image"));
    label->setText(tr("Width"));
    const QString widthTip = tr("Scale the camera capture horizontally to fine tune placement, if necessary");
    label->setToolTip(widthTip);
    sbWidth->setToolTip(widthTip);
    label_2->setText(tr("Height"));
    const QString heightTip = tr("Scale the camera capture vertically to fine tune placement, if necessary");
    label_2->setToolTip(heightTip);
    sbHeight->setToolTip(heightTip);
    cbShowBackground->setText(tr("Show"));
    cbShowBackground->setToolTip(tr("Toggle to show or hide the background camera capture image."));
    label_3->setText(tr("X Shift"));
    const QString xTip = tr("Shift the camera capture horizontally to fine tune placement, if necessary");
    label_3->setToolTip(xTip);
    sbXShift->setToolTip(xTip);
    label_5->setText(tr("Y Shift"));
    const QString yTip = tr("Shift the camera capture vertically to fine tune placement, if necessary");
    label_5->setToolTip(yTip);
    sbYShift->setToolTip(yTip);
}

// ---- Camera

void CameraControlWidget::connectCamera(bool on)
{
    // m_cameraConnected guards both directions. Qt does not merge repeated connections, so
    // connecting twice would run processCapturedImage twice for each picture.
    CameraCap &cap = camera();
    if (on && !m_cameraConnected) {
        connect(&cap, &CameraCap::readyForCapture, this, &CameraControlWidget::readyForCapture);
        connect(&cap, &CameraCap::processCapturedImage, this, &CameraControlWidget::processCapturedImage);
        connect(&cap, &CameraCap::imageSaved, this, &CameraControlWidget::imageSaved);
        connect(&cap, &CameraCap::displayCaptureError, this, &CameraControlWidget::DisplayCaptureError);
    } else if (!on && m_cameraConnected) {
        disconnect(&cap, &CameraCap::readyForCapture, this, &CameraControlWidget::readyForCapture);
        disconnect(&cap, &CameraCap::processCapturedImage, this, &CameraControlWidget::processCapturedImage);
        disconnect(&cap, &CameraCap::imageSaved, this, &CameraControlWidget::imageSaved);
        disconnect(&cap, &CameraCap::displayCaptureError, this, &CameraControlWidget::DisplayCaptureError);
    }
    m_cameraConnected = on;
}

// Keeps the dock's three buttons and the window's capture commands in the same state; change them
// here rather than one by one.
void CameraControlWidget::setCaptureButtons(bool enabled)
{
    pbUpdateOverlay->setEnabled(enabled);
    pbTrace->setEnabled(enabled);
    pbSave->setEnabled(enabled);
    if (m_context.setCaptureEnabled)
        m_context.setCaptureEnabled(enabled);
}

// Sets the buttons itself instead of relying on a signal from the camera, and drops the
// connections last. LastCamera stays as it is, so the device still remembers its camera.
void CameraControlWidget::closeCamera()
{
    camera().closeCamera();
    cbCamera->setToolTip(QString());
    setCaptureButtons(false);
    connectCamera(false);
}

void CameraControlWidget::openCamera(const ZTCamInfo &info)
{
    // Ends the previous session first, then connects before opening, so that signals sent while
    // the camera opens already reach the dock.
    closeCamera();
    connectCamera(true);
    CameraCap &cap = camera();
    cap.openCamera(info.id, swPreviewStack);
    loadCameraSettings();
    // Filling the controls below fires their change signals. With the flag up the slots return at
    // once, so no exposure or brightness is written to the camera by merely showing its values.
    updatingList = true;
    struct Control
    {
        QCheckBox *box;
        QSlider *slider;
        bool (CameraCap::*range)(int &, int &, int &, bool &) const;
    };
    // Each row joins a box and a slider with the CameraCap method that reports their limits, so
    // exposure and brightness share one loop. A control whose range is not known is hidden.
    for (const Control &c : {Control{cbAutoExposure, hsExposure, &CameraCap::exposureRange},
                             Control{cbAutoBrightness, hsBrightness, &CameraCap::brightnessRange}}) {
        int minimum = 0, maximum = 0, value = 0;
        bool manual = false;
        const bool known = (cap.*c.range)(minimum, maximum, value, manual);
        c.box->setVisible(known);
        c.slider->setVisible(known);
        c.box->setEnabled(known);
        c.slider->setEnabled(false);
        if (known) {
            // The range goes in before the value, because a slider clamps to its current limits: a
            // value of 300 would end as 200 under the starting range.
            c.slider->setRange(minimum, maximum);
            c.slider->setValue(value);
            // The control opens in automatic mode: box ticked, slider showing the camera's value
            // but disabled until the box is cleared.
            c.box->setChecked(true);
        }
    }
    updatingList = false;
    cap.startPreview();
    lens.reset();
}

void CameraControlWidget::reopenCamera()
{
    // Opens the selected camera again without going through the combo box slot, so LastCamera is
    // not rewritten. With "None" selected nothing happens.
    const QVariant data = cbCamera->currentData();
    if (data.canConvert<ZTCamInfo>() && data.isValid())
        openCamera(data.value<ZTCamInfo>());
}

QString CameraControlWidget::currentCameraId() const
{
    const QVariant data = cbCamera->currentData();
    return data.isValid() ? data.value<ZTCamInfo>().id : QString();
}

void CameraControlWidget::on_cbCamera_currentIndexChanged(int index)
{
    // Set while code rebuilds or moves the selection, when the camera must neither be opened nor
    // closed as a side effect.
    if (updatingList)
        return;
    const QVariant data = cbCamera->itemData(index);
    // "None" carries no data, and index -1 gives an invalid value as well. Both close the camera
    // and make the device forget it.
    if (!data.isValid()) {
        closeCamera();
        if (CurrentDevice)
            CurrentDevice->LastCamera.clear();
        return;
    }
    const ZTCamInfo info = data.value<ZTCamInfo>();
    openCamera(info);
    if (CurrentDevice)
        CurrentDevice->LastCamera = info.id;
}

void CameraControlWidget::on_cbCamera_popupShown()
{
    // Clearing and refilling the box changes its index several times; unflagged, that would close
    // the running camera and erase LastCamera.
    updatingList = true;
    int remembered = std::max(cbCamera->currentIndex(), 0);
    const QVariant current = cbCamera->currentData();
    const QString rememberedId = current.isValid() ? current.value<ZTCamInfo>().id : QString();
    const bool hadCamera = current.isValid();
    cbCamera->clear();
    cbCamera->addItem(tr("None"));
    camera().refreshCameraList();
    int found = -1;
    bool forgotten = false;
    for (const ZTCamInfo &info : camera().cameraList) {
        // Taken before the item is added, so it equals the index the item is about to get; "None"
        // already holds 0.
        const int position = cbCamera->count();
        if (hadCamera && info.id == rememberedId && found < 0)
            found = position;
        // Detects that the old index now belongs to another camera. With B selected at 2 and a new
        // list of B, C, the loop finds B at 1 and meets C at 2, so forgotten is set and the
        // selection moves to 1. If B is still at 2, the index stays.
        if (remembered == position && (!hadCamera || info.id != rememberedId))
            forgotten = true;
        cbCamera->addItem(info.name, QVariant::fromValue(info));
    }
    if (!forgotten)
        cbCamera->setCurrentIndex(remembered < cbCamera->count() ? remembered : -1);
    else
        cbCamera->setCurrentIndex(found >= 0 ? found : remembered);
    updatingList = false;
}

void CameraControlWidget::setCamera(const QString &id)
{
    if (id.isEmpty()) {
        // Goes through the combo box slot on purpose: when the index changes, the camera is closed
        // and LastCamera is cleared.
        cbCamera->setCurrentIndex(0);
        return;
    }
    // The camera is already selected, so its preview keeps running and only the settings of the
    // current device are loaded again.
    if (id == currentCameraId()) {
        loadCameraSettings();
        lens.reset();
        updateCameraStatus();
        return;
    }
    // Refreshes the list first, so a camera plugged in since the last look can be found.
    on_cbCamera_popupShown();
    // Starts at 1 because entry 0 is "None". Selecting the entry fires currentIndexChanged, and
    // that slot does the actual opening.
    for (int i = 1; i < cbCamera->count(); ++i) {
        if (cbCamera->itemData(i).value<ZTCamInfo>().id == id) {
            qDebug() << "Setting camera to " << id;
            cbCamera->setCurrentIndex(i);
            return;
        }
    }
    qDebug() << "Unable to find camera" << id;
    closeCamera();
    // The jump to "None" is kept from the slot, which would clear LastCamera. A camera that is
    // merely unplugged thus stays remembered by the device.
    updatingList = true;
    cbCamera->setCurrentIndex(0);
    updatingList = false;
}

// Runs on the camera's signal and also at the end of an import, to bring buttons, calibration size
// and tooltip up to date.
void CameraControlWidget::readyForCapture(bool ready)
{
    setCaptureButtons(ready);
    CameraCap &cap = camera();
    if (cap.isPreviewing()) {
        int w = 0, h = 0;
        cap.captureSize(w, h);
        // A calibration without a picture size gets the one the camera delivers now and is saved
        // with it. A size with a zero side is not accepted, so the gap stays open until a later
        // call.
        if (lens.isCalibrated && (lens.cameraSizeX == 0 || lens.cameraSizeY == 0) && w != 0 && h != 0) {
            qDebug() << "Camera Resolution Metadata Added.";
            // With the 90 degree setting on, the sides are stored swapped, as processCapturedImage
            // does for capturedSize: 1920x1080 becomes 1080x1920.
            const bool turned = prefOn(&Prefs::cameraRotate90);
            lens.cameraSizeX = turned ? h : w;
            lens.cameraSizeY = turned ? w : h;
            lens.saveCalibration(CurrentDevice);
        }
    }
    updateCameraStatus();
}

void CameraControlWidget::updateCameraStatus()
{
    // Stays empty without a running preview, which clears the tooltip.
    QString text;
    CameraCap &cap = camera();
    if (cap.isPreviewing()) {
        int w = 0, h = 0;
        cap.captureSize(w, h);
        text = tr("Resolution") + QStringLiteral(": ") + QString::number(w) + QLatin1Char('x') + QString::number(h)
               + QLatin1Char('\n');
        if (!lens.isCalibrated)
            text += tr("Not Calibrated,") + QLatin1Char(' ');
        else if (lens.cameraSizeX != w || lens.cameraSizeY != h)
            text += tr("Calibrated") + QStringLiteral(": ") + QString::number(lens.cameraSizeX) + QLatin1Char('x')
                    + QString::number(lens.cameraSizeY) + QLatin1Char('\n');
        else
            text += tr("Calibrated,") + QLatin1Char(' ');
        text += lens.hasInversePerspective ? tr("Aligned") : tr("Not Aligned");
    }
    cbCamera->setToolTip(text);
}

void CameraControlWidget::loadCameraSettings()
{
    DeviceProfile *device = CurrentDevice;
    if (!device)
        return;
    // A machine that keeps the calibration itself has the newest copy; others answer false.
    if (CurrentProtocol)
        CurrentProtocol->ReadLensData();
    lens.loadCalibration(device);
    QVector<double> adjust;
    // Exactly four numbers are expected, in the order width, height, X shift, Y shift that
    // on_pbSave_clicked writes. Each changed box fires its slot and so moves a background already
    // shown; the box also rounds to one decimal and clamps to its range. A number that is not
    // finite leaves its box alone.
    if (device->GetFloatList("backgroundAdjust", adjust) && adjust.size() == 4) {
        QDoubleSpinBox *boxes[] = {sbWidth, sbHeight, sbXShift, sbYShift};
        for (int i = 0; i < 4; ++i)
            if (std::isfinite(adjust[i]))
                boxes[i]->setValue(double(float(adjust[i])));
    }
    // Assigned before the reads so that nothing of the previously loaded device carries over.
    isHeadCamera = false;
    cameraScale = 1.0f;
    cameraOffset = Point2(320.0f, 240.0f);
    cameraResolution = Point2(640.0f, 480.0f);
    device->GetBool("isHeadCamera", isHeadCamera);
    device->GetFloat("cameraScale", cameraScale);
    device->GetFloat("cameraOffsetX", cameraOffset.x);
    device->GetFloat("cameraOffsetY", cameraOffset.y);
    device->GetFloat("cameraResolutionX", cameraResolution.x);
    device->GetFloat("cameraResolutionY", cameraResolution.y);
}

void CameraControlWidget::on_pbSave_clicked()
{
    DeviceProfile *device = CurrentDevice;
    if (!device)
        return;
    // The order has to match the one loadCameraSettings expects. The device profile gets the
    // values for any model; the write to the machine further down has conditions of its own.
    device->SetFloatList("backgroundAdjust", {double(float(sbWidth->value())), double(float(sbHeight->value())),
                                              double(float(sbXShift->value())), double(float(sbYShift->value()))});
    SendLaserEvent(LE_DeviceChanged);
    // Only the Kivlaser models take the adjustment with the lens data, and only a calibration the
    // dock holds goes out: without one, the write would replace the copy the machine keeps.
    Protocol *p = CurrentProtocol;
    if (!p || !lens.isCalibrated)
        return;
    const QString type = p->DeviceTypeName();
    if (type == QLatin1String("Kivlaser 2 / Core") || type == QLatin1String("Kivlaser Pro"))
        p->WriteLensData();
}

void CameraControlWidget::DisplayCameraError() {}

void CameraControlWidget::on_hsExposure_valueChanged(int value)
{
    if (updatingList)
        return;
    qDebug() << "set exposure to" << value;
    // The second argument asks for manual mode, so moving the slider takes the camera out of
    // automatic exposure.
    camera().setExposure(value, true);
}

void CameraControlWidget::on_cbAutoExposure_stateChanged(int checked)
{
    if (updatingList)
        return;
    // Box and slider are opposites: ticking the box disables the slider and passes false for
    // manual; clearing it enables the slider and applies the value it shows at once.
    hsExposure->setEnabled(!checked);
    camera().setExposure(hsExposure->value(), !checked);
}

void CameraControlWidget::on_hsBrightness_valueChanged(int value)
{
    if (updatingList)
        return;
    qDebug() << "set brightness to" << value;
    camera().setBrightness(value, true);
}

void CameraControlWidget::on_cbAutoBrightness_stateChanged(int checked)
{
    if (updatingList)
        return;
    // Works like the exposure box: the slider is usable only while the automatic mode is off.
    hsBrightness->setEnabled(!checked);
    camera().setBrightness(hsBrightness->value(), !checked);
}

// ---- Context menu, export and import

QMenu *CameraControlWidget::buildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->addActions(m_context.chooserActions);
    // Without a device there is no calibration to act on, so the menu holds just the chooser
    // actions.
    if (DeviceProfile *device = CurrentDevice) {
        menu->addSeparator();
        menu->addAction(actionExport_Camera_Settings);
        menu->addAction(actionImport_Camera_Settings);
        menu->addSeparator();
        menu->addActions(m_context.calibrationActions);
        // Export is offered from three of these five settings on. They need not be the three a
        // file requires, so the export slot checks those by name again.
        int present = 0;
        for (const char *key : {"cameraIsFisheye", "cameraMatrix", "distortionMatrix", "inversePerspective", "mapScale"})
            present += device->HasSetting(key) ? 1 : 0;
        actionExport_Camera_Settings->setEnabled(present >= 3);
    }
    return menu;
}

void CameraControlWidget::on_CameraControlWidget_customContextMenuRequested(QPoint pos)
{
    QMenu *menu = buildContextMenu();
    menu->exec(mapToGlobal(pos));
    // exec returns after the menu has closed. The menu is a child of the dock, so without the
    // delete each right click would leave one behind; the actions survive because a menu does not
    // own actions added to it.
    delete menu;
}

void CameraControlWidget::on_actionExport_Camera_Settings_triggered()
{
    DeviceProfile *device = CurrentDevice;
    if (!device)
        return;
    // These three settings are the minimum for an export. The check comes before the file dialog,
    // so nobody picks a name for data that isn't there.
    if (!device->HasSetting("cameraIsFisheye") || !device->HasSetting("cameraMatrix")
        || !device->HasSetting("distortionMatrix")) {
        ShowCriticalMessage(tr("Camera data is incomplete"),
                            tr("You likely haven't finished the camera calibration process - there is not enough "
                               "data to save"));
        return;
    }
    const QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    const QStringList chosen = showFileDialog(this, tr("Export Camera Data"), {tr(CalibrationFilter)}, folder,
                                              FileDialog_Save, QString(), QStringLiteral("ztcm"));
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    QString path = chosen.first();
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    // Added only where the name has no suffix at all: "bed" becomes "bed.ztcm", while "bed.v2"
    // counts as having one and stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ztcm");
    QString error;
    if (!CameraCalibrationFile::write(*device, path, &error))
        ShowCriticalMessage(tr("Error opening file"), tr("An error occurred opening the file to write"));
}

void CameraControlWidget::on_actionImport_Camera_Settings_triggered()
{
    DeviceProfile *device = CurrentDevice;
    if (!device)
        return;
    const QString folder = GlobalPrefs ? GlobalPrefs->lastImportPath : QString();
    const QStringList chosen =
        showFileDialog(this, tr("Import Camera Data"), {tr(CalibrationFilter)}, folder, FileDialog_Open);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Opening the file once up front separates a file that can't be read, which gets a plain
    // message, from one whose content is rejected, which shows the reader's own error.
    QFile probe(chosen.first());
    if (!probe.open(QIODevice::ReadOnly)) {
        ShowCriticalMessage(tr("File open failed"), tr("An error occurred opening the camera data file"));
        return;
    }
    probe.close();
    QString error;
    if (!CameraCalibrationFile::read(*device, chosen.first(), &error)) {
        // Nothing of a file that does not pass reaches the device.
        ShowCriticalMessage(tr("File open failed"), error);
        return;
    }
    // The new data must be in lens before readyForCapture runs, since that call may add the
    // picture size to a calibration without one and save it.
    loadCameraSettings();
    lens.reset();
    readyForCapture(camera().isPreviewing());
}

// ---- Background

BitmapShape *CameraControlWidget::background() const
{
    // Asked from the canvas each time rather than kept, because the canvas holds the bitmap and
    // captureHeadCameraOverlay clears it. Null without a canvas or before the first capture.
    return m_context.canvas ? m_context.canvas->backgroundCapture() : nullptr;
}

void CameraControlWidget::setBackgroundOpacity(float opacity)
{
    if (!m_context.canvas)
        return;
    m_context.canvas->captureOpacity = opacity;
    m_context.canvas->update();
}

void CameraControlWidget::on_cbFade_stateChanged(int arg1)
{
    // Changing the fade also brings a hidden background back. If Show was off, its slot runs here
    // first and sets an opacity; the line below then sets the same value.
    cbShowBackground->setChecked(true);
    setBackgroundOpacity(arg1 != 0 ? 0.5f : 1.0f);
}

void CameraControlWidget::on_cbShowBackground_stateChanged(int checked)
{
    // Hiding is just opacity 0, so the bitmap stays on the canvas and returns without a new
    // capture. Shown, it gets 0.5 with Fade on and 1.0 without.
    setBackgroundOpacity(checked ? (cbFade->isChecked() ? 0.5f : 1.0f) : 0.0f);
}

void CameraControlWidget::on_sbWidth_valueChanged(double)
{
    applyBackgroundAdjust();
}

void CameraControlWidget::on_sbHeight_valueChanged(double)
{
    applyBackgroundAdjust();
}

void CameraControlWidget::on_sbXShift_valueChanged(double)
{
    applyBackgroundAdjust();
}

void CameraControlWidget::on_sbYShift_valueChanged(double)
{
    applyBackgroundAdjust();
}

// Shared by the four adjustment boxes and by both ways of placing a picture. Does nothing until a
// background exists.
void CameraControlWidget::applyBackgroundAdjust()
{
    BitmapShape *bitmap = background();
    if (!bitmap)
        return;
    // Starts from backgroundTransform, the unadjusted placement, and not from the bitmap's present
    // transform, so changes don't pile up: going from 10 to 20 percent width gives a factor of
    // 1.2, not 1.1 times 1.2 = 1.32.
    const Transform2 a(float(1.0 + sbWidth->value() / 100.0), 0.0f, 0.0f, float(1.0 + sbHeight->value() / 100.0),
                       float(sbXShift->value()), float(sbYShift->value()));
    bitmap->setTransform(a * backgroundTransform);
    if (m_context.canvas)
        m_context.canvas->update();
}

// Puts the head camera's composite on the canvas, reusing the bitmap if there is one. It is called
// after each tile and once more at the end, so it has to work both with and without an existing
// background.
void CameraControlWidget::showBackgroundImage(const QImage &picture, Point2 centre, bool keepAlpha)
{
    const bool colour = prefOn(&Prefs::colorCameraView);
    // Has to be set before applyBackgroundAdjust at the end, which combines it with the user's
    // adjustment.
    backgroundTransform = Transform2::fromTranslation(centre);
    if (BitmapShape *bitmap = background()) {
        bitmap->setTransform(Transform2());
        bitmap->setImage(picture, true, colour, keepAlpha);
        bitmap->setTransform(backgroundTransform);
        if (m_context.canvas)
            m_context.canvas->update();
    } else if (m_context.canvas) {
        auto *bitmap = new BitmapShape();
        bitmap->setPrivateImage(true, true);
        bitmap->setImage(picture, true, colour, keepAlpha);
        bitmap->setTransform(backgroundTransform);
        m_context.canvas->setBackgroundCapture(bitmap);
    }
    applyBackgroundAdjust();
}

// ---- Overhead overlay

void CameraControlWidget::on_pbUpdateOverlay_clicked()
{
    // A head camera takes the blocking path that drives the machine; the overhead path below only
    // asks for a photo and returns, and the overlay is built when the picture arrives.
    if (isHeadCamera) {
        captureHeadCameraOverlay();
        return;
    }
    // Tracing is let through without an alignment. buildOverheadOverlay then hands the planner no
    // homography.
    if (lens.hasInversePerspective || traceAfterCapture) {
        lblStatus->clear();
        if (camera().takePhoto(true))
            waitingForCapture = true;
        if (m_context.setStartFrom)
            m_context.setStartFrom(2, false);
    } else {
        lblStatus->setText(tr("Use the 'Camera Alignment Wizard' to compute the projection first"));
    }
}

void CameraControlWidget::on_pbTrace_clicked()
{
    // Must be raised before the call: it opens the gate for an unaligned camera, and
    // buildOverheadOverlay reads it once the bitmap is on the canvas.
    traceAfterCapture = true;
    on_pbUpdateOverlay_clicked();
}

void CameraControlWidget::processCapturedImage(int requestId, QImage img)
{
    // A second delivery of the same request is not processed again; it only clears the waiting
    // flag below.
    if (requestId != lastRequestId) {
        lastRequestId = requestId;
        const bool turned = prefOn(&Prefs::cameraRotate90);
        // A head camera is always taken in colour, whatever the preference says, because its tiles
        // are composited as colour pictures.
        const bool colour = prefOn(&Prefs::colorCameraView) || isHeadCamera;
        // Reading in place needs 32-bit pixels and no turn. On little-endian machines these
        // formats lie in memory as blue, green, red and a fourth byte, the channel order OpenCV
        // works with. Other pictures go through UndistortImage, which is told about colour and
        // turning.
        const bool direct = colour && !turned
                            && (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32);
        if (direct) {
            // A 32-bit picture is read in place; its alpha byte is made opaque by the overlay's format.
            const cv::Mat pixels(img.height(), img.width(), CV_8UC4, const_cast<uchar *>(img.constBits()),
                                 size_t(img.bytesPerLine()));
            lens.UndistortMat(pixels, capturedMat);
        } else {
            lens.UndistortImage(img, capturedMat, colour, turned);
        }
        // Holds the size after turning, because the homography is scaled to this size in both
        // overlay paths.
        capturedSize = turned ? img.size().transposed() : img.size();
        // For a head camera the loop in captureHeadCameraOverlay takes capturedMat itself once the
        // waiting flag is down.
        if (!isHeadCamera)
            buildOverheadOverlay(capturedSize);
    }
    qDebug() << "VISION: processCapturedImage";
    waitingForCapture = false;
}

void CameraControlWidget::imageSaved(int, QString filename)
{
    // The dock works from the picture in memory, so a file saved along with the capture is
    // removed. The isFile test keeps this away from directories and names that don't exist.
    if (!filename.isEmpty() && QFileInfo(filename).isFile())
        QFile::remove(filename);
    waitingForCapture = false;
}

void CameraControlWidget::DisplayCaptureError(QString errorString)
{
    qDebug() << "Capture error:" << errorString;
    // Lets waitForPicture end now instead of running into its timeout.
    waitingForCapture = false;
}

void CameraControlWidget::buildOverheadOverlay(QSize pictureSize)
{
    DeviceProfile *device = CurrentDevice;
    if (!device || capturedMat.empty())
        return;
    const float w = device->Width;
    const float h = device->Height;
    const bool colour = prefOn(&Prefs::colorCameraView);
    // The planner turns these into output size, resolution and offset. The homography stays empty
    // for an unaligned camera, and plan.warp tells which way the picture is made further down.
    OverheadInputs in;
    in.picture = cv::Size(capturedMat.cols, capturedMat.rows);
    in.bedWidthMm = w;
    in.bedHeightMm = h;
    in.mapScale = lens.mapScale;
    in.mirrorX = mirrorXOn();
    in.mirrorY = mirrorYOn();
    if (lens.hasInversePerspective)
        in.homography = lens.scaledInversePerspective(pictureSize);
    OverheadPlan plan;
    QString why;
    // On failure the reason goes to the status line and the background already on the canvas is
    // left untouched.
    if (!PlanOverheadOverlay(in, plan, &why)) {
        qWarning() << "Camera overlay not placed:" << why;
        lblStatus->setText(why);
        return;
    }
    const int dpm = int(plan.dotsPerMetre);
    // The bitmap keeps its rows flipped for the canvas (and its columns with a mirrored X): the
    // flip goes into the warp, so the picture is made once, straight into the stored form.
    const bool mx = mirrorXOn();
    const bool my = mirrorYOn();
    // Maps column x to outWidth - 1 - x with a mirrored X, and row y to outHeight - 1 - y without
    // a mirrored Y. With outHeight 1000, row 0 goes to 999 and row 999 to 0. The -1 matters: with
    // 1000 the first row would fall outside the picture.
    const cv::Mat flip = (cv::Mat_<double>(3, 3) << (mx ? -1 : 1), 0, (mx ? plan.outWidth - 1 : 0), 0, (my ? 1 : -1),
                          (my ? 0 : plan.outHeight - 1), 0, 0, 1);
    // Fills the parts of the bed that the camera does not see: dark grey with the dark background
    // on, nearly white otherwise.
    const int grey = prefOn(&Prefs::darkBackground) ? 72 : 248;
    if (plan.warp)
        qDebug() << "workspace size:" << plan.workWidthPx << "," << plan.workHeightPx;
    auto straighten = [&](cv::Mat &into) {
        const cv::Size size(plan.outWidth, plan.outHeight);
        // The flip stands to the left of the homography and so acts on the straightened picture,
        // not on the camera's. Without a warp the top two rows of the flip are a complete affine
        // matrix, and since it moves whole pixels, nearest-neighbour sampling copies them
        // unchanged.
        if (plan.warp)
            cv::warpPerspective(capturedMat, into, flip * plan.homography, size, cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT, cv::Scalar(grey, grey, grey, 255));
        else
            cv::warpAffine(capturedMat, into, flip(cv::Rect(0, 0, 3, 2)), size, cv::INTER_NEAREST);
    };
    QImage picture;
    if (colour && capturedMat.type() == CV_8UC4) {
        picture = QImage(plan.outWidth, plan.outHeight, QImage::Format_RGB32);
        // Wraps the QImage's own memory. OpenCV keeps this buffer only while size and type equal
        // what the warp produces; on a mismatch it would allocate a new one and the QImage would
        // never receive the pixels.
        cv::Mat into(picture.height(), picture.width(), CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
        straighten(into);
    } else {
        cv::Mat out;
        straighten(out);
        // Grey pictures and other channel layouts take this detour; a colour result is brought to
        // RGB32 so that it matches the direct path.
        MatToQImage(out, picture, colour);
        if (colour)
            picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    picture.setDotsPerMeterX(dpm);
    picture.setDotsPerMeterY(dpm);
    // Equal margins: the same crop of the flipped picture.
    const QRect crop = OverlayBedCrop(picture.size(), dpm, dpm, w, h);
    if (crop.size() != picture.size()) {
        picture = picture.copy(crop);
        qDebug() << "cropped size:" << picture.width() << "," << picture.height();
    }
    // Position in bed millimetres: the middle of the bed plus the plan's offset. A 600 x 400 bed
    // without an offset gives (300, 200).
    backgroundTransform = Transform2::fromTranslation(Point2(w / 2 + plan.offsetXMm, h / 2 + plan.offsetYMm));
    BitmapShape *bitmap = background();
    const bool fresh = !bitmap;
    if (fresh)
        bitmap = new BitmapShape();
    bitmap->setTransform(Transform2());
    bitmap->setPrivateImage(true, true);
    // A cleared size makes the bitmap take the new picture's own.
    bitmap->halfWidth = bitmap->halfHeight = 0.0f;
    // Already in the stored form; an opaque colour picture loses nothing by keeping its alpha,
    // which spares the bitmap its scaled previews (the canvas draws the picture itself).
    bitmap->setImage(picture, false, colour, colour);
    bitmap->setTransform(backgroundTransform);
    // A new bitmap goes to the canvas only when picture and transform are complete. Without a
    // canvas nobody would take it over, so it is deleted here; an existing one just needs a
    // repaint.
    if (fresh && m_context.canvas)
        m_context.canvas->setBackgroundCapture(bitmap);
    else if (fresh)
        delete bitmap;
    else if (m_context.canvas)
        m_context.canvas->update();
    // Looks the bitmap up through the canvas, so it has to follow the hand-over above.
    applyBackgroundAdjust();
    if (!cbShowBackground->isChecked())
        cbShowBackground->setChecked(true);
    if (traceAfterCapture) {
        // Lowered before the call, so one click on Trace traces one picture and a later overlay
        // update does not trace again.
        traceAfterCapture = false;
        if (BitmapShape *shown = background(); shown && m_context.traceImage)
            m_context.traceImage(shown);
    }
}

// ---- Head camera

void CameraControlWidget::moveToCameraFocus()
{
    // Both flags start at false because they are read only from a device whose protocol supports
    // Z. That also guarantees p and device are valid past the return below.
    zEnabled = false;
    zRelativeOnly = false;
    Protocol *p = CurrentProtocol;
    DeviceProfile *device = CurrentDevice;
    if (p && p->SupportsZ() && device) {
        device->GetBool("EnableZ", zEnabled);
        device->GetBool("RelativeZOnly", zRelativeOnly);
    }
    // The target is an absolute height, so a machine that can only move Z relatively is left where
    // it is.
    if (!zEnabled || zRelativeOnly)
        return;
    float offset = 0.0f;
    if (p->StoresFocusOffset())
        p->ReadFocusOffset(offset);
    else
        device->GetFloat("CalibrationZOffset", offset);
    const float material = CurrentDocument ? CurrentDocument->materialHeight : 0.0f;
    const float support = GlobalPrefs ? GlobalPrefs->supportHeight : 0.0f;
    // Adds up what lies under the camera: material 3, support 10 and an offset of -2 give a height
    // of 11. The offset comes from the machine if it stores one, otherwise from the profile.
    p->MoveZ(material + support + offset, 3.0f, 0.0f, true);
}

void CameraControlWidget::setProgress(int value)
{
    // The dialog exists only during a head camera capture.
    if (progress)
        progress->setValue(value);
}

// Arrival needs an idle machine and a reported position less than 0.25 from the target on both
// axes: for X 100, a reading of 100.2 passes and 100.3 does not. A lost connection ends the wait
// early with false, as does the timeout in the end.
bool CameraControlWidget::waitForHeadArrival(Point2 target, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Fetched anew in each round, since events handled during the pause may disconnect or
        // replace the device.
        Protocol *p = CurrentProtocol;
        if (!p || !p->IsConnected())
            return false;
        float x = 0.0f, y = 0.0f;
        if (!p->IsBusy() && p->GetPositionXY(x, y) && std::abs(x - target.x) < 0.25f && std::abs(y - target.y) < 0.25f)
            return true;
        pauseProcessing(30);
    }
    return false;
}

// Returns true once waitingForCapture is down, which a picture, a saved file or a capture error
// brings about. On a timeout it lowers the flag itself, so the next capture starts clean, and
// returns false.
bool CameraControlWidget::waitForPicture(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (waitingForCapture) {
        if (clock.elapsed() >= timeoutMs) {
            qWarning() << "The camera sent no picture in" << timeoutMs << "ms; the head camera capture stops";
            waitingForCapture = false;
            return false;
        }
        // Needed for more than the delay: the camera's signals can be handled while this loop runs
        // only because the pause processes events.
        pauseProcessing(30);
    }
    return true;
}

void CameraControlWidget::captureHeadCameraOverlay()
{
    DeviceProfile *device = CurrentDevice;
    if (!device || !CurrentProtocol) {
        lblStatus->setText(tr("The head camera needs a connected device"));
        return;
    }
    if (m_context.canvas)
        m_context.canvas->clearBackgroundCapture();
    const float w = device->Width;
    const float h = device->Height;
    // The whole bed by default; a selection narrows the capture to its bounds and so reduces the
    // number of tiles.
    Rect2 area(0.0f, 0.0f, w, h);
    Rect2 selected;
    if (m_context.selectionBounds && m_context.selectionBounds(selected))
        area = selected;
    moveToCameraFocus();

    const bool mirrorX = mirrorXOn();
    const bool mirrorY = mirrorYOn();
    OverlayCompositor compositor;
    // Offset, scale and resolution have to be in place before setup, and captureRect, step, rows
    // and columns are read only after it.
    compositor.offset = cameraOffset;
    compositor.scale = Point2(cameraScale, cameraScale);
    compositor.resolution = cameraResolution;
    compositor.setup(area, 16.0f, Point2(w, h), mirrorX, mirrorY);

    struct TilePosition
    {
        float x, y;
        int column, row;
    };
    QVector<TilePosition> positions;
    const Rect2 &c = compositor.captureRect;
    for (int r = 0; r < int(compositor.rows); ++r) {
        float y = mirrorY ? c.y + r * compositor.step.y : c.y + c.height - r * compositor.step.y;
        for (int n = 0; n < int(compositor.columns); ++n) {
            // Odd rows run backwards: with four columns, row 0 visits 0, 1, 2, 3 and row 1 visits
            // 3, 2, 1, 0. The head then starts a row above or below where it ended the last one,
            // instead of crossing the whole area.
            const int column = (r % 2 == 0) ? n : int(compositor.columns) - n - 1;
            const float x = std::clamp(c.x + column * compositor.step.x, 0.0f, w);
            // Positions are limited to the bed. The limited values are stored, so the head's
            // target and the place given to addTile agree for tiles at the edge.
            positions.append({x, std::clamp(y, 0.0f, h), n, r});
        }
    }
    const int count = positions.size();
    delete progress;
    // Four steps per tile: three tiles make 12, and the second one reports 4 to 7.
    progress = new QProgressDialog(tr("Capturing overlay..."), QString(), 0, 4 * count, window());
    progress->setWindowFlags(progress->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    progress->setCancelButton(nullptr);
    progress->setMinimumWidth(300);
    progress->setMinimumDuration(200);
    // The waits below process events, so without a modal dialog the user could press the dock's
    // buttons or change the camera in the middle of the loop.
    progress->setWindowModality(Qt::ApplicationModal);
    progressMax = 4 * count;

    Core_MachineControl *control = m_context.machineControl ? m_context.machineControl() : nullptr;
    // Prefers the window's machine control and falls back to the protocol. It only starts the
    // move; the returned point is what waitForHeadArrival compares positions with.
    auto moveTo = [control](const TilePosition &t) {
        Point2 target(t.x, t.y);
        if (control)
            control->moveLaserTo(target);
        else if (CurrentProtocol)
            CurrentProtocol->MoveTo(target.x, target.y, 0.0f, 0.0f, true);
        return target;
    };
    Point2 target = count > 0 ? moveTo(positions.first()) : Point2();
    const Point2 centre = compositor.viewRect.center();
    for (int i = 0; i < count; ++i) {
        const TilePosition &pos = positions[i];
        setProgress(4 * i);
        const bool arrived = waitForHeadArrival(target, 10000);
        setProgress(4 * i + 1);
        // Leaving the loop early skips the remaining tiles only: the dialog is still closed and
        // the composite made so far is still shown.
        if (!arrived || !camera().isPreviewing() || (progress && progress->wasCanceled()))
            break;
        // Raised before takePhoto, because a picture delivered during that call would otherwise
        // clear the flag too early and the wait would run to its timeout.
        waitingForCapture = true;
        QElapsedTimer took;
        took.start();
        if (!camera().takePhoto(true)) {
            waitingForCapture = false;
        } else {
            setProgress(4 * i + 2);
            const bool delivered = waitForPicture(m_context.pictureWaitMs);
            if (!delivered)
                break;
            // The next move starts as soon as this picture is in, so the head travels while the
            // tile is warped and added. pos still names the finished tile.
            if (i + 1 < count)
                target = moveTo(positions[i + 1]);
            qDebug() << "Pos:" << pos.x << pos.y << "- took:" << took.elapsed();
            cv::Mat tile;
            if (lens.hasInversePerspective) {
                const cv::Mat m = lens.scaledInversePerspective(capturedSize);
                // The fill has an alpha of 0, which marks the pixels outside the camera's view as
                // transparent in the tile.
                if (HomographyUsable(m) && !capturedMat.empty())
                    cv::warpPerspective(capturedMat, tile, m, capturedMat.size(), cv::INTER_LINEAR,
                                        cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
            }
            MatToQImage(tile, tileImage, true);
            // Along with the place, the compositor learns whether an earlier row exists and
            // whether this row ran forwards, which holds for even rows.
            compositor.addTile(tileImage, Point2(pos.x, pos.y), pos.row > 0, pos.row % 2 == 0);
        }
        setProgress(4 * i + 3);
        // Shows the overlay growing tile by tile with its alpha kept; the call after the loop
        // shows the final picture without it.
        showBackgroundImage(compositor.composite, centre, true);
    }
    setProgress(progressMax);
    if (progress) {
        progress->deleteLater();
        // Makes setProgress harmless after the capture and keeps the destructor from deleting the
        // dialog a second time.
        progress = nullptr;
    }
    showBackgroundImage(compositor.composite, centre, false);
}
