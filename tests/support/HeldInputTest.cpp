// The test program lets go of the keys and buttons a test leaves held, so a test never reads
// Ctrl or Alt that an earlier one pressed. Each case starts by checking that nothing is held
// and ends holding something, as a test that stops mid-drag does: in either order, the case
// that runs second proves the release.
#include "KeyboardModifiers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void expectNothingHeldThenLeave(int key, Qt::KeyboardModifiers keys, Qt::MouseButton button)
{
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    EXPECT_EQ(KeyboardModifiers::current(), Qt::NoModifier);

    QWidget widget;
    widget.resize(40, 40);
    // A key sent as the canvas tests send theirs, then a press as QTest makes it.
    QKeyEvent press(QEvent::KeyPress, key, keys);
    QCoreApplication::sendEvent(&widget, &press);
    EXPECT_EQ(KeyboardModifiers::current(), keys);
    QTest::mousePress(&widget, button, keys, QPoint(5, 5));
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::MouseButtons(button));
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), keys);
}

} // namespace

TEST(HeldInputBetweenTests, ACommaWithAltAndALeftPress)
{
    expectNothingHeldThenLeave(Qt::Key_Comma, Qt::AltModifier, Qt::LeftButton);
}

TEST(HeldInputBetweenTests, AnEWithCtrlShiftAndARightPress)
{
    expectNothingHeldThenLeave(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, Qt::RightButton);
}
