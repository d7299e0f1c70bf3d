#pragma once

#include "Protocol_Kivlaser.h"

// The Kivlaser 1 with an A3 bed.
class Protocol_Kivlaser1A3 : public Protocol_Kivlaser
{
    Q_OBJECT

public:
    Protocol_Kivlaser1A3();

    QString DeviceTypeName() override;
};
