/*
 * Scales the default direction to unit length when a request is constructed.
 */
#include "CutOrderRequest.h"

CutOrderRequest::CutOrderRequest()
{
    direction.normalize();
}
