#include "Protocol_GCode_Thread_Grbl.h"

Protocol_GCode_Thread_Grbl::Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}
