/*
 * Shared helpers for testing that preferences survive being stored and read back. One fills a
 * record with values that differ from the defaults, and another compares the record read back with
 * the one that was stored. Both walk the field tables of PrefsFields, so a field added there is
 * covered without a change here, while values outside those tables are listed by hand in both
 * functions and must be kept in step. The connection kinds are registered separately, and the
 * device records refer to them by number.
 */
#include "PrefsTestSupport.h"

#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "Prefs.h"
#include "PrefsFields.h"

#include <gtest/gtest.h>

void RegisterTestConnectionKinds()
{
    // The list of kinds outlives a single test, so finding "Serial" means an earlier call has
    // added both and this one must not add them twice.
    if (connectionKindByName(QStringLiteral("Serial")))
        return;
    // The numbers 0 and 2 are the ones the two device records below use as connectionKind.
    addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial"), QString(), 0, nullptr});
    addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
}

// Meant for a freshly built record and for one call: a second call would flip the switches back to
// their defaults and append the font entries again.
void SetEveryStoredFieldAwayFromDefault(Prefs &p)
{
    // Runs on through the number and float loops so that each field moves by a different amount:
    // the first number by 7, the next by 8. Two fields mixed up in storage are then likely to
    // show.
    int n = 0;
    for (const auto &f : PrefsFields::bools())
        p.*f.member = !(p.*f.member);
    for (const auto &f : PrefsFields::ints())
        p.*f.member += 7 + n++;
    for (const auto &f : PrefsFields::floats())
        p.*f.member += 1.5f + 0.25f * float(n++);
    // Each text contains its own key, so a value stored under the wrong key is visible in the
    // failure message.
    for (const auto &f : PrefsFields::strings())
        p.*f.member = QStringLiteral("value of %1").arg(QLatin1String(f.key));
    // Set after the switch loop, so it ends as true whatever that loop did. The handle switches
    // count as saved values only while it is on.
    p.saveDragHandleStates = true;
    for (const auto &f : PrefsFields::dragHandles())
        p.*f.member = !(p.*f.member);
    // Written to the member, since setUnits() would also write into a current device.
    p.unitsValue = 3;
    p.loadDefaultCutLayers = false;
    p.enableRTL = true;

    p.recentFiles = QStringList{QStringLiteral("/jobs/a.ztrl2"), QStringLiteral("/jobs/b.ztrl")};
    p.materialLibraries = QStringList{QStringLiteral("/lib/wood.czt"), QStringLiteral("/lib/acrylic.czt")};
    p.artLibraries = QStringList{QStringLiteral("/art/signs.ztart")};
    p.serialPortExcludes = QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    // The explicit length of 10 keeps the zero byte at the front, where a plain C string would end
    // at once.
    p.windowState = QByteArray("\x00\x01\xfe\xff state", 10);
    p.fontFavorites.append(PrefsFontEntry{2, QStringLiteral("romans.shx")});
    p.fontRecents.append(PrefsFontEntry{0, QStringLiteral("DejaVu Sans")});
    p.fontRecents.append(PrefsFontEntry{0, QStringLiteral("Liberation Serif")});
    p.fontsHidden.append(PrefsFontEntry{0, QStringLiteral("Webdings")});

    auto *grbl = new DeviceProfile;
    grbl->Name = QStringLiteral("GRBL");
    grbl->connectionKind = 0;
    grbl->GUID = QStringLiteral("grbl0001");
    grbl->LastDevLibraryPath = QStringLiteral("/lib/wood.czt");
    grbl->Settings.insert(QStringLiteral("Units"), 1);
    auto *ruida = new DeviceProfile;
    ruida->Name = QStringLiteral("Ruida");
    ruida->connectionKind = 2;
    ruida->GUID = QStringLiteral("ruida0002");
    ruida->LastDevLibraryPath = QStringLiteral("/lib/acrylic.czt");
    ruida->MirrorX = true;
    // Replaces the whole list, and the record now holds the pointers to both new devices.
    p.deviceList = {grbl, ruida};
}

// The arguments are not interchangeable: `expected` is the record before storing, and its library
// path is folded before the comparison.
void ExpectSameStoredFields(const Prefs &actual, const Prefs &expected)
{
    for (const auto &f : PrefsFields::bools())
        EXPECT_EQ(actual.*f.member, expected.*f.member) << f.key;
    for (const auto &f : PrefsFields::ints())
        EXPECT_EQ(actual.*f.member, expected.*f.member) << f.key;
    for (const auto &f : PrefsFields::floats())
        EXPECT_EQ(actual.*f.member, expected.*f.member) << f.key;
    for (const auto &f : PrefsFields::strings()) {
        // Left out because reading empties this field; it is checked separately below.
        if (QLatin1String(f.key) != QLatin1String("LastLibraryPath"))
            EXPECT_EQ(actual.*f.member, expected.*f.member) << f.key;
    }
    for (const auto &f : PrefsFields::dragHandles())
        EXPECT_EQ(actual.*f.member, expected.*f.member) << f.key;
    EXPECT_EQ(actual.unitsValue, expected.unitsValue);
    EXPECT_EQ(actual.loadDefaultCutLayers, expected.loadDefaultCutLayers);
    EXPECT_EQ(actual.enableRTL, expected.enableRTL);

    // Builds the list as reading leaves it. With libraries {a, b} and an old path c the result is
    // {a, b, c}; an old path of b, or an empty one, adds nothing.
    QStringList libraries = expected.materialLibraries;
    if (!expected.lastLibraryPath.isEmpty() && !libraries.contains(expected.lastLibraryPath))
        libraries.append(expected.lastLibraryPath);
    EXPECT_EQ(actual.materialLibraries, libraries);
    EXPECT_TRUE(actual.lastLibraryPath.isEmpty());
    EXPECT_EQ(actual.recentFiles, expected.recentFiles);
    EXPECT_EQ(actual.artLibraries, expected.artLibraries);
    EXPECT_EQ(actual.serialPortExcludes, expected.serialPortExcludes);
    EXPECT_EQ(actual.windowState, expected.windowState);
    EXPECT_EQ(actual.fontFavorites, expected.fontFavorites);
    EXPECT_EQ(actual.fontRecents, expected.fontRecents);
    EXPECT_EQ(actual.fontsHidden, expected.fontsHidden);

    // Leaves this function on a size mismatch, so the loop cannot index past the shorter list. The
    // calling test carries on.
    ASSERT_EQ(actual.deviceList.size(), expected.deviceList.size());
    for (int i = 0; i < actual.deviceList.size(); ++i) {
        const DeviceProfile *a = actual.deviceList[i];
        const DeviceProfile *e = expected.deviceList[i];
        EXPECT_EQ(a->Name, e->Name);
        EXPECT_EQ(a->connectionKind, e->connectionKind);
        EXPECT_EQ(a->GUID, e->GUID);
        EXPECT_EQ(a->LastDevLibraryPath, e->LastDevLibraryPath);
        EXPECT_EQ(a->MirrorX, e->MirrorX);
        EXPECT_EQ(a->Settings, e->Settings);
    }
}
