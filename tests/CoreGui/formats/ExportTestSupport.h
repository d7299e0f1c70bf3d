#pragma once

#include <QIODevice>

// Palette indices of the layer colours the exports are checked with.
constexpr int Blue = 1;
constexpr int Red = 2;
constexpr int Green = 3;

// A device that refuses every write, as a full disk does.
class FullDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};
