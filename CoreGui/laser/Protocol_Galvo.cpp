/*
 * Answers the window's questions about what a galvo laser can do, keeps rotary and external-axis
 * settings as named keys in the device profile, and holds the geometry of the square lens field.
 * Taking a profile squares its work area; loadFieldSettings then copies the geometry into the
 * members, and ResetGalvoCorrection replaces them with neutral values until the next load.
 * GenerateCuts hands the field centre to the virtual BuildJob, where a derived class does the
 * work. Start, Home and BuildJob fail at this level.
 */
#include "Protocol_Galvo.h"

#include "DeviceProfile.h"
#include "ExternalAxisSettings.h"
#include "RotarySettings.h"

#include <QByteArray>

#include <cmath>

namespace {

// Index 1 with "HomeSpeed" gives "external1_HomeSpeed". The result is a temporary, so constData()
// on it holds just for the call it is written in; storing that pointer would leave it dangling.
QByteArray axisKey(int index, const char *word)
{
    return QByteArray("external") + QByteArray::number(index) + '_' + word;
}

} // namespace

Protocol_Galvo::Protocol_Galvo() = default;

bool Protocol_Galvo::SupportsUserOrigin()
{
    return true;
}

bool Protocol_Galvo::SupportsGoToOrigin()
{
    return true;
}

bool Protocol_Galvo::IsGalvo()
{
    return true;
}

// Laser_Type 2 is set by pulse width instead of power, so this answer and PowerAdjustable are
// exact opposites and have to change together.
bool Protocol_Galvo::FinePulseWidth()
{
    return Laser_Type == 2;
}

bool Protocol_Galvo::PowerAdjustable()
{
    return Laser_Type != 2;
}

bool Protocol_Galvo::SupportsOutlineFrame()
{
    return true;
}

bool Protocol_Galvo::SupportsFrequency()
{
    return true;
}

// Kinds 0 and 1 pass. The cast turns -1 into 4294967295, so the single comparison covers both ends
// of the range.
bool Protocol_Galvo::SupportsRotaryAxis(int axis)
{
    // Of the rotary kinds offered only the roller (1) drives a galvo rotary; negative kinds are
    // out of range.
    return unsigned(axis) < 2u;
}

int Protocol_Galvo::RotaryAxisUnits(int)
{
    return 2;
}

bool Protocol_Galvo::GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter)
{
    return readProfileRotary(enabled, axis, steps, diameter);
}

bool Protocol_Galvo::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    return writeProfileRotary(enabled, axis, steps, diameter);
}

bool Protocol_Galvo::GetRotaryEnabled(bool &enabled)
{
    return readProfileRotaryEnabled(enabled);
}

bool Protocol_Galvo::SetRotaryEnabled(bool enabled)
{
    return writeProfileRotaryEnabled(enabled);
}

// Fills s from the profile's rotary keys. Without a profile it returns false and leaves s as the
// caller had it.
bool Protocol_Galvo::GetGalvoRotarySettings(RotarySettings &s)
{
    if (profile == nullptr)
        return false;
    // Back to the defaults first, so no value from the caller's earlier use of s can pass for one
    // read from this profile.
    s = RotarySettings();
    profile->GetInt("rotaryAxis", s.axis);
    profile->GetFloat("rotarySteps", s.stepsPerRotation);
    profile->GetFloat("rotaryDiameter", s.diameterMm);
    profile->GetFloat("rotaryObjDiameter", s.objectDiameterMm);
    profile->GetBool("rotaryIsChuck", s.isChuck);
    profile->GetInt("rotaryMinSpeed", s.minSpeed);
    profile->GetInt("rotaryMaxSpeed", s.maxSpeed);
    profile->GetInt("rotaryAccelTime", s.accelTime);
    profile->GetBool("rotaryReverse", s.reverse);
    profile->GetInt("rotaryReturnSpeed", s.returnSpeed);
    profile->GetBool("rotaryReturnToStart", s.returnToStart);
    profile->GetFloat("rotarySplitSize", s.splitSizeMm);
    profile->GetFloat("rotarySplitOverlap", s.splitOverlapMm);
    profile->GetFloat("rotaryMaxShapeSize", s.maxShapeSizeMm);
    profile->GetBool("rotarySplitByShape", s.splitByShape);
    profile->GetBool("rotaryRunWholeSlice", s.runWholeSlice);
    profile->GetFloat("rotaryOutputCenter", s.outputCenter);
    return true;
}

