#pragma once

#include <QList>
#include <QPointer>
#include <QVector>

#include <functional>

class QWidget;

// The one modeless tool dialog of the window. While it is open the window's other direct
// children are disabled; when it closes exactly those are enabled again, so a child that was
// disabled for its own reason stays disabled. A tool dialog also stops the auto-save and puts
// the canvas on its own tool until it closes.
class ModelessDialogs
{
public:
    using Callback = std::function<void(int result)>;

    // What a tool dialog changes in the window while it is open; each may be empty.
    struct Hooks
    {
        std::function<void()> stopAutoSave;
        std::function<void()> restartAutoSave;
        std::function<int()> currentTool;
        std::function<void(int)> setTool;
        // While set the canvas, on the pan tool, takes only the zoom keys: a Delete there
        // would pull shapes out from under the dialog's live preview.
        std::function<void(bool)> lockCanvas;
    };

    explicit ModelessDialogs(QWidget *window) : m_window(window) {}
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Shows the dialog; the widgets kept enabled stay usable (the canvas of a tool that edits
    // it live). While another dialog is recorded that one is raised and the new one deleted:
    // its result would otherwise run the first one's callback. False then.
    bool open(QWidget *dialog, Callback onClosed, const QList<QWidget *> &keepEnabled);
    bool open(QWidget *dialog, Callback onClosed, QWidget *keepEnabled)
    {
        return open(dialog, std::move(onClosed), QList<QWidget *>{keepEnabled});
    }
    // The dialog's finished(result): re-enables, calls back while the dialog is still
    // recorded, then forgets it and deletes it later.
    void closed(int result);
    QWidget *dialog() const { return m_dialog; }
    // Raises the recorded dialog; false when there is none.
    bool raiseOpen() const;

    // Before a tool dialog opens: the auto-save stops and the canvas takes the tool; the tool
    // used before is remembered for endTool. A dialog that previews on the canvas locks it.
    void beginTool(int toolId, bool lockCanvas = false);
    // After it closed: the auto-save may run again, the remembered tool returns and the
    // canvas is unlocked.
    void endTool();
    int toolBefore() const { return m_toolBefore; }

private:
    QWidget *m_window;
    QPointer<QWidget> m_dialog;
    Callback m_callback;
    QVector<QPointer<QWidget>> m_disabled;
    Hooks m_hooks;
    int m_toolBefore = 1;
};
