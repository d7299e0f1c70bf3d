/*
 * Holds back an image resolution above the limit for its dither mode until the user confirms it in
 * a warning.
 */
#include "CutSettingChecks.h"

#include "MessageBoxes.h"

#include <QCoreApplication>

namespace CutSettingChecks {

int dpiLimit(int ditherMode, bool beginnerMode)
{
    // Beginner mode takes the lower limit whatever the dither mode.
    if (!beginnerMode && (ditherMode == 0 || ditherMode == 6 || ditherMode == 7))
        return 1000;
    return 600;
}

bool confirmImageDpi(float dpi, int ditherMode, bool beginnerMode)
{
    const int limit = dpiLimit(ditherMode, beginnerMode);
    // A value equal to the limit passes: 600 is accepted at a limit of 600, and 601 asks.
    if (!(dpi > float(limit)))
        return true;
    const QString text = QCoreApplication::translate(
        "CutSettingEdit",
        "Your DPI setting is over %1, and very few lasers are physically capable of this.\n"
        "500 DPI is the highest most CO2 lasers are able to achieve without customized lenses.\n"
        "Did you intend to set it this high?")
                             .arg(limit);
    return ShowWarningMessage(QCoreApplication::translate("CutSettingEdit", "Setting sanity check"), text, true, false);
}

} // namespace CutSettingChecks