// The keys and their types must match GetGalvoRotarySettings one for one; a field added to one
// side alone would not survive a save and reload.
bool Protocol_Galvo::SetGalvoRotarySettings(const RotarySettings &s)
{
    if (profile == nullptr)
        return false;
    profile->SetInt("rotaryAxis", s.axis);
    profile->SetFloat("rotarySteps", s.stepsPerRotation);
    profile->SetFloat("rotaryDiameter", s.diameterMm);
    profile->SetFloat("rotaryObjDiameter", s.objectDiameterMm);
    profile->SetBool("rotaryIsChuck", s.isChuck);
    profile->SetInt("rotaryMinSpeed", s.minSpeed);
    profile->SetInt("rotaryMaxSpeed", s.maxSpeed);
    profile->SetInt("rotaryAccelTime", s.accelTime);
    profile->SetBool("rotaryReverse", s.reverse);
    profile->SetInt("rotaryReturnSpeed", s.returnSpeed);
    profile->SetBool("rotaryReturnToStart", s.returnToStart);
    profile->SetFloat("rotarySplitSize", s.splitSizeMm);
    profile->SetFloat("rotarySplitOverlap", s.splitOverlapMm);
    profile->SetFloat("rotaryMaxShapeSize", s.maxShapeSizeMm);
    profile->SetBool("rotarySplitByShape", s.splitByShape);
    profile->SetBool("rotaryRunWholeSlice", s.runWholeSlice);
    profile->SetFloat("rotaryOutputCenter", s.outputCenter);
    return true;
}

// Two axes exist, 0 and 1; another index fails before any key is built. Unlike
// GetGalvoRotarySettings this does not reset s, so the caller's own values go into the reads as
// starting values.
bool Protocol_Galvo::GetExternalAxisSettings(ExternalAxisSettings &s, int index)
{
    if (profile == nullptr || (index != 0 && index != 1))
        return false;
    profile->GetInt(axisKey(index, "Axis").constData(), s.axis);
    profile->GetFloat(axisKey(index, "Steps").constData(), s.steps);
    profile->GetInt(axisKey(index, "MinSpeed").constData(), s.minSpeed);
    profile->GetInt(axisKey(index, "MaxSpeed").constData(), s.maxSpeed);
    profile->GetInt(axisKey(index, "AccelTime").constData(), s.accelTime);
    profile->GetInt(axisKey(index, "ReturnSpeed").constData(), s.returnSpeed);
    profile->GetBool(axisKey(index, "ReturnToStart").constData(), s.returnToStart);
    profile->GetInt(axisKey(index, "HomeSpeed").constData(), s.homeSpeed);
    profile->GetBool(axisKey(index, "DoHome").constData(), s.doHome);
    profile->GetInt(axisKey(index, "HomeTimeout").constData(), s.homeTimeout);
    profile->GetBool(axisKey(index, "IsRotary").constData(), s.isRotary);
    profile->GetBool(axisKey(index, "Reverse").constData(), s.reverse);
    return true;
}

// Mirror of GetExternalAxisSettings with the same index rule; a rejected index writes nothing to
// the profile.
bool Protocol_Galvo::SetExternalAxisSettings(const ExternalAxisSettings &s, int index)
{
    if (profile == nullptr || (index != 0 && index != 1))
        return false;
    profile->SetInt(axisKey(index, "Axis").constData(), s.axis);
    profile->SetFloat(axisKey(index, "Steps").constData(), s.steps);
    profile->SetInt(axisKey(index, "MinSpeed").constData(), s.minSpeed);
    profile->SetInt(axisKey(index, "MaxSpeed").constData(), s.maxSpeed);
    profile->SetInt(axisKey(index, "AccelTime").constData(), s.accelTime);
    profile->SetInt(axisKey(index, "ReturnSpeed").constData(), s.returnSpeed);
    profile->SetBool(axisKey(index, "ReturnToStart").constData(), s.returnToStart);
    profile->SetInt(axisKey(index, "HomeSpeed").constData(), s.homeSpeed);
    profile->SetBool(axisKey(index, "DoHome").constData(), s.doHome);
    profile->SetInt(axisKey(index, "HomeTimeout").constData(), s.homeTimeout);
    profile->SetBool(axisKey(index, "IsRotary").constData(), s.isRotary);
    profile->SetBool(axisKey(index, "Reverse").constData(), s.reverse);
    return true;
}

bool Protocol_Galvo::SupportsCylinderCorrection()
{
    return true;
}

bool Protocol_Galvo::IsConnected()
{
    // No board driver is attached here: never claim a link that does not exist.
    return false;
}

bool Protocol_Galvo::NoOutlineFrame()
{
    return true;
}

bool Protocol_Galvo::CanSaveJobFile()
{
    return false;
}

QString Protocol_Galvo::JobFileType()
{
    return {};
}

QStringList Protocol_Galvo::JobFileFilters()
{
    return {};
}

bool Protocol_Galvo::Home(float)
{
    return false;
}

int Protocol_Galvo::SendJob(const QByteArray &, int, bool)
{
    // Galvo jobs run through GenerateCuts, so the job has started by the time the window
    // hands over its (empty) bytes.
    return TransferDone;
}

// The centre is worked out at the moment of the call, so fieldSize must already be loaded or
// reset: a 110 mm field gives (55, 55).
bool Protocol_Galvo::GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                                  bool scramble)
{
    return BuildJob(plan, params, out, scramble, fieldCentre());
}

