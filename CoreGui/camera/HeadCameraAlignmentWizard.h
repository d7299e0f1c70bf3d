#pragma once

#include "CameraWizardDialog.h"
#include "Rect2.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QVector>

#include <opencv2/core.hpp>

class BitmapInteractionWidget;
class CameraCap;
class CameraWizardHost;
class CutSetting;
class DeviceProfile;
class QCameraViewfinder;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class Shape;

// Aligns a camera that rides on the laser head: the machine engraves a 50 mm grid with rings
// and labels at the bed's centre, and eight steps of double-clicks on the live picture measure
// the picture's scale, the camera's offset from the laser, its rotation and a perspective.
class HeadCameraAlignmentWizard : public CameraWizardDialog
{
    Q_OBJECT
public:
    explicit HeadCameraAlignmentWizard(QWidget *parent = nullptr, CameraWizardHost *host = nullptr,
                                       CameraCap *camera = nullptr);
    ~HeadCameraAlignmentWizard() override;

    // The camera's rotation in degrees from the pattern centre and the two far points (view coordinates).
    static float rotationFrom(QPointF c, QPointF f1, QPointF f2);
    // The largest grid rectangle (whole 3.125 mm cells, up to 7 x 7 each side) whose corners, turned
    // by rotation and centred, lie in the picture; false, with hw and hh kept, when none fits.
    static bool fitRectangle(float pixelsPerMm, float rotationDeg, QSize picture, float &hw, float &hh);

    QVector<Shape *> patternShapes;
    QVector<CutSetting *> patternSettings;
    Rect2 targetRect;
    bool enableZ = false;
    bool relativeZOnly = false;
    int alignStep = 0;
    QPointF c, p1, p2, f1, f2;
    float cameraScaleX = 0.0f;
    float cameraScaleY = 0.0f;
    float cameraOffsetX = 0.0f;
    float cameraOffsetY = 0.0f;
    float cameraRotation = 0.0f;
    float halfWidthMm = 0.0f;
    float halfHeightMm = 0.0f;
    float cameraResolutionX = 0.0f;
    float cameraResolutionY = 0.0f;
    cv::Mat perspective;
    bool perspectiveActive = false;
    bool cameraReady = false;
    bool captureInProgress = false;
    bool firstCapture = true;
    int lastRequestId = 2147483647;

public slots:
    void doCapture_timer();
    void on_pbNext_clicked();
    void on_pbFrameAlign_clicked();
    void on_pbPreview_clicked();
    void on_pbStartAlign_clicked();
    void on_pbBack_clicked();
    void on_cbCameras_currentIndexChanged(int index);
    void on_image_doubleClicked(QPointF &pt);
    void readyForCapture(bool ready);
    void imageSaved(int id, QString filename);
    void processCapturedImage(int requestId, QImage img);
    void on_pbYRear_clicked();
    void on_pbYFront_clicked();
    void on_pbRight_clicked();
    void on_pbLeft_clicked();

public:
    void setupPage(int page);
    void setupTargetPage();
    void buildTargetPattern();
    void clearTargetPattern();
    void outputTargetPattern(int mode);
    void fillCameraList();
    bool enterAlignStep();
    void closeCamera();

    QStackedWidget *swPages = nullptr;
    QPushButton *pbStartAlign = nullptr;
    QPushButton *pbFrameAlign = nullptr;
    QPushButton *pbPreview = nullptr;
    QDoubleSpinBox *sbPower = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QDoubleSpinBox *sbPower_2 = nullptr;
    QDoubleSpinBox *sbSpeed_2 = nullptr;
    QGroupBox *grpHeightControl = nullptr;
    QLabel *lblSupport = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QLabel *lblMaterial = nullptr;
    QDoubleSpinBox *sbMaterialHeight = nullptr;
    BitmapInteractionWidget *bmPreview = nullptr;
    QComboBox *cbCameras = nullptr;
    QPushButton *pbYRear = nullptr;
    QPushButton *pbRight = nullptr;
    QPushButton *pbYFront = nullptr;
    QPushButton *pbLeft = nullptr;
    QDoubleSpinBox *sbDistance = nullptr;
    QLabel *lblInstructions = nullptr;
    QStackedWidget *swPreviewStack = nullptr;
    QCameraViewfinder *cvCameraView = nullptr;
    QLabel *lblImage = nullptr;
    QPushButton *pbBack = nullptr;
    QPushButton *pbNext = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildUi();
    void estimate();
    bool measurePerspective();
    void jog(float dx, float dy);
    QPointF firstMarker() const;

    int m_timer = 0;
};
