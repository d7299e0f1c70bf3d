#pragma once

#include "Protocol_GRBL.h"

// Common base of the Kivlaser 1 machines: GRBL with one rotary choice.
class Protocol_Kivlaser : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_Kivlaser();

    // A serial port the user named is kept as it is; without one the board is found by its
    // USB ids. The profile's baud rate and DTR line are not applied.
    void SetConnection(Connection *newConnection) override;

    bool SupportsRotaryAxis(int axis) override;
    bool SupportsAutoFocus() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    bool NegatesQueriedZ() override;
    bool OffersMakerHelpLinks() override;
    bool HidesOriginWhenSimple() override;
};
