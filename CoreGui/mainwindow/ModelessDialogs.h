#pragma once

#include <QPointer>
#include <QVector>

#include <functional>

class QWidget;

// The one modeless tool dialog of the window. While it is open the window's other direct
// children are disabled; when it closes exactly those are enabled again, so a child that was
// disabled for its own reason stays disabled.
class ModelessDialogs
{
public:
    using Callback = std::function<void(int result)>;

    explicit ModelessDialogs(QWidget *window) : m_window(window) {}

    // Shows the dialog; keepEnabled stays usable (the canvas of a tool that edits it live).
    void open(QWidget *dialog, Callback onClosed, QWidget *keepEnabled);
    // The dialog's finished(result): re-enables, calls back, deletes the dialog later.
    void closed(int result);
    QWidget *dialog() const { return m_dialog; }

private:
    QWidget *m_window;
    QPointer<QWidget> m_dialog;
    Callback m_callback;
    QVector<QPointer<QWidget>> m_disabled;
};
