#pragma once

#include <QMap>
#include <QStringList>

// What a GRBL controller's own settings do to a job written for laser use: the beam stays on
// during rapids without laser mode ($32), and powers scale by the maximum S value ($30).
class GrblJobCheck
{
public:
    // Warnings for the settings read from the controller (setting number -> value). A laser
    // mode that was not read is unknown and warned about: the beam may stay on along rapids.
    // An unread maximum S value says nothing. sScale is the S value the job writes for 100 %.
    static QStringList Warnings(const QMap<int, float> &settings, float sScale);
};
