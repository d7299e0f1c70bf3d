#pragma once

#include "Protocol_GRBL.h"

// Common base of the Kivlaser 1 machines: GRBL with one rotary choice.
class Protocol_Kivlaser : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_Kivlaser();

    bool SupportsRotaryAxis(int axis) override;
    bool SupportsAutoFocus() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    bool NegatesQueriedZ() override;
    bool OffersMakerHelpLinks() override;
    bool HidesOriginWhenSimple() override;
};
