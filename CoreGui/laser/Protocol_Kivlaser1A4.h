#pragma once

#include "Protocol_Kivlaser.h"

// The Kivlaser 1 with an A4 bed.
class Protocol_Kivlaser1A4 : public Protocol_Kivlaser
{
    Q_OBJECT

public:
    Protocol_Kivlaser1A4();

    QString DeviceTypeName() override;
};
