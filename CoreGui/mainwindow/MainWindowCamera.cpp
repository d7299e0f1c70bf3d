// The camera dock and the camera commands of the main window.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "BitmapShape.h"
#include "CameraAlignmentWizard.h"
#include "CameraControlWidget.h"
#include "CameraTypeChooser.h"
#include "CameraWizardHost_Window.h"
#include "DeviceSession.h"
#include "DialogCommands.h"
#include "DialogLauncher.h"
#include "HeadCameraAlignmentWizard.h"
#include "LaserPanel.h"
#include "ShapeList.h"

#include <QComboBox>

CameraControlWidget *MainWindow::buildCameraDock()
{
    CameraDockContext c;
    c.canvas = ui->ewEdit;
    c.setCaptureEnabled = [this](bool on) { setCaptureCameraImageEnabled(on); };
    c.setStartFrom = [this](int mode, bool ask) { setStartFrom(mode, ask); };
    c.traceImage = [this](BitmapShape *bitmap) { m_dialogCommands->traceImage(bitmap); };
    c.selectionBounds = [this](Rect2 &bounds) {
        if (!m_selection || m_selection->count() == 0)
            return false;
        bounds = m_selection->bounds();
        return true;
    };
    c.machineControl = [this] { return machineControl(); };
    c.chooserActions = {ui->actionCamera_Chooser};
    c.calibrationActions = {ui->actionCalibrate_Camera, ui->actionCalibrate_Camera_Alignment};
    m_cameraDock = new CameraControlWidget(this, std::move(c));
    setCameraIdProvider([this] { return m_cameraDock->currentCameraId(); });
    return m_cameraDock;
}

void MainWindow::setStartFrom(int mode, bool ask)
{
    m_laser->setStartFrom(mode, ask);
}

void MainWindow::setCameraIdProvider(std::function<QString()> provider)
{
    m_cameraIdProvider = std::move(provider);
}

void MainWindow::startCameraAlignment(const QString &cameraId)
{
    const int choice = CameraTypeChooser::chooseMounting(this, m_laser->protocolIsGalvo());
    if (choice != 1 && choice != 2)
        return;
    if (m_cameraDock)
        m_cameraDock->closeCamera();
    DialogLauncher::Inputs in;
    in.parent = this;
    in.protocol = m_laser->device().protocol();
    in.device = m_laser->device().profile();
    if (choice == 1) {
        m_dialogs->run(QStringLiteral("CameraAlignmentWizard"), in, {}, [cameraId](QDialog *dialog) {
            if (auto *wizard = qobject_cast<CameraAlignmentWizard *>(dialog))
                wizard->cameraId = cameraId;
        });
    } else {
        m_dialogs->run(QStringLiteral("HeadCameraAlignmentWizard"), in);
    }
    if (m_cameraDock)
        m_cameraDock->reopenCamera();
}

void MainWindow::registerCameraWizards(DialogLauncher &d)
{
    if (!m_cameraWizardHost)
        m_cameraWizardHost = std::make_unique<CameraWizardHost_Window>(this);
    CameraWizardHost *host = m_cameraWizardHost.get();
    d.add(QStringLiteral("CameraAlignmentWizard"), [host](const DialogLauncher::Inputs &in) {
        auto *wizard = new CameraAlignmentWizard(in.parent, host);
        wizard->deviceProfile = in.device;
        wizard->protocol = in.protocol;
        return wizard;
    });
    d.add(QStringLiteral("HeadCameraAlignmentWizard"), [host](const DialogLauncher::Inputs &in) {
        auto *wizard = new HeadCameraAlignmentWizard(in.parent, host);
        wizard->deviceProfile = in.device;
        return wizard;
    });
}
