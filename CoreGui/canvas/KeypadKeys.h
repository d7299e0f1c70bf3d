#pragma once

class QKeyEvent;

// The numeric keypad digit 1 to 9 of a key event, 0 for any other key. Keypad keys carry
// Qt::KeypadModifier; with NumLock off they arrive as End, Down, PageDown, Left, Clear,
// Right, Home, Up and PageUp.
int KeypadDigit(const QKeyEvent *event);
