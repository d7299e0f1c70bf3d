#include "PreferencesLook.h"

#include <QtGlobal>

namespace {

constexpr int iconSizes[7] = {12, 18, 24, 32, 40, 52, 64};
constexpr int jogSizes[7] = {12, 14, 18, 24, 28, 32, 40};

} // namespace

int PreferencesLook::clampedIconStep(int step)
{
    return qBound(0, step, 6);
}

int PreferencesLook::toolbarIconSize(int step)
{
    return iconSizes[clampedIconStep(step)];
}

int PreferencesLook::jogButtonSize(int step)
{
    return jogSizes[clampedIconStep(step)];
}

QSize PreferencesLook::toolButtonSize(int iconSize, bool verticalBar)
{
    return verticalBar ? QSize(iconSize + 2, iconSize) : QSize(iconSize + 2, iconSize + 5);
}

QString PreferencesLook::extraStyleSheet(float pixels)
{
    if (pixels <= 7.0f)
        return QString();
    return QStringLiteral("QWidget, QStatusBar {font-size: %1px}\nQMenu {font-size: %2px}")
        .arg(double(pixels), 0, 'g', -1)
        .arg(double(pixels) + 1.0, 0, 'g', -1);
}

QString PreferencesLook::languageCode(const QString &stored, const QString &localeName)
{
    if (!stored.isEmpty())
        return stored;
    const int cut = localeName.lastIndexOf(QLatin1Char('_'));
    return cut < 0 ? localeName : localeName.left(cut);
}
