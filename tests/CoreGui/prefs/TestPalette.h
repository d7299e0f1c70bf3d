#pragma once

#include <QString>

class CutSetting;

// The program-wide layer palette as the main window builds it: 30 colour layers and two tool
// layers with their vector settings, the virtual-array setting, 30 image settings and the two
// default settings. Everything is freed again when the palette goes.
class TestPalette
{
public:
    TestPalette();
    ~TestPalette();
    TestPalette(const TestPalette &) = delete;
    TestPalette &operator=(const TestPalette &) = delete;

    static CutSetting *vector(int index);
    static CutSetting *image(int index);
    static QString layerName(int index);
};
