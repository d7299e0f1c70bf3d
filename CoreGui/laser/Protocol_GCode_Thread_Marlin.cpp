#include "Protocol_GCode_Thread_Marlin.h"

Protocol_GCode_Thread_Marlin::Protocol_GCode_Thread_Marlin(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}
