// What the preferences make of the window's look: icon steps, button sizes, font size rules
// and the language code.
#include "PreferencesLook.h"

#include <gtest/gtest.h>

// Both sizes clamp the stored step to 0 to 6: -3 gives the 12 pixels of step 0, and 9 gives the 64
// and 40 of step 6.
TEST(PreferencesLook, IconStepsAreClamped)
{
    const struct { int stored, icon, jog; } rows[] = {
        {-3, 12, 12}, {0, 12, 12}, {2, 24, 18}, {5, 52, 32}, {6, 64, 40}, {9, 64, 40},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(PreferencesLook::toolbarIconSize(r.stored), r.icon) << r.stored;
        EXPECT_EQ(PreferencesLook::jogButtonSize(r.stored), r.jog) << r.stored;
    }
}

// The width is the icon plus 2; the height is the icon alone with true, or plus 5 with false, so
// 24 becomes 29.
TEST(PreferencesLook, ToolButtonSizes)
{
    EXPECT_EQ(PreferencesLook::toolButtonSize(24, true), QSize(26, 24));
    EXPECT_EQ(PreferencesLook::toolButtonSize(24, false), QSize(26, 29));
    EXPECT_FALSE(PreferencesLook::fixesButtonSizes(96));
    // 100 itself still leaves the sizes free.
    EXPECT_FALSE(PreferencesLook::fixesButtonSizes(100));
    EXPECT_TRUE(PreferencesLook::fixesButtonSizes(144));
}

// Sizes up to 7 add no rule. Above that, menus get one pixel more than the widgets, and whole
// sizes print without decimals.
TEST(PreferencesLook, FontSizeStyleSheet)
{
    EXPECT_EQ(PreferencesLook::extraStyleSheet(7.0f), QString());
    EXPECT_EQ(PreferencesLook::extraStyleSheet(6.0f), QString());
    EXPECT_EQ(PreferencesLook::extraStyleSheet(7.5f),
              QStringLiteral("QWidget, QStatusBar {font-size: 7.5px}\nQMenu {font-size: 8.5px}"));
    EXPECT_EQ(PreferencesLook::extraStyleSheet(10.0f),
              QStringLiteral("QWidget, QStatusBar {font-size: 10px}\nQMenu {font-size: 11px}"));
}

// Without a stored language, the locale name is cut at its last underscore, so zh_Hant_TW keeps
// its script. A stored code wins and is returned unchanged.
TEST(PreferencesLook, LanguageCode)
{
    EXPECT_EQ(PreferencesLook::languageCode(QString(), QStringLiteral("de_DE")), QStringLiteral("de"));
    EXPECT_EQ(PreferencesLook::languageCode(QString(), QStringLiteral("zh_Hant_TW")), QStringLiteral("zh_Hant"));
    EXPECT_EQ(PreferencesLook::languageCode(QString(), QStringLiteral("C")), QStringLiteral("C"));
    EXPECT_EQ(PreferencesLook::languageCode(QStringLiteral("pt-br"), QStringLiteral("de_DE")), QStringLiteral("pt-br"));
}
