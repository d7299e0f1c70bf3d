#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_GCode_Thread_Smoothie::Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *owner)
    : Protocol_GCode_Thread(owner)
{
}
