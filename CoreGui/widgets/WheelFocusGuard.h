#pragma once

#include <QObject>

class QWidget;

// A number, a choice or a slider changes by the wheel only while it has the keyboard focus:
// over one without the focus the wheel scrolls the list or panel that holds it, and a wheel
// turn never hands it the focus.
class WheelFocusGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every such box of the program, those made later included, for as long as owner
    // lives: the main window installs it on the application, so a box added to a window, a dock
    // or a dialog needs no call of its own.
    static void guardProgram(QObject *owner);
    // Guards every box below root (root included), wherever root is shown, with or without the
    // program's guard; a box guarded before is left as it is, so it is safe to call again.
    static void guardFields(QWidget *root);
    // True when the box is held to its focus, by its own guard or by the program's.
    static bool isGuarded(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelFocusGuard(QObject *parent);
};
