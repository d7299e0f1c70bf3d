#pragma once

#include "Point2.h"
#include "Rect2.h"

class BarCodeShape;
class QString;
class QTextOptions;

// The print-and-cut registration targets the canvas marks: each target's world point, its size
// (the larger side of its bounds, mm) and whether it is set, and which output alignment is on.
struct CanvasTargets
{
    Point2 point[2];
    float size[2] = {0.0f, 0.0f};
    bool set[2] = {false, false};
    bool scaledAlignment = false;
    bool unscaledAlignment = false;
};

// What the canvas asks of the window that holds it: tool switching, deletion, the selection
// actions, the position label, the busy state and the Move panel's jogs. The main window
// implements it; tests use a recording fake.
class CanvasHost
{
public:
    // Window commands that canvas tools run: the Arrange menu's and the editors of one shape.
    enum Command : int {
        Command_AlignBottom,
        Command_AlignVerticalCentres,
        Command_AlignHorizontalCentres,
        Command_FlipHorizontal,
        Command_AlignLeft,
        Command_MoveToPageCentre,
        Command_AlignRight,
        Command_AlignTop,
        Command_FlipVertical,
        Command_EditText,
        Command_ShowEditTextDialog,
        Command_EditBarCode,
    };

    virtual ~CanvasHost() = default;

    // Switches the tool and keeps the window's tool buttons in step; calls EditWindow::setTool.
    virtual void setTool(int id) = 0;
    virtual void deleteSelection(bool cut) = 0;
    virtual void updateSelectionActions() = 0;
    // "actionFrame_Selection": zoom to the selection, all shapes or the work area.
    virtual void frameSelection() = 0;
    virtual void setPositionText(const QString &text) = 0;
    // Output generation or another long operation is running.
    virtual bool isBusy() const = 0;
    virtual bool isActiveWindow() const = 0;
    virtual void setBackgroundCaptureSaveEnabled(bool enabled) = 0;

    // The Move panel: axis 'X' or 'Y', direction -1 or +1.
    virtual bool continuousJogActive() const = 0;
    virtual void continuousJogPressed(char axis, int direction) = 0;
    virtual void continuousJogReleased(char axis, int direction) = 0;
    // One step of the Move panel's distance per axis direction (-1, 0, 1).
    virtual void jogStep(float dx, float dy, bool fromKeyboard) = 0;

    // The active protocol drives a galvo head: no origin square, laser or job origin marker.
    virtual bool protocolIsGalvo() const { return false; }
    // "Start from" mode of the output; 2 starts from the machine origin.
    virtual int startFromMode() const { return 0; }
    // The bounds of what would be output, in world millimetres; false when there is nothing.
    virtual bool outputBoundsOnly(Rect2 *bounds) const { (void)bounds; return false; }

    virtual void runCommand(int command) { (void)command; }
    // The window's highlighted hint line; strong shows it emphasised.
    virtual void setHighlitMessage(const QString &text, bool strong) { (void)text; (void)strong; }
    virtual void clearHighlitMessage() {}
    // Turns the selection about its centre, radians counter-clockwise.
    virtual void rotateSelection(float angle) { (void)angle; }
    // Moves the laser head to a world point (the position-laser tool); false when the move did
    // not go out now (no machine, or a busy one: the window keeps the target waiting behind the
    // tool's own move before, or drops it and says so).
    virtual bool moveLaserTo(Point2 target) { (void)target; return false; }
    // The text tool types on the canvas: the window's shortcuts stay off meanwhile.
    virtual void setCanvasTextEntry(bool active) { (void)active; }
    // The window's text options bar; null lets the text tool use its own.
    virtual QTextOptions *textOptions() { return nullptr; }
    // The bar code tool put a new bar code in the document without an undo step: the window
    // asks for its settings, then adds it as one step or takes it out and deletes it. False:
    // the host did not take it, and the tool takes it out again.
    virtual bool createBarCode(BarCodeShape *code) { (void)code; return false; }
    // The round-corner tool's Radius entry in millimetres; 0 without the entry.
    virtual float filletRadius() const { return 0.0f; }
    virtual void setFilletRadiusVisible(bool visible) { (void)visible; }
    // Recounts which layers the document's shapes use.
    virtual void resetLayerUseFlags() {}
    virtual CanvasTargets printCutTargets() const { return {}; }
};
