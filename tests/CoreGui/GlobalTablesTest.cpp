/*
 * Pins the contents and start values of the program-wide tables, so an accidental edit, a lost row
 * or a changed order fails a test. Lookups are tried with known numbers and with numbers that have
 * no entry. The lists are checked for size, chosen entries and, where it matters, repeats.
 */
#include "GlobalTables.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <set>

TEST(GlobalTables, CutTypeKeywords)
{
    struct Row { int type; const char *keyword; };
    // The rows go past both ends of the table: -1 and 99 must give the same answer as 3 and 6,
    // which have no keyword.
    for (const Row &row : {Row{0, "Cut"}, Row{1, "Scan"}, Row{2, "Offset"}, Row{3, ""},
                           Row{4, "Image"}, Row{5, "Tool"}, Row{6, ""}, Row{-1, ""}, Row{99, ""}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(CutTypeKeyword(row.type), QString::fromLatin1(row.keyword));
    }
}

TEST(GlobalTables, GalvoSourcesAndImportMaps)
{
    EXPECT_EQ(OfferedLaserSourceNames(), (QStringList{"RAYCUS", "JPT", "IPG_YLP", "IPG_YLPM"}));
    EXPECT_EQ(LaserSourceNames.size(), 14);
    EXPECT_EQ(LaserSourceNames.value(13), QStringLiteral("Orion Laser"));
    // Two steps: the import map turns the file's number 3 into the program's own index, and that
    // index picks the name. A number the map lacks gives -1.
    EXPECT_EQ(LaserKindNames.value(ConvertImportedValue(ImportLaserTypeMap, 3)), QStringLiteral("Fiber"));
    EXPECT_EQ(ConvertImportedValue(ImportLaserTypeMap, 7), -1);
    EXPECT_EQ(ConvertImportedValue(ImportFiberTypeMap, 7), 1);
    EXPECT_EQ(ConvertImportedValue(ImportFiberTypeMap, 14), -1);
}

TEST(GlobalTables, ConfigurationKeyListsKeepTheFilesSpellings)
{
    EXPECT_EQ(TolvexConfigKeys.size(), 44);
    EXPECT_EQ(EzCadConfigKeys.size(), 45);
    EXPECT_TRUE(TolvexConfigKeys.contains("OCP_PWMTICKPULSEWIDTH"));
    EXPECT_TRUE(EzCadConfigKeys.contains("REDLIGHTSCALE"));
    EXPECT_EQ(TolvexConfigKeys.first(), QStringLiteral("LASERTYPE"));
    EXPECT_EQ(EzCadConfigKeys.last(), QStringLiteral("m_nRedLightOutportLowValid"));
    // A set drops repeats, so equal sizes mean that no key is listed twice.
    for (const QStringList *list : {&TolvexConfigKeys, &EzCadConfigKeys})
        EXPECT_EQ(std::set<QString>(list->begin(), list->end()).size(), size_t(list->size()));
}

TEST(GlobalTables, Esp32Prefixes)
{
    // Case and a leading zero in an octet do not matter: "a" and "0A" are the same.
    EXPECT_TRUE(IsEsp32Address("24:a:c4:12:34:56"));
    EXPECT_TRUE(IsEsp32Address("24:0A:C4:12:34:56"));
    EXPECT_TRUE(IsEsp32Address("fc:f5:c4"));
    // "c45" starts with "c4" but is another octet, so a plain text prefix comparison would wrongly
    // accept it.
    EXPECT_FALSE(IsEsp32Address("24:a:c45:12:34"));
    EXPECT_FALSE(IsEsp32Address("00:11:22:33:44:55"));
    EXPECT_FALSE(IsEsp32Address(QString()));
    std::set<std::string> unique(Esp32MacPrefixes.begin(), Esp32MacPrefixes.end());
    EXPECT_EQ(unique.size(), Esp32MacPrefixes.size());
}

TEST(GlobalTables, SourceLanguageTextsAndTemplateCharacters)
{
    EXPECT_EQ(ProfileDefaultName, QStringLiteral("Default"));
    EXPECT_EQ(ProfileDefaultKey, QStringLiteral("**default**"));
    EXPECT_EQ(ProfileShowAtStartKey, QStringLiteral("**ShowAtStart**"));
    EXPECT_EQ(MaterialTestParamNames.values(),
              (QStringList{"Speed", "Power", "Interval", "Passes", "Frequency", "Q-Pulse"}));
    EXPECT_EQ(TemplateCommandCharacters.size(), 55);
    EXPECT_TRUE(TemplateCommandCharacters.startsWith(QStringLiteral("([\\")));
    EXPECT_TRUE(TemplateCommandCharacters.contains('Z'));
    EXPECT_FALSE(TemplateCommandCharacters.contains('_'));
    EXPECT_DOUBLE_EQ(Pi, 3.14159265358979323846);
}

TEST(GlobalTables, MaterialTestParameters)
{
    EXPECT_EQ(MaterialTestParamsPulse.size(), 6u);
    EXPECT_EQ(MaterialTestParams.size(), 5u);
    // The pulse list has one parameter more than the plain list; index 5 is that last one.
    EXPECT_FLOAT_EQ(MaterialTestParamsPulse[5].maximum, 1000);
    EXPECT_EQ(MaterialTestParamsPulse[5].unitKind, 4);
    EXPECT_FLOAT_EQ(MaterialTestParams[2].defaultLast, 0.15f);
    EXPECT_TRUE(MaterialTestParams[0].descending);
    EXPECT_FALSE(MaterialTestParams[1].descending);
    // Each default is held against one bound only, and first is not compared with last, since a
    // parameter may be marked as descending.
    for (const auto &p : MaterialTestParams) {
        EXPECT_LE(p.minimum, p.defaultFirst);
        EXPECT_LE(p.defaultLast, p.maximum);
    }
}

TEST(GlobalTables, StartStateOfProgramWideRecords)
{
    // These are shared objects, so the start values hold only while no earlier test in the same
    // process has changed them.
    EXPECT_EQ(VariableText.End, 999);
    EXPECT_EQ(VariableText.Increment, 1);
    EXPECT_FALSE(VariableText.AutoAdvance);
    EXPECT_TRUE(ProgramDisplayName.isEmpty());
    EXPECT_FALSE(CurrentProfileIsDefault);
    EXPECT_EQ(CursorTable.size(), 16u);
    int withoutPicture = 0;
    for (const auto &row : CursorTable) {
        EXPECT_LT(row.id, CursorSlots);
        // The comparison adds 1 for each row with a null picture; exactly one such row is
        // expected.
        withoutPicture += row.picture == nullptr;
    }
    EXPECT_EQ(withoutPicture, 1);
    EXPECT_EQ(CanvasDashPatterns[2].size(), 6);
    EXPECT_FLOAT_EQ(CameraModels[6].aspect, 16.0f / 9.0f);
    EXPECT_TRUE(LensCalibrationPresets[0].name.isEmpty());
    EXPECT_EQ(SwitchStyleSheet.count('\n'), 15) << "one rule per line";
    EXPECT_TRUE(SwitchStyleSheet.contains("QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }"));
}
