#include "FoundDeviceProfile.h"

#include "DeviceProfile.h"
#include "GCodeProbeLines.h"

DeviceProfile *profileFromFind(const DiscoveredDevice &find, const QString &guid)
{
    auto *profile = new DeviceProfile;
    profile->connectionKind = find.connectionKind;
    profile->GUID = guid;
    profile->HomeOnStartup = find.homing;
    if (!find.profileJson.isEmpty()) {
        // A fragment names no connection kind: the reader keeps the one set above.
        const int kind = profile->connectionKind;
        profile->readJson(find.profileJson);
        profile->connectionKind = kind;
        if (!find.profileJson.contains(QLatin1String("GUID")))
            profile->GUID = guid;
    }
    profile->Width = find.width;
    profile->Height = find.height;
    profile->Name = find.deviceType;
    if (profile->ProfilePath.isEmpty()) {
        profile->ProfilePath = find.deviceType;
        profile->SplitProfilePath();
    }
    profile->DisplayName = find.description;
    find.dynamics.writeToProfile(profile);
    if (find.maxPower > 0)
        profile->SetFloat("S_Scale", float(find.maxPower));
    if (find.baudRate != 0)
        profile->SetInt("BaudRate", find.baudRate);
    if (find.isDsp)
        profile->MirrorY = true;
    else if (find.dtr)
        profile->SetBool("EnableDTR", true);
    return profile;
}

bool mayBeCncMachine(const DiscoveredDevice &find)
{
    if (find.deviceType != QLatin1String("GRBL") || !find.homing)
        return false;
    const float w = find.width;
    return w == 290.0f || w == 425.0f || w == 540.0f || w == 790.0f || (w >= 800.0f && w <= 850.0f);
}

void addCncMacros(DeviceProfile &profile, const DiscoveredDevice &find)
{
    profile.SetString("Macro0_Label", QStringLiteral("Use Laser"));
    profile.SetString("Macro0_Content", QStringLiteral("$10=0\n$32=1\nG10 L2 P1 X-%1 Y-%2")
                                            .arg(GCodeProbeLines::wholeNumber(profile.Width))
                                            .arg(GCodeProbeLines::wholeNumber(profile.Height)));
    profile.SetString("Macro1_Label", QStringLiteral("Use CNC"));
    profile.SetString("Macro1_Content", QStringLiteral("$10=%1\n$32=0\nG10 L2 P1 X0 Y0").arg(find.statusMask));
}

int perMinuteUnits(int units)
{
    return (units == 0 || units == 2 || units == 4) ? units + 1 : units;
}
