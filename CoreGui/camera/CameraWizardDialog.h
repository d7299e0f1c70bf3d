#pragma once

#include "LensCalibrator.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CameraCap;
class CameraWizardHost;
class DeviceProfile;
class QStackedWidget;

// What both alignment wizards hold: the device they align, the camera they borrow from the dock
// and its undistortion, and the window they run the target job through.
class CameraWizardDialog : public QDialog
{
    Q_OBJECT
public:
    CameraWizardDialog(QWidget *parent, CameraWizardHost *host, CameraCap *camera);

    CameraCap &camera() const;

    DeviceProfile *deviceProfile = nullptr;
    QString cameraId;
    LensCalibrator calibrator;
    QImage capturedImage;

protected:
    float bedWidth() const;
    float bedHeight() const;
    // Opens the camera of the id with its preview in view; releaseCamera closes only what it opened.
    void borrowCamera(const QString &id, QStackedWidget *view);
    void releaseCamera();
    // A picture the camera saved to a file is not kept.
    static void discardSavedPicture(const QString &filename);
    // The fixed-up object name every widget of the wizard's form gets.
    template <class W> static W *named(W *widget, const char *name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    CameraWizardHost *m_host = nullptr;

private:
    CameraCap *m_camera = nullptr;
    bool m_cameraOpen = false;
};
