#pragma once

#include "Protocol_Galvo.h"

// Fiber lasers on JCZ boards, driven over USB.
class Protocol_JCZFiber : public Protocol_Galvo
{
    Q_OBJECT

public:
    Protocol_JCZFiber();

    QString DeviceTypeName() override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    // The board kind the started protocol identified; 0 while unknown.
    int BoardType() override;
};