// Refuses and leaves the output bytes untouched. A device class overrides this to make
// GenerateCuts produce anything.
bool Protocol_Galvo::BuildJob(CutBuilder *, const JobParameters &, QByteArray &, bool,
                              const Point2 &)
{
    return false;
}

void Protocol_Galvo::SetConnection(Connection *newConnection)
{
    connection = newConnection;
}

void Protocol_Galvo::SetDeviceProfile(DeviceProfile *newProfile)
{
    // The base call goes first because squareField works on the profile member, not on the
    // argument.
    Protocol::SetDeviceProfile(newProfile);
    squareField();
}

float Protocol_Galvo::lensSide(const DeviceProfile &p) const
{
    return p.Width;
}

// Writes into the profile itself, so whoever reads its Width and Height afterwards sees the
// square. Here a 110 x 70 mm profile becomes 110 x 110; a derived lensSide may pick another side.
void Protocol_Galvo::squareField()
{
    if (!profile)
        return;
    const float side = lensSide(*profile);
    // Zero, negative and NaN sides fail the first test and infinity the second; the stored size
    // then stays as it is.
    if (side > 0.0f && std::isfinite(side))
        profile->Width = profile->Height = side;
}

bool Protocol_Galvo::Start()
{
    return false;
}

// Keeps the real lens width in resetLensMm while the field becomes 100 units. With a 200 mm
// profile, fieldPerLensMm(100) then gives 0.5, so a device length of 20 mm counts as 10 field
// units.
int Protocol_Galvo::ResetGalvoCorrection()
{
    // Must come before fieldSize is overwritten below, since the old field size is the fallback
    // when the profile has no usable width.
    resetLensMm = profile && profile->Width > 0.0f ? profile->Width : fieldSize;
    CorrectionFile.clear();
    fieldSize = 100.0f;
    FieldOffsetX = FieldOffsetY = FieldAngle = 0.0f;
    Galvo_1_is_X = true;
    Galvo_1_Sign = Galvo_2_Sign = 1.0f;
    Galvo_1_Scale = Galvo_2_Scale = 1.0f;
    Galvo_1_Bulge = Galvo_2_Bulge = 1.0f;
    Galvo_1_Skew = Galvo_2_Skew = 1.0f;
    Galvo_1_Trapezoid = Galvo_2_Trapezoid = 1.0f;
    return 0;
}

void Protocol_Galvo::SetResetFieldLens(float lensMm)
{
    // Only while the field is reset; an ordinary job's field is the profile's own.
    if (resetLensMm > 0.0f && lensMm > 0.0f && lensMm != resetLensMm) {
        // Stored before the hook runs, so an override that calls fieldPerLensMm already gets the
        // new ratio. An unchanged lens does not reach the hook.
        resetLensMm = lensMm;
        resetFieldLensChanged();
    }
}

double Protocol_Galvo::fieldPerLensMm(float field) const
{
    // Written as negated comparisons so that NaN also ends up at the neutral factor 1, and the
    // division below has a positive divisor.
    if (!(resetLensMm > 0.0f) || !(field > 0.0f))
        return 1.0;
    return double(field) / double(resetLensMm);
}

Point2 Protocol_Galvo::fieldCentre() const
{
    // Square fields: the width stands for both axes, whatever the profile's height says.
    return Point2(fieldSize * 0.5f, fieldSize * 0.5f);
}

void Protocol_Galvo::loadFieldSettings()
{
    if (profile == nullptr)
        return;
    // Has to run before Width is read at the end: where lensSide picks the larger side, a 70 x 110
    // profile must give a fieldSize of 110, not 70.
    squareField();
    profile->GetString("CorrectionFile", CorrectionFile);
    profile->GetFloat("FieldOffsetX", FieldOffsetX);
    profile->GetFloat("FieldOffsetY", FieldOffsetY);
    profile->GetFloat("FieldAngle", FieldAngle);
    profile->GetBool("Galvo_1_is_X", Galvo_1_is_X);
    profile->GetFloat("Galvo_1_Sign", Galvo_1_Sign);
    profile->GetFloat("Galvo_1_Scale", Galvo_1_Scale);
    profile->GetFloat("Galvo_1_Bulge", Galvo_1_Bulge);
    profile->GetFloat("Galvo_1_Skew", Galvo_1_Skew);
    profile->GetFloat("Galvo_1_Trapezoid", Galvo_1_Trapezoid);
    profile->GetFloat("Galvo_2_Sign", Galvo_2_Sign);
    profile->GetFloat("Galvo_2_Scale", Galvo_2_Scale);
    profile->GetFloat("Galvo_2_Bulge", Galvo_2_Bulge);
    profile->GetFloat("Galvo_2_Skew", Galvo_2_Skew);
    profile->GetFloat("Galvo_2_Trapezoid", Galvo_2_Trapezoid);
    fieldSize = profile->Width;
}
