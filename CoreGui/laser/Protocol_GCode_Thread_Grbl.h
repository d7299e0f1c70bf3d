#pragma once

#include "Protocol_GCode_Thread.h"

// The streaming thread of GRBL controllers.
class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner);
};
