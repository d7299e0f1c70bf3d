/*
 * Gives the wizards bed sizes and a borrowed camera, remembering whether borrowCamera opened it so
 * that releaseCamera closes nothing else.
 */
#include "CameraWizardDialog.h"

#include "CameraCap.h"
#include "laser/profile/DeviceProfile.h"

#include <QFile>
#include <QFileInfo>

CameraWizardDialog::CameraWizardDialog(QWidget *parent, CameraWizardHost *host, CameraCap *camera)
    : QDialog(parent), m_host(host), m_camera(camera)
{
}

CameraCap &CameraWizardDialog::camera() const
{
    // Falls back to the shared camera object when none was passed in.
    return m_camera ? *m_camera : CameraCap::instance();
}

float CameraWizardDialog::bedWidth() const
{
    return deviceProfile ? deviceProfile->Width : 0.0f;
}

float CameraWizardDialog::bedHeight() const
{
    return deviceProfile ? deviceProfile->Height : 0.0f;
}

void CameraWizardDialog::borrowCamera(const QString &id, QStackedWidget *view)
{
    m_cameraOpen = camera().openCamera(id, view);
    camera().startPreview();
}

void CameraWizardDialog::releaseCamera()
{
    // Clearing the flag afterwards makes a second call do nothing.
    if (m_cameraOpen)
        camera().closeCamera();
    m_cameraOpen = false;
}

void CameraWizardDialog::discardSavedPicture(const QString &filename)
{
    if (!filename.isEmpty() && QFileInfo(filename).isFile())
        QFile::remove(filename);
}
