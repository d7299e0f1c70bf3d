#pragma once

#include <QObject>

class QWidget;

// A value that reaches a machine changes by the wheel only while its field (a number or a
// choice) has the keyboard focus: over an unfocused field the wheel scrolls the list or panel
// that holds it.
class WheelFocusGuard : public QObject
{
    Q_OBJECT
public:
    // Guards every spin box and combo box below root (root included); a field guarded before
    // is left as it is, so it is safe to call again after new fields were made.
    static void guardFields(QWidget *root);
    static bool isGuarded(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelFocusGuard(QWidget *field);
};
