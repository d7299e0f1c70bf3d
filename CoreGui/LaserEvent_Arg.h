#pragma once

#include "LaserEvent.h"

// A LaserEvent with one pointer it does not own (a CutSetting, the capture library's data).
class LaserEvent_Arg : public LaserEvent
{
public:
    LaserEvent_Arg(int type, void *arg) : LaserEvent(type), arg(arg) {}
    ~LaserEvent_Arg() override;

    void *arg;
};
