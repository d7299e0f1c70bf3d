#include "KeyboardModifiers.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

bool holding = false;
Qt::KeyboardModifiers heldKeys = Qt::NoModifier;

} // namespace

Qt::KeyboardModifiers KeyboardModifiers::current()
{
    if (holding)
        return heldKeys;
    // Asking without a GUI application would crash; a console run holds no keys.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

void KeyboardModifiers::hold(Qt::KeyboardModifiers held)
{
    holding = true;
    heldKeys = held;
}

void KeyboardModifiers::release()
{
    holding = false;
    heldKeys = Qt::NoModifier;
}
