/*
 * Sets the id, which derived events must pass, since there is no default constructor.
 */
#include "algorithm/EventBase.h"

EventBase::EventBase(unsigned int eventId)
    : id(eventId)
{
}
