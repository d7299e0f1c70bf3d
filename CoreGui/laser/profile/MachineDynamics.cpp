/*
 * Copies the stored motion limits between this record and a device profile, one "Sim_" key per
 * field, with the same key names in both directions.
 */
#include "MachineDynamics.h"

#include "DeviceProfile.h"

void MachineDynamics::readFromProfile(const DeviceProfile *profile)
{
    if (!profile)
        return;
    // A key the profile lacks keeps what the field already holds: a fresh record without
    // "Sim_RapidSpeed" stays at 400, but a record loaded earlier keeps the earlier profile's
    // value. Start from a new record when the defaults are wanted.
    profile->GetFloat("Sim_MaxSpeedX", maxSpeedX);
    profile->GetFloat("Sim_MaxSpeedY", maxSpeedY);
    profile->GetFloat("Sim_MaxAccelX", maxAccelX);
    profile->GetFloat("Sim_MaxAccelY", maxAccelY);
    profile->GetFloat("Sim_ScanAccelX", scanAccelX);
    profile->GetFloat("Sim_ScanAccelY", scanAccelY);
    profile->GetFloat("Sim_RapidSpeed", rapidSpeed);
    profile->GetFloat("Sim_CornerTolerance", cornerTolerance);
    profile->GetFloat("Sim_GlobalFactor", globalFactor);
    profile->GetFloat("Sim_SpeedFactor", speedFactor);
    profile->GetFloat("Sim_MinCornerSpeed", minCornerSpeed);
    profile->GetBool("Sim_FastWhiteScan", fastWhiteScan);
    profile->GetFloat("Sim_FastWhiteScanSpeed", fastWhiteScanSpeed);
}

void MachineDynamics::writeToProfile(DeviceProfile *profile) const
{
    if (!profile)
        return;
    // Each key must match the one read above, letter for letter; a changed name on one side would
    // make the saved value silently fall back on the next read.
    profile->SetFloat("Sim_MaxSpeedX", maxSpeedX);
    profile->SetFloat("Sim_MaxSpeedY", maxSpeedY);
    profile->SetFloat("Sim_MaxAccelX", maxAccelX);
    profile->SetFloat("Sim_MaxAccelY", maxAccelY);
    profile->SetFloat("Sim_ScanAccelX", scanAccelX);
    profile->SetFloat("Sim_ScanAccelY", scanAccelY);
    profile->SetFloat("Sim_RapidSpeed", rapidSpeed);
    profile->SetFloat("Sim_CornerTolerance", cornerTolerance);
    profile->SetFloat("Sim_GlobalFactor", globalFactor);
    profile->SetFloat("Sim_SpeedFactor", speedFactor);
    profile->SetFloat("Sim_MinCornerSpeed", minCornerSpeed);
    profile->SetBool("Sim_FastWhiteScan", fastWhiteScan);
    profile->SetFloat("Sim_FastWhiteScanSpeed", fastWhiteScanSpeed);
}
