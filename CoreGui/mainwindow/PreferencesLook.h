#pragma once

#include <QSize>
#include <QString>

// The parts of the window's look that the preferences decide: tool bar icon sizes, the
// interface font size and the language.
class PreferencesLook
{
public:
    // Steps 0-6; a stored value outside is clamped.
    static int clampedIconStep(int step);
    static int toolbarIconSize(int step);
    static int jogButtonSize(int step);
    // Fixed tool button sizes only on screens denser than 100 DPI.
    static bool fixesButtonSizes(double physicalDpiX) { return physicalDpiX > 100.0; }
    static QSize toolButtonSize(int iconSize, bool verticalBar);
    // Appended to the base style sheet: empty up to 7 px, else widget and menu font sizes.
    static QString extraStyleSheet(float pixels);
    // The stored language, else the system locale's name cut before its last underscore.
    static QString languageCode(const QString &stored, const QString &localeName);
};
