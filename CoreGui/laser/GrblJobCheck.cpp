/*
 * Compares two settings reported by a GRBL controller with what a laser job relies on and returns
 * translated warnings, an empty list when neither check objects.
 */
#include "GrblJobCheck.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("GrblJobCheck", source);
}

} // namespace

QStringList GrblJobCheck::Warnings(const QMap<int, float> &settings, float sScale)
{
    QStringList out;
    const auto laserMode = settings.constFind(32);
    // Missing and zero are kept apart, since an unread setting must not be reported as switched
    // off.
    if (laserMode == settings.constEnd())
        out << text("The controller did not report its laser mode ($32): if laser mode is off, "
                    "the beam stays on during rapid moves and burns a line between shapes. "
                    "Check that $32=1 in the machine settings before running the job.");
    else if (laserMode.value() == 0.0f)
        out << text("Laser mode is off on the controller ($32=0): the beam stays on during "
                    "rapid moves and burns a line between shapes. Set $32=1 in the machine "
                    "settings before running the job.");
    const auto maxS = settings.constFind(30);
    // The half-unit tolerance ignores float noise. With $30=1000 and sScale 255 the factor is
    // 0.255: full power is sent as S255, about a quarter of the controller's range. A maximum of 0
    // prints factor 0 instead of dividing.
    if (maxS != settings.constEnd() && std::fabs(maxS.value() - sScale) >= 0.5f)
        out << text("The controller's maximum S value ($30=%1) differs from the device's S "
                    "value for 100% power (%2), so every power is off by a factor of %3. Set "
                    "$30=%2 on the controller, or set the device's S value to %1.")
                   .arg(double(maxS.value()))
                   .arg(double(sScale))
                   .arg(maxS.value() > 0.0f ? double(sScale / maxS.value()) : 0.0, 0, 'g', 3);
    return out;
}
