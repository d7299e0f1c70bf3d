#pragma once

class CutSetting;
class SubLayer;

// Holds the values of a setting read from a file to the ranges the cut settings editors offer,
// so a project, library or preset cannot hand the job writers a power, speed or delay that no
// one could have typed. Each value moved is logged at debug level.
class CutSettingRanges
{
public:
    // Answers how many values were moved.
    static int hold(SubLayer &sub);
    static int hold(CutSetting &setting);
};
