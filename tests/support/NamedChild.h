#pragma once

#include <QObject>

#include <gtest/gtest.h>

// A widget of a window or dialog found by its object name; a missing one fails the test
// by name instead of crashing it on a null pointer.
template<typename T>
T *namedChild(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
