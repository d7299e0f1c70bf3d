#pragma once

#include "GCodeProfileConfig.h"

#include <QMap>
#include <QString>
#include <QVariant>

class GCodeBlocks;

// A flavour's default block texts, or its connection settings, as read from the built-in
// documents; "inherits" names the flavour it starts from.
struct FlavorDefaults
{
    int inherits = 0;
    QMap<QString, QString> blocks;
};

struct GCodeProfileEntry
{
    int inherits = 0;
    QMap<QString, QVariant> config;
};

// The built-in G-code flavours: default command templates and connection settings per flavour,
// with inheritance resolved, applied to a GCodeBlocks under the user's own texts.
class GCodeProfiles
{
public:
    enum Flavor { Base = 0, Grbl = 1, GrblM3 = 2, GerbilStm = 3, Smoothie = 4, Marlin = 5,
                  LinuxCnc = 6, FlavorCount = 7 };

    explicit GCodeProfiles(GCodeBlocks *target);
    ~GCodeProfiles();

    void Init();
    void LoadDefaults();
    void LoadProfiles();
    void ApplyFlavor(bool ignoreUserBlocks);
    QString FlavorName(int index) const;
    QString FlavorTitle(int index) const;
    // Index of a GCodeFlavor key; 0 for an unknown one.
    int FlavorIndex(const QString &key) const;
    GCodeProfileConfig ProfileConfig(int index) const;

    // The documents read; the built-in resources unless a test points elsewhere.
    QString defaultsPath = QStringLiteral(":/res/configs/generic_gcode_defaults.json");
    QString profilesPath = QStringLiteral(":/res/configs/generic_gcode_profiles.json");

    int flavour = 0;
    GCodeBlocks *target = nullptr; // not owned
    QMap<QString, QVariant> userBlocks;
    QMap<int, FlavorDefaults> loadedDefaults;
    QMap<int, FlavorDefaults> resolvedDefaults;
    QMap<int, GCodeProfileEntry> loadedProfiles;
    QMap<int, GCodeProfileEntry> resolvedProfiles;
    QMap<int, bool> profilesResolved;
    QMap<QString, int> flavourIndex;
    QMap<int, QString> flavourTitles;
    QMap<int, QString> flavourKeys;
    QMap<int, GCodeProfileConfig> profileConfigs;
    QMap<int, bool> defaultsResolved;

private:
    void ResolveDefaults(int index, int depth = 0);
    void ResolveProfile(int index, int depth = 0);
};
