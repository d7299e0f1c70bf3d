#pragma once

#include <cstdint>

// The laser source kind; it selects the sub-record of LaserParam that the builders consult.
enum LaserType : std::int32_t
{
    QRX_CO2 = 0,
    QRX_YAG = 1,
    QRX_FIBER = 2,
    QRX_MOPA = 3,
    QRX_UV = 4,
    QRX_SPI = 5,
    QRX_QCW = 6,
};

// Element i is the output for 10 × i percent of the requested power (or a current setting of i).
constexpr int kLaserMapSize = 11;
#define ZT_LASER_IDENTITY_MAP {0.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 100.0f}
