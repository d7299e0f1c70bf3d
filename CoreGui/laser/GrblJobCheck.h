#pragma once

#include <QMap>
#include <QStringList>

// What a GRBL controller's own settings do to a job written for laser use: the beam stays on
// during rapids without laser mode ($32), and powers scale by the maximum S value ($30).
class GrblJobCheck
{
public:
    // Warnings for the settings read from the controller (setting number -> value); none for a
    // setting that was not read. sScale is the S value the job writes for 100 % power.
    static QStringList Warnings(const QMap<int, float> &settings, float sScale);
};
