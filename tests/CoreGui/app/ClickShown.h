#pragma once

#include "MainWindow.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Clicks a window's button as the user would: it must be there, shown and enabled.
inline void clickShown(MainWindow &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}
