#pragma once

#include "CameraWizardDialog.h"
#include "Point2.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QVector>

#include <opencv2/core.hpp>

class BitmapInteractionWidget;
class CameraCap;
class CameraWizardHost;
class DeviceProfile;
class Protocol;
class QCameraViewfinder;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// Aligns a camera fixed over the work area: the machine burns a target of four numbered marks
// 180 mm apart (at 100 %), the user marks them on an undistorted picture, and the perspective
// that straightens them and the picture's scale go into the device profile.
class CameraAlignmentWizard : public CameraWizardDialog
{
    Q_OBJECT
public:
    explicit CameraAlignmentWizard(QWidget *parent = nullptr, CameraWizardHost *host = nullptr,
                                   CameraCap *camera = nullptr);
    ~CameraAlignmentWizard() override;

    // The result of four marks (pixel column, row) on a w x h picture of a bed W x H mm, the
    // target at scale s: the homography onto the straightened picture and its pixels per mm.
    struct Result
    {
        cv::Mat homography;
        float pixelsPerMm = 0.0f;
        float mapScale = 0.0f;
    };
    static Result computeAlignment(const QVector<QPointF> &pixels, QSize picture, float bedWidth, float bedHeight,
                                   float scale, bool autoCapture);
    // Four marks in view coordinates turn the same way at every corner.
    static bool marksInOrder(const QVector<QPointF> &marks);
    // The pattern scale that fits the bed: round(min(W, H) / 220 x 100) / 100.
    static float fittingScale(float bedWidth, float bedHeight);

    Protocol *protocol = nullptr;
    bool shownOnce = false;
    bool targetLoaded = false;
    bool autoCapture = false;
    bool capturePending = false;
    bool inPosition = false;
    bool cameraReady = false;
    bool captureInProgress = false;
    int lastRequestId = 2147483647;

    static float AlignmentPatternScale;
    static bool alignmentPatternScaleSet;

public slots:
    void on_lvCameras_itemSelectionChanged();
    void showEvent(QShowEvent *event) override;
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void readyForCapture(bool ready);
    void on_sbScale_valueChanged(int arg1);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_pbBL_clicked();
    void on_pbBM_clicked();
    void on_pbBR_clicked();
    void on_pbML_clicked();
    void on_pbMR_clicked();
    void on_pbFL_clicked();
    void on_pbFM_clicked();
    void on_pbFR_clicked();
    void on_pbCapture_clicked();
    void on_image_doubleClicked(QPointF &pt);
    void on_pbZoomIn_clicked();
    void on_pbZoomOut_clicked();
    void on_pbUndoLast_clicked();
    void AutoKivalaserCapture();
    void imageSaved(int id, QString filename);
    void processCapturedImage(int requestId, QImage img);
    void on_CameraAlignmentWizard_accepted();
    void on_pb_YPos_clicked();
    void on_pb_XNeg_clicked();
    void on_pb_YNeg_clicked();
    void on_pb_XPos_clicked();
    void on_pbScale100_clicked();
    void on_pbScaleFill_clicked();

public:
    void SetupPage();
    void fillCameraList();
    void updateMarkerPrompt();
    bool placeAlignmentTarget();
    void prepareTarget();
    void moveToBedPoint(float fx, float fy);
    void closeCamera();

    QStackedWidget *stackedWidget = nullptr;
    QListWidget *lvCameras = nullptr;
    QPushButton *pbScaleFill = nullptr;
    QPushButton *pbScale100 = nullptr;
    QSpinBox *sbScale = nullptr;
    QDoubleSpinBox *sbFillSpeed = nullptr;
    QDoubleSpinBox *sbFillPower = nullptr;
    QDoubleSpinBox *sbLineSpeed = nullptr;
    QDoubleSpinBox *sbLinePower = nullptr;
    QCheckBox *cbAirAssist = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QLabel *lblSupportHeight = nullptr;
    QDoubleSpinBox *sbMatThickness = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbCapture = nullptr;
    QLabel *lblUndistortInstruction = nullptr;
    QLabel *lblCapView = nullptr;
    QPushButton *pbUndoLast = nullptr;
    BitmapInteractionWidget *bmPreview = nullptr;
    QWidget *wPreviewColumn = nullptr;
    QStackedWidget *swPreview = nullptr;
    QCameraViewfinder *cvCamera2 = nullptr;
    QLabel *lblImage = nullptr;
    QLabel *lblPleaseClick = nullptr;
    QLabel *lblNextMarker = nullptr;
    QPushButton *pbZoomIn = nullptr;
    QPushButton *pbZoomOut = nullptr;
    QPushButton *pbCancel = nullptr;
    QPushButton *pbBack = nullptr;
    QPushButton *pbNext = nullptr;

private:
    void buildUi();
    void setNextEnabled(bool on, const char *why = nullptr);
    void requestPhoto();

    Result m_result;
};
