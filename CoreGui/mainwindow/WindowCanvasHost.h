/*
 * Connects the canvas to its window through callbacks and a few plain pointers, so the canvas
 * needs to know only the CanvasHost interface. The owner fills in the members; each override then
 * tests its callback and calls it directly, returning its result. Queries without a handler fall
 * back to a fixed answer, so the host can be used with only some of the members set.
 */
#pragma once

#include "CanvasHost.h"

#include <functional>

class QLabel;
class QWidget;

// The window's side of the canvas: each call goes to the window part that answers it.
class WindowCanvasHost : public CanvasHost
{
public:
    // The callbacks run synchronously inside the canvas's call, so whatever they capture must live
    // as long as they can be called.
    std::function<void(int)> onSetTool;
    std::function<void(bool)> onDeleteSelection;
    std::function<void()> onUpdateSelectionActions;
    std::function<void()> onFrameSelection;
    std::function<void(char, int)> onJogPressed;
    std::function<void(char, int)> onJogReleased;
    std::function<void(float, float, bool)> onJogStep;
    std::function<bool()> onContinuousJogActive;
    std::function<void(int)> onCommand;
    std::function<void(const QString &, bool)> onHighlitMessage;
    std::function<void()> onClearHighlitMessage;
    std::function<void(float)> onRotateSelection;
    std::function<bool()> onIsGalvo;
    std::function<int()> onStartFromMode;
    // The callback fills the rectangle and says whether it did so through its result; with no
    // callback the rectangle is left untouched.
    std::function<bool(Rect2 *)> onOutputBounds;
    std::function<float()> onFilletRadius;
    std::function<void(bool)> onSetFilletRadiusVisible;
    std::function<void()> onResetLayerUseFlags;
    std::function<bool(Point2)> onMoveLaserTo;
    std::function<void(bool)> onCanvasTextEntry;
    std::function<bool(BarCodeShape *)> onCreateBarCode;
    std::function<CanvasTargets()> onPrintCutTargets;
    // Plain pointers, not owned and not cleared when the widget is deleted: reset them if the
    // widget goes before this host.
    QLabel *positionLabel = nullptr;
    // Handed out as it is by textOptions, so the canvas gets null until it is set.
    QTextOptions *textOptionsBar = nullptr;
    QWidget *window = nullptr;
    // Set from outside; nothing in this class changes it, and isBusy merely reports it.
    bool busy = false;

    void setTool(int id) override;
    void deleteSelection(bool cut) override;
    void updateSelectionActions() override;
    void frameSelection() override;
    void setPositionText(const QString &text) override;
    bool isBusy() const override { return busy; }
    bool isActiveWindow() const override;
    void setBackgroundCaptureSaveEnabled(bool enabled) override;
    // An unset handler reads as no jog running.
    bool continuousJogActive() const override { return onContinuousJogActive && onContinuousJogActive(); }
    void continuousJogPressed(char axis, int direction) override;
    void continuousJogReleased(char axis, int direction) override;
    void jogStep(float dx, float dy, bool fromKeyboard) override;
    void runCommand(int command) override;
    void setHighlitMessage(const QString &text, bool strong) override;
    void clearHighlitMessage() override;
    void rotateSelection(float angle) override;
    bool protocolIsGalvo() const override { return onIsGalvo && onIsGalvo(); }
    // Mode 2 is the answer while no handler is set.
    int startFromMode() const override { return onStartFromMode ? onStartFromMode() : 2; }
    bool outputBoundsOnly(Rect2 *bounds) const override { return onOutputBounds && onOutputBounds(bounds); }
    // Zero stands in for the radius until a handler is set.
    float filletRadius() const override { return onFilletRadius ? onFilletRadius() : 0.0f; }
    void setFilletRadiusVisible(bool visible) override
    {
        if (onSetFilletRadiusVisible)
            onSetFilletRadiusVisible(visible);
    }
    void resetLayerUseFlags() override
    {
        if (onResetLayerUseFlags)
            onResetLayerUseFlags();
    }
    bool moveLaserTo(Point2 target) override;
    void setCanvasTextEntry(bool active) override;
    QTextOptions *textOptions() override { return textOptionsBar; }
    bool createBarCode(BarCodeShape *code) override { return onCreateBarCode && onCreateBarCode(code); }
    // Without a handler the canvas receives default-constructed targets.
    CanvasTargets printCutTargets() const override { return onPrintCutTargets ? onPrintCutTargets() : CanvasTargets(); }
};
