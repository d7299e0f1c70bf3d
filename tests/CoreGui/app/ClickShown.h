#pragma once

#include "MainWindow.h"
#include "QNumEntry.h"
#include "QXYControl.h"

#include <QAction>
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

// With the window active and everything selected, types over the tool bar's width (showing
// `shown`) without Enter, as a user does before a command that must take the value being typed.
inline void typeOverTheWidth(MainWindow &window, const QString &shown, const QString &typed, QNumEntry *&width)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_GE(controls.size(), 2);
    width = controls.at(1)->xEntry();
    ASSERT_TRUE(width->isEnabled());
    ASSERT_EQ(width->text(), shown);
    width->setFocus();
    ASSERT_TRUE(width->hasFocus());
    width->selectAll();
    QTest::keyClicks(width, typed);
}
