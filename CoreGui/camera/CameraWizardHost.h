#pragma once

#include <QString>
#include <QVector>

class Core_MachineControl;
class CutSetting;
class Rect2;
class Shape;

// What the alignment wizards need of the main window: its document commands, its job commands
// and the job options they set around a run. The window implements it; tests record it.
class CameraWizardHost
{
public:
    virtual ~CameraWizardHost() = default;

    // Closes the current project (the user may cancel) and opens the file as an untitled one.
    virtual bool openTargetProject(const QString &path) = 0;
    // Clears the current project's modified flag, closes it and starts an empty one.
    virtual void discardTargetProject() = 0;
    virtual void setStartFrom(int mode, bool ask) = 0;
    virtual int startFrom() const = 0;
    virtual void frame() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool cutSelected() const = 0;
    virtual void setCutSelected(bool on) = 0;
    virtual bool optimize() const = 0;
    virtual void setOptimize(bool on) = 0;
    // The window's support height box, in display units.
    virtual double supportHeightBox() const = 0;
    virtual void setSupportHeightBox(double value) = 0;
    virtual void syncHeightSpinBoxes() = 0;
    virtual CutSetting *layerCutSetting(int paletteIndex) = 0;
    virtual bool outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) = 0;
    virtual void frameBounds(const Rect2 &bounds) = 0;
    virtual Core_MachineControl *machineControl() = 0;
};
