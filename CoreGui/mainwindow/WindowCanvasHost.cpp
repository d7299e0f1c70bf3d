/*
 * Passes the canvas's calls on to callbacks, or straight to the window and its position label. A
 * call whose target is not set does nothing, or returns false where an answer is due.
 */
#include "WindowCanvasHost.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

void WindowCanvasHost::setTool(int id)
{
    // Calling an empty std::function throws, hence this test here and in the other forwarding
    // methods.
    if (onSetTool)
        onSetTool(id);
}

void WindowCanvasHost::deleteSelection(bool cut)
{
    if (onDeleteSelection)
        onDeleteSelection(cut);
}

void WindowCanvasHost::updateSelectionActions()
{
    if (onUpdateSelectionActions)
        onUpdateSelectionActions();
}

void WindowCanvasHost::frameSelection()
{
    if (onFrameSelection)
        onFrameSelection();
}

void WindowCanvasHost::setPositionText(const QString &text)
{
    if (positionLabel)
        positionLabel->setText(text);
}

bool WindowCanvasHost::isActiveWindow() const
{
    // Without a window the answer is false.
    return window && window->isActiveWindow();
}

void WindowCanvasHost::setBackgroundCaptureSaveEnabled(bool enabled)
{
    if (!window)
        return;
    // The action is found by its object name on each call, so renaming it elsewhere turns this
    // into a silent no-op.
    if (auto *action = window->findChild<QAction *>(QStringLiteral("actionSave_Background_Capture")))
        action->setEnabled(enabled);
}

void WindowCanvasHost::continuousJogPressed(char axis, int direction)
{
    if (onJogPressed)
        onJogPressed(axis, direction);
}

void WindowCanvasHost::continuousJogReleased(char axis, int direction)
{
    if (onJogReleased)
        onJogReleased(axis, direction);
}

void WindowCanvasHost::jogStep(float dx, float dy, bool fromKeyboard)
{
    if (onJogStep)
        onJogStep(dx, dy, fromKeyboard);
}

void WindowCanvasHost::runCommand(int command)
{
    if (onCommand)
        onCommand(command);
}

void WindowCanvasHost::setHighlitMessage(const QString &text, bool strong)
{
    if (onHighlitMessage)
        onHighlitMessage(text, strong);
}

void WindowCanvasHost::clearHighlitMessage()
{
    if (onClearHighlitMessage)
        onClearHighlitMessage();
}

void WindowCanvasHost::rotateSelection(float angle)
{
    if (onRotateSelection)
        onRotateSelection(angle);
}

bool WindowCanvasHost::moveLaserTo(Point2 target)
{
    // False means either that no handler is set or that the handler returned false; the caller
    // cannot tell them apart.
    return onMoveLaserTo && onMoveLaserTo(target);
}

void WindowCanvasHost::setCanvasTextEntry(bool active)
{
    if (onCanvasTextEntry)
        onCanvasTextEntry(active);
}
