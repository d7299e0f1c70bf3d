#pragma once

// The connection profile of one built-in G-code flavour. A flavour without one talks to its
// machine and has everything else off.
struct GCodeProfileConfig
{
    bool allowComms = true;
    bool dwellIsMilliseconds = false;
    bool useHardwareFlow = false;
    bool enableDTR = false;
    bool isTextBased = false;
    int sScale = 0;
    int baudRate = 0;
    int transferMode = 0;
    int targetBufferSize = 0;
};
