#include "Protocol_Kivlaser.h"

Protocol_Kivlaser::Protocol_Kivlaser() = default;

bool Protocol_Kivlaser::SupportsRotaryAxis(int axis)
{
    return axis == 1;
}

bool Protocol_Kivlaser::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser::SupportsClustering()
{
    return false;
}

bool Protocol_Kivlaser::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol_Kivlaser::NegatesQueriedZ()
{
    return true;
}

bool Protocol_Kivlaser::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser::HidesOriginWhenSimple()
{
    return true;
}
