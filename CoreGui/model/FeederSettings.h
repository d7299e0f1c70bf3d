#pragma once

// A project's material feeder options.
class FeederSettings
{
public:
    enum DistanceType { Distance_JobHeight = 0, Distance_YLength = 1, Distance_Manual = 2 };

    // What the feeder dialog offers and a job may carry to the controller: a wait after each
    // feed of 0 to 1000 s and up to 999999 repeats. A negative value has no meaning there.
    static constexpr float MaxFeedDelaySecs = 1000.0f;
    static constexpr int MaxRepeatCount = 999999;

    // Distances compare as numbers, so a NaN never equals.
    bool operator==(const FeederSettings &o) const
    {
        return enable == o.enable && feedFirst == o.feedFirst && feedPause == o.feedPause
                && feedDelay == o.feedDelay && distanceType == o.distanceType
                && manualDistance == o.manualDistance && distanceAdjust == o.distanceAdjust
                && repeatCount == o.repeatCount;
    }
    bool operator!=(const FeederSettings &o) const { return !(*this == o); }
    bool isDefault() const { return *this == FeederSettings(); }

    bool enable = false;
    bool feedFirst = false;
    bool feedPause = false;
    bool feedDelay = false;
    int distanceType = Distance_JobHeight;
    float manualDistance = 0.0f;
    float distanceAdjust = 0.0f;
    int repeatCount = 1;
};
