#pragma once

#include "Point2.h"
#include "Protocol.h"

#include <QString>

// Common base of the galvo (scan head) fiber lasers: framing by the red light, cylinder
// projection, steps-per-rotation rotary units and jobs centred on the lens field.
class Protocol_Galvo : public Protocol
{
    Q_OBJECT

public:
    Protocol_Galvo();

    bool SupportsUserOrigin() override;
    bool SupportsGoToOrigin() override;
    bool IsGalvo() override;
    bool FinePulseWidth() override;
    bool PowerAdjustable() override;
    bool SupportsOutlineFrame() override;
    bool SupportsFrequency() override;
    bool SupportsRotaryAxis(int axis) override;
    int RotaryAxisUnits(int axisChoice) override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool GetGalvoRotarySettings(RotarySettings &settings) override;
    bool SetGalvoRotarySettings(const RotarySettings &settings) override;
    bool GetExternalAxisSettings(ExternalAxisSettings &settings, int index) override;
    bool SetExternalAxisSettings(const ExternalAxisSettings &settings, int index) override;
    bool SupportsCylinderCorrection() override;
    bool IsConnected() override;
    bool NoOutlineFrame() override;
    bool CanSaveJobFile() override;
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    bool Home(float speed) override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    // Builds the job around the field centre (half the field size on both axes).
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    using Protocol::BuildJob;
    // The job with every point taken relative to centre, mm.
    bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool scramble,
                  const Point2 &centre) override;
    void SetConnection(Connection *newConnection) override;
    // Takes the profile and makes its work area the square lens field (see squareField).
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    bool Start() override;

    // Forgets the lens correction held by the protocol (not the profile's): no correction file,
    // a 100 mm field, no offset or rotation, galvo 1 on X and every factor 1. Answers 0.
    int ResetGalvoCorrection() override;
    void SetResetFieldLens(float lensMm) override;

    // The centre the jobs, frames and previews are placed around, mm.
    Point2 fieldCentre() const;

    float fieldSize = 100.0f; // mm; the profile's Width
    // The lens, mm, that the field spans while the correction is reset; 0 while the field is the
    // profile's. The device's own lengths and speeds are mm on that lens.
    float resetLensMm = 0.0f;
    // Field units per mm on the lens: 1 unless the correction is reset to a field of `field` units.
    double fieldPerLensMm(float field) const;
    // The reset field's lens was stated anew.
    virtual void resetFieldLensChanged() {}
    QString CorrectionFile;
    bool Galvo_1_is_X = true;
    float FieldOffsetX = 0.0f;
    float FieldOffsetY = 0.0f;
    float FieldAngle = 0.0f;
    float Galvo_1_Sign = 1.0f;
    float Galvo_2_Sign = 1.0f;
    float Galvo_1_Scale = 1.0f;
    float Galvo_2_Scale = 1.0f;
    float Galvo_1_Bulge = 1.0f;
    float Galvo_2_Bulge = 1.0f;
    float Galvo_1_Skew = 1.0f;
    float Galvo_2_Skew = 1.0f;
    float Galvo_1_Trapezoid = 1.0f;
    float Galvo_2_Trapezoid = 1.0f;
    int Laser_Type = 1; // 0 CO2, 1 fiber, 2 UV, 3 SPI

protected:
    // The side of the square lens field a profile names, mm: its width.
    virtual float lensSide(const DeviceProfile &p) const;
    // The lens is square: a stored work area of another height is made the lens's square in the
    // profile, so that jobs, frames and rotary slices, which all centre on the lens, can reach
    // all of it and nothing outside it.
    void squareField();
    // Reads the field geometry and correction keys over the current values, then the field size
    // from the profile's Width. Nothing without a profile.
    void loadFieldSettings();
};
