#pragma once

#include "Protocol_GCode_Generic.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"

// The G-code protocols with their stream thread's stop open to the test, which ends the thread
// before the pseudo-terminal under it goes.
class TestGrbl : public Protocol_GRBL
{
public:
    using Protocol_GRBL::StopThread;
};

class TestMarlin : public Protocol_Marlin
{
public:
    using Protocol_Marlin::StopThread;
};

class TestGeneric : public Protocol_GCode_Generic
{
public:
    using Protocol_GCode_Generic::StopThread;
};
