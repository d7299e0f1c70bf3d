#include "CameraWizardHost_Window.h"

#include "LaserPanel.h"
#include "LayerLists.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "Rect2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

bool CameraWizardHost_Window::openTargetProject(const QString &path)
{
    ProjectCommands *projects = m_window->projectCommands();
    if (!projects || !projects->closeProject())
        return false;
    if (!projects->forceOpenProject(path)) {
        if (!CurrentDocument)
            projects->createNewProject();
        return false;
    }
    // The target is no file of the user's: a save asks for a name.
    if (CurrentDocument) {
        CurrentDocument->filePath.clear();
        CurrentDocument->modified = false;
    }
    return true;
}

void CameraWizardHost_Window::discardTargetProject()
{
    if (CurrentDocument)
        CurrentDocument->modified = false;
    if (ProjectCommands *projects = m_window->projectCommands()) {
        projects->closeProject();
        projects->createNewProject();
    }
}

void CameraWizardHost_Window::setStartFrom(int mode, bool ask)
{
    m_window->setStartFrom(mode, ask);
}

int CameraWizardHost_Window::startFrom() const
{
    auto *box = m_window->findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    bool ok = false;
    const int mode = box ? box->currentData().toInt(&ok) : 2;
    return ok ? mode : 2;
}

void CameraWizardHost_Window::frame()
{
    m_window->on_pbFrame_clicked();
}

void CameraWizardHost_Window::start()
{
    m_window->on_pbStart_clicked();
}

void CameraWizardHost_Window::stop()
{
    m_window->on_pbStop_clicked();
}

bool CameraWizardHost_Window::cutSelected() const
{
    auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
    return box && box->isChecked();
}

void CameraWizardHost_Window::setCutSelected(bool on)
{
    if (auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("cbCutSelected")))
        box->setChecked(on);
}

bool CameraWizardHost_Window::optimize() const
{
    auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("cbOptimize"));
    return box && box->isChecked();
}

void CameraWizardHost_Window::setOptimize(bool on)
{
    if (auto *box = m_window->findChild<QCheckBox *>(QStringLiteral("cbOptimize")))
        box->setChecked(on);
}

double CameraWizardHost_Window::supportHeightBox() const
{
    auto *box = m_window->findChild<QDoubleSpinBox *>(QStringLiteral("sbSupportHeight"));
    return box ? box->value() : 0.0;
}

void CameraWizardHost_Window::setSupportHeightBox(double value)
{
    if (auto *box = m_window->findChild<QDoubleSpinBox *>(QStringLiteral("sbSupportHeight")))
        box->setValue(value);
}

void CameraWizardHost_Window::syncHeightSpinBoxes()
{
    m_window->syncHeightSpinBoxes();
}

CutSetting *CameraWizardHost_Window::layerCutSetting(int paletteIndex)
{
    return ::layerCutSetting(paletteIndex, false);
}

bool CameraWizardHost_Window::outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode)
{
    LaserPanel *panel = m_window->laserPanel();
    return panel && panel->outputShapes(shapes, bounds, mode);
}

void CameraWizardHost_Window::frameBounds(const Rect2 &bounds)
{
    if (LaserPanel *panel = m_window->laserPanel())
        panel->frameBounds(bounds, bounds, 0.0f, 0.0f, false);
}

Core_MachineControl *CameraWizardHost_Window::machineControl()
{
    return m_window->machineControl();
}
