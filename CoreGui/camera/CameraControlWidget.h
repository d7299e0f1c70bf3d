#pragma once

#include "LensCalibrator.h"
#include "Point2.h"
#include "Rect2.h"
#include "Transform2.h"
#include "ZTCamInfo.h"

#include <QDockWidget>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <functional>

#include <opencv2/core.hpp>

class BitmapShape;
class CameraCap;
class Core_MachineControl;
class EditWindow;
class QAction;
class QCameraViewfinder;
class QCheckBox;
class QDoubleSpinBox;
class QDynamicComboBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSlider;
class QStackedWidget;

// What the camera dock needs of the window around it; every member may stay empty.
struct CameraDockContext
{
    CameraCap *camera = nullptr;                  // null: the program's one camera object
    EditWindow *canvas = nullptr;                 // where the background bitmap lives
    std::function<void(bool)> setCaptureEnabled;  // the window's Capture Camera Image command
    std::function<void(int mode, bool ask)> setStartFrom;
    std::function<void(BitmapShape *)> traceImage;
    // The bounds of the selection; false without one.
    std::function<bool(Rect2 &)> selectionBounds;
    std::function<Core_MachineControl *()> machineControl;
    // The window's Camera Chooser, Calibrate Camera Lens and Calibrate Camera Alignment commands.
    QList<QAction *> chooserActions;
    QList<QAction *> calibrationActions;
    // How long the head camera waits for a picture before it gives up (ms).
    int pictureWaitMs = 10000;
};

// The "Camera Control" dock: chooses the current device's camera, shows its live picture and
// its calibration state, keeps the user's fine adjustment of the background, and turns camera
// pictures into the canvas background (one straightened picture of an overhead camera, or a
// composite of a head-mounted camera driven over the bed).
class CameraControlWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CameraControlWidget(QWidget *parent = nullptr, CameraDockContext context = CameraDockContext());
    ~CameraControlWidget() override;

    void setContext(CameraDockContext context);
    CameraCap &camera() const;

    void closeCamera();
    void openCamera(const ZTCamInfo &camera);
    void reopenCamera();
    void setCamera(const QString &deviceId);
    QString currentCameraId() const;
    void updateCameraStatus();
    void loadCameraSettings();
    void retranslate();

    // The overlay (overhead camera).
    void buildOverheadOverlay(QSize pictureSize);
    void showBackgroundImage(const QImage &picture, Point2 centre, bool keepAlpha);
    void applyBackgroundAdjust();
    // The head camera.
    void captureHeadCameraOverlay();
    void moveToCameraFocus();

    LensCalibrator lens;
    cv::Mat capturedMat;
    QSize capturedSize;
    int lastRequestId;
    bool waitingForCapture = false;
    bool traceAfterCapture = false;
    Transform2 backgroundTransform;
    QImage tileImage;
    bool isHeadCamera = false;
    float cameraScale = 1.0f;
    Point2 cameraResolution{640.0f, 480.0f};
    Point2 cameraOffset{320.0f, 240.0f};
    bool zEnabled = false;
    bool zRelativeOnly = false;
    QProgressDialog *progress = nullptr;
    int progressMax = 0;
    bool updatingList = false;

public slots:
    void on_cbCamera_currentIndexChanged(int index);
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    void imageSaved(int id, QString filename);
    void on_pbUpdateOverlay_clicked();
    void on_cbCamera_popupShown();
    void on_cbFade_stateChanged(int arg1);
    void on_pbTrace_clicked();
    void on_sbWidth_valueChanged(double value);
    void on_sbHeight_valueChanged(double value);
    void on_sbXShift_valueChanged(double value);
    void on_sbYShift_valueChanged(double value);
    void on_cbShowBackground_stateChanged(int checked);
    void on_pbSave_clicked();
    void DisplayCameraError();
    void DisplayCaptureError(QString errorString);
    void on_CameraControlWidget_customContextMenuRequested(QPoint pos);
    void on_actionExport_Camera_Settings_triggered();
    void on_actionImport_Camera_Settings_triggered();
    void on_hsExposure_valueChanged(int value);
    void on_cbAutoExposure_stateChanged(int checked);
    void on_hsBrightness_valueChanged(int value);
    void on_cbAutoBrightness_stateChanged(int checked);

public:
    // The context menu as it would open; the caller owns it.
    class QMenu *buildContextMenu();

private:
    void buildUi();
    void connectCamera(bool on);
    void setCaptureButtons(bool enabled);
    void setBackgroundOpacity(float opacity);
    BitmapShape *background() const;
    bool waitForHeadArrival(Point2 target, int timeoutMs);
    bool waitForPicture(int timeoutMs);
    void setProgress(int value);

    CameraDockContext m_context;
    bool m_cameraConnected = false;

public:
    QAction *actionExport_Camera_Settings = nullptr;
    QAction *actionImport_Camera_Settings = nullptr;
    QWidget *dockWidgetContents = nullptr;
    QLabel *lblCamera = nullptr;
    QDynamicComboBox *cbCamera = nullptr;
    QPushButton *pbUpdateOverlay = nullptr;
    QPushButton *pbTrace = nullptr;
    QPushButton *pbSave = nullptr;
    QCheckBox *cbAutoExposure = nullptr;
    QCheckBox *cbAutoBrightness = nullptr;
    QSlider *hsExposure = nullptr;
    QSlider *hsBrightness = nullptr;
    QCheckBox *cbFade = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *sbWidth = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *sbHeight = nullptr;
    QCheckBox *cbShowBackground = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *sbXShift = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *sbYShift = nullptr;
    QLabel *lblStatus = nullptr;
    QStackedWidget *swPreviewStack = nullptr;
    QCameraViewfinder *cvViewfinder = nullptr;
    QLabel *lblImg = nullptr;
};
