#pragma once

#include "CameraWizardHost.h"

class MainWindow;

// The alignment wizards' view of the main window: its project, job and height commands.
class CameraWizardHost_Window : public CameraWizardHost
{
public:
    explicit CameraWizardHost_Window(MainWindow *window) : m_window(window) {}

    bool openTargetProject(const QString &path) override;
    void discardTargetProject() override;
    void setStartFrom(int mode, bool ask) override;
    int startFrom() const override;
    void frame() override;
    void start() override;
    void stop() override;
    bool cutSelected() const override;
    void setCutSelected(bool on) override;
    bool optimize() const override;
    void setOptimize(bool on) override;
    double supportHeightBox() const override;
    void setSupportHeightBox(double value) override;
    void syncHeightSpinBoxes() override;
    CutSetting *layerCutSetting(int paletteIndex) override;
    bool outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) override;
    void frameBounds(const Rect2 &bounds) override;
    Core_MachineControl *machineControl() override;

private:
    MainWindow *m_window;
};
