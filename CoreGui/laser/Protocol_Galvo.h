#pragma once

#include "Protocol.h"

// Common base of the galvo (scan head) fiber lasers: framing by the red light, cylinder
// projection and steps-per-rotation rotary units.
class Protocol_Galvo : public Protocol
{
    Q_OBJECT

public:
    Protocol_Galvo();

    bool SupportsUserOrigin() override;
    bool SupportsGoToOrigin() override;
    bool IsGalvo() override;
    bool SupportsOutlineFrame() override;
    bool SupportsFrequency() override;
    int RotaryAxisUnits(int axisChoice) override;
    bool SupportsCylinderCorrection() override;
    bool IsConnected() override;
    bool NoOutlineFrame() override;
    bool CanSaveJobFile() override;
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    bool Home(float speed) override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    void SetConnection(Connection *newConnection) override;
    bool Start() override;
};
