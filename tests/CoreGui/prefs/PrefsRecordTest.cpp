/*
 * Checks how the Prefs record behaves in memory, without reading or writing a file. Getters and
 * setters run with and without a current device, because the global CurrentDevice pointer decides
 * whether a device's Settings take part. The other tests cover alignment, mirroring and grid snap,
 * the recent-file and font lists with their limits and matching rules, and what assignment copies.
 * The tests build their own Prefs, so that pointer is the state they share, and CurrentDeviceScope
 * resets it when a scope ends.
 */
#include "Prefs.h"

#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "Point2.h"
#include "Rect2.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes a device current for one test and clears the pointer again.
class CurrentDeviceScope
{
public:
    explicit CurrentDeviceScope(DeviceProfile *device) { CurrentDevice = device; }
    // Sets null rather than the previous pointer, so scopes do not nest: after an inner one ends,
    // the outer one has no device either.
    ~CurrentDeviceScope() { CurrentDevice = nullptr; }
};

TEST(PrefsRecord, PerDeviceGetterPrefersTheDeviceValueOfTheRightType)
{
    Prefs prefs;
    EXPECT_EQ(prefs.alignH(), 2);

    DeviceProfile device;
    // Declared after the device, so it is destroyed first and CurrentDevice never points at a dead
    // object.
    CurrentDeviceScope scope(&device);
    EXPECT_EQ(prefs.alignH(), 2) << "no setting on the device: the member stands";

    device.Settings.insert(QStringLiteral("AlignH"), 0);
    EXPECT_EQ(prefs.alignH(), 0);
    EXPECT_EQ(prefs.alignHValue, 0) << "the device value is cached in the record";

    // The refused string leaves the answer at 0, the value cached by the previous read, not at the
    // initial 2.
    device.Settings.insert(QStringLiteral("AlignH"), QStringLiteral("1"));
    EXPECT_EQ(prefs.alignH(), 0) << "a string is not a number";

    // The number 0 is not taken as false, so the switch keeps its initial true until a real JSON
    // false arrives.
    device.Settings.insert(QStringLiteral("GridSnapEnabled"), 0);
    EXPECT_TRUE(prefs.gridSnapEnabled()) << "only true/false count for a bool";
    device.Settings.insert(QStringLiteral("GridSnapEnabled"), false);
    EXPECT_FALSE(prefs.gridSnapEnabled());

    // 2.9 tells truncation from rounding, which would give 3.
    device.Settings.insert(QStringLiteral("Units"), 2.9);
    EXPECT_EQ(prefs.units(), 2) << "truncated toward zero";
    device.Settings.insert(QStringLiteral("GridSpacing"), 2.5);
    EXPECT_FLOAT_EQ(prefs.gridSpacing(), 2.5f);

    // Cleared by hand while the scope is still alive; its destructor then just sets null once
    // more. The 0 that follows comes from the cached member.
    CurrentDevice = nullptr;
    EXPECT_EQ(prefs.alignH(), 0) << "without a device the last seen value stays";
}

TEST(PrefsRecord, PerDeviceSetterWritesTheDeviceOnlyWhenOneIsCurrent)
{
    Prefs prefs;
    // With no current device the setter has just the member to change.
    prefs.setUnits(3);
    EXPECT_EQ(prefs.unitsValue, 3);

    DeviceProfile device;
    {
        // The inner block ends the scope before the checks, so they read the member and the
        // device's Settings directly with no device current.
        CurrentDeviceScope scope(&device);
        prefs.setUnits(1);
        prefs.setObjSnapEnabled(false);
        prefs.setClickSelTolerance(4.5f);
    }
    EXPECT_EQ(prefs.unitsValue, 1);
    EXPECT_EQ(device.Settings.value(QStringLiteral("Units")).toInt(), 1);
    EXPECT_FALSE(prefs.objSnapEnabledValue);
    // Compared as a JSON value because toBool() also gives false for a missing key, which would
    // hide a setter that wrote nothing.
    EXPECT_EQ(device.Settings.value(QStringLiteral("ObjSnapEnabled")), QJsonValue(false));
    EXPECT_FLOAT_EQ(float(device.Settings.value(QStringLiteral("ClickSelTolerance")).toDouble()), 4.5f);
    EXPECT_FALSE(device.Settings.contains(QStringLiteral("units"))) << "the device key is \"Units\"";
}

TEST(PrefsRecord, AlignPointPicksTheEdgeAndFollowsMirroring)
{
    struct Case
    {
        int h, v;
        bool mirrorX, mirrorY;
        Point2 expected;
    };
    // The rectangle spans x 0 to 10 and y 0 to 20. Horizontal 0, 1, 2 pick x 0, 5, 10, while
    // vertical 0, 1, 2 pick y 20, 10, 0, so vertical 0 is the edge with the larger y. Mirroring
    // swaps 0 and 2 on its axis: {2, 0} with both mirrors acts as {0, 2} and gives (0, 0). The
    // centre stays put.
    const Case cases[] = {
        {0, 0, false, false, {0, 20}},
        {0, 0, true, false, {10, 20}},
        {0, 0, false, true, {0, 0}},
        {1, 1, true, true, {5, 10}},
        {2, 2, false, false, {10, 0}},
        {2, 0, true, true, {0, 0}},
    };
    for (const Case &c : cases) {
        // Adds the case to a failure message, as the checks in the loop share the same lines.
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v << " mirror " << c.mirrorX << c.mirrorY);
        Prefs prefs;
        prefs.setAlignH(c.h);
        prefs.setAlignV(c.v);
        prefs.mirrorX = c.mirrorX;
        prefs.mirrorY = c.mirrorY;
        const Point2 p = prefs.alignPoint(Rect2(0, 0, 10, 20));
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST(PrefsRecord, MirrorAlignmentSwapsOnlyTheEdges)
{
    Prefs prefs;
    prefs.mirrorX = true;
    // Both arguments are changed in place, so v carries its value from one call into the next: it
    // stays 2 here and becomes 0 once mirrorY is on.
    int h = 0, v = 2;
    prefs.mirrorAlignment(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2) << "mirrorY is off";
    h = 1;
    prefs.mirrorY = true;
    prefs.mirrorAlignment(h, v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 0);
    // A value outside 0 to 2 passes through untouched; computing 2 - h for it would give -3.
    h = 5;
    prefs.mirrorAlignment(h, v);
    EXPECT_EQ(h, 5);
}

TEST(PrefsRecord, SnapToGridRoundsHalvesAwayFromZero)
{
    Prefs prefs;
    // The initial step is 1, so both coordinates lie exactly halfway between grid lines and show
    // the direction of rounding: 2.5 goes to 3 and -2.5 to -3.
    Point2 p(2.5f, -2.5f);
    prefs.snapToGrid(p);
    EXPECT_EQ(p, Point2(3, -3));

    prefs.setGridSnapValue(0.25f);
    // In steps of 0.25, 1.1 is 4.4 steps and rounds to 4, giving 1.0; -0.13 is -0.52 steps and
    // rounds to -1, giving -0.25.
    p = Point2(1.1f, -0.13f);
    prefs.snapToGrid(p);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, -0.25f);

    // A step of 0 has no grid to round to, and dividing by it would give no finite coordinate.
    prefs.setGridSnapValue(0.0f);
    p = Point2(1.1f, 2.2f);
    prefs.snapToGrid(p);
    EXPECT_EQ(p, Point2(1.1f, 2.2f)) << "a step of 0 leaves the point";

    // The step goes back to 1 so that the switch alone can keep the point in place; with snapping
    // on it would become (1, 2).
    prefs.setGridSnapValue(1.0f);
    prefs.setGridSnapEnabled(false);
    prefs.snapToGrid(p);
    EXPECT_EQ(p, Point2(1.1f, 2.2f)) << "snapping off leaves the point";
}

TEST(PrefsRecord, ApplyMirrorNegatesTheMirroredAxes)
{
    Prefs prefs;
    EXPECT_EQ(prefs.applyMirror(Point2(1, 2)), Point2(1, 2));
    // The mirror runs through the origin: y changes sign and x keeps its own while mirrorX is off.
    prefs.mirrorY = true;
    EXPECT_EQ(prefs.applyMirror(Point2(1, 2)), Point2(1, -2));
}

TEST(PrefsRecord, RecentFilesAreNewestFirstWithoutCaseDuplicates)
{
    Prefs prefs;
    prefs.addRecentFile(QStringLiteral("C:\\Jobs\\Sign.ztrl2"));
    prefs.addRecentFile(QStringLiteral("/home/a/other.ztrl2"));
    // Names the first file again with other slashes and letter case. It counts as the same file,
    // so the old entry goes and the new spelling moves to the front.
    prefs.addRecentFile(QStringLiteral("c:/jobs/SIGN.ztrl2"));
    // Stops the test on a wrong size, since at() below needs both entries to exist.
    ASSERT_EQ(prefs.recentFiles.size(), 2);
    EXPECT_EQ(prefs.recentFiles.at(0), QStringLiteral("c:/jobs/SIGN.ztrl2"));
    EXPECT_EQ(prefs.recentFiles.at(1), QStringLiteral("/home/a/other.ztrl2"));

    // A marker that shows a refused index leaves the output argument alone. The indexes -1 and 2
    // lie just outside the valid 0 and 1.
    QString out = QStringLiteral("untouched");
    EXPECT_FALSE(prefs.recentFile(-1, out));
    EXPECT_FALSE(prefs.recentFile(2, out));
    EXPECT_EQ(out, QStringLiteral("untouched"));
    EXPECT_TRUE(prefs.recentFile(1, out));
    EXPECT_EQ(out, QStringLiteral("/home/a/other.ztrl2"));
}

TEST(PrefsRecord, TwentyFifthRecentFileDropsTheOldest)
{
    Prefs prefs;
    // The paths all differ, so the limit of 24 is what removes an entry: after numbers 0 to 24,
    // number 0 is gone and 1 is last.
    for (int i = 0; i < 25; ++i)
        prefs.addRecentFile(QStringLiteral("/p/%1.ztrl2").arg(i));
    EXPECT_EQ(prefs.recentFiles.size(), 24);
    EXPECT_EQ(prefs.recentFiles.first(), QStringLiteral("/p/24.ztrl2"));
    EXPECT_EQ(prefs.recentFiles.last(), QStringLiteral("/p/1.ztrl2"));
    QString out;
    // Index 24 is one past the last valid index, 23.
    EXPECT_FALSE(prefs.recentFile(24, out));
}

TEST(PrefsRecord, RecentFontsAreNewestFirstAndKeepThree)
{
    // Writes the list as "kind:name" pairs in stored order, so one comparison covers order, length
    // and content.
    auto names = [](const Prefs &p) {
        QStringList out;
        for (const PrefsFontEntry &e : p.fontRecents)
            out << QStringLiteral("%1:%2").arg(e.kind).arg(e.name);
        return out.join(QLatin1Char(' '));
    };
    Prefs prefs;
    prefs.addRecentFont({0, QStringLiteral("arial")});
    prefs.addRecentFont({0, QStringLiteral("dejavu sans")});
    EXPECT_EQ(names(prefs), QStringLiteral("0:dejavu sans 0:arial"));
    // Already listed (kind bits other than SHX do not count): the order stays.
    prefs.addRecentFont({0x80, QStringLiteral("arial")});
    // Unlike a recent file, a font that is already listed does not move to the front, and its
    // stored kind stays 0.
    EXPECT_EQ(names(prefs), QStringLiteral("0:dejavu sans 0:arial"));
    // An SHX font of the same name is another font.
    prefs.addRecentFont({2, QStringLiteral("arial")});
    EXPECT_EQ(names(prefs), QStringLiteral("2:arial 0:dejavu sans 0:arial"));
    // A fourth drops the oldest.
    prefs.addRecentFont({0, QStringLiteral("courier")});
    EXPECT_EQ(names(prefs), QStringLiteral("0:courier 2:arial 0:dejavu sans"));
    // The name is compared with its letter case.
    prefs.addRecentFont({0, QStringLiteral("Courier")});
    // Both spellings are kept as separate fonts, which pushes out dejavu sans, by now the oldest.
    EXPECT_EQ(names(prefs), QStringLiteral("0:Courier 0:courier 2:arial"));
}

namespace {

// Prints the kind as a plain number, so an entry wrongly stored with kind 0x80 would show up as
// 128.
QString fontEntries(const QVector<PrefsFontEntry> &list)
{
    QStringList out;
    for (const PrefsFontEntry &e : list)
        out << QStringLiteral("%1:%2").arg(e.kind).arg(e.name);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Favourites and hidden fonts share one behaviour: sorted without regard to case, no doubles.
TEST(PrefsRecord, FavoriteAndHiddenFontsStaySortedAndSingle)
{
    // Member pointers let the same steps run on both lists. In the calls below the outer
    // parentheses are needed because a call binds tighter than the .* operator.
    struct List
    {
        const char *name;
        void (Prefs::*add)(const PrefsFontEntry &);
        void (Prefs::*remove)(const PrefsFontEntry &);
        bool (Prefs::*holds)(const PrefsFontEntry &) const;
        QVector<PrefsFontEntry> Prefs::*list;
    } const lists[] = {
        {"favourites", &Prefs::addFavoriteFont, &Prefs::removeFavoriteFont, &Prefs::isFavoriteFont, &Prefs::fontFavorites},
        {"hidden", &Prefs::addHiddenFont, &Prefs::removeHiddenFont, &Prefs::isHiddenFont, &Prefs::fontsHidden},
    };
    for (const List &l : lists) {
        SCOPED_TRACE(l.name);
        Prefs prefs;
        (prefs.*l.add)({0, QStringLiteral("Verdana")});
        (prefs.*l.add)({2, QStringLiteral("romans")});
        (prefs.*l.add)({0, QStringLiteral("arial")});
        (prefs.*l.add)({0x80, QStringLiteral("Verdana")}); // the same font: not added again
        (prefs.*l.add)({2, QStringLiteral("Arial")});
        // Sorting by character code would put Verdana before arial. Both arial and Arial remain,
        // as they differ in the SHX bit and in letter case.
        EXPECT_EQ(fontEntries(prefs.*l.list), QStringLiteral("0:arial 2:Arial 2:romans 0:Verdana"));

        EXPECT_TRUE((prefs.*l.holds)({0, QStringLiteral("arial")}));
        EXPECT_FALSE((prefs.*l.holds)({2, QStringLiteral("arial")}));  // the SHX bit counts
        EXPECT_FALSE((prefs.*l.holds)({0, QStringLiteral("Romans")})); // and the letter case
        // 0x82 has the SHX bit (2) set and its other bit is ignored, so it matches the stored kind
        // 2.
        EXPECT_TRUE((prefs.*l.holds)({0x82, QStringLiteral("romans")}));

        (prefs.*l.remove)({0x80, QStringLiteral("arial")});
        // Removal matches by the same rule as lookup: 0x80 removes the entry of kind 0 and leaves
        // the SHX font Arial.
        EXPECT_EQ(fontEntries(prefs.*l.list), QStringLiteral("2:Arial 2:romans 0:Verdana"));
        (prefs.*l.remove)({0, QStringLiteral("absent")});
        // Removing a font that is not listed changes nothing.
        EXPECT_EQ((prefs.*l.list).size(), 3);
    }
}

// The hidden list read from a hand-edited file need not be sorted.
TEST(PrefsRecord, HiddenFontsAreFoundInAnUnsortedList)
{
    Prefs prefs;
    // A lower-bound search, which relies on order, would stop for Arial at Zapf, the first entry
    // not below it, and miss the font. Lookup must not depend on sorting here.
    prefs.fontsHidden = {{0, QStringLiteral("Zapf")}, {0, QStringLiteral("Arial")}, {2, QStringLiteral("M")}};
    EXPECT_TRUE(prefs.isHiddenFont({0, QStringLiteral("Arial")}));
    EXPECT_TRUE(prefs.isHiddenFont({2, QStringLiteral("M")}));
    EXPECT_FALSE(prefs.isHiddenFont({0, QStringLiteral("M")}));
    // An empty list hides nothing.
    EXPECT_FALSE(Prefs().isHiddenFont({0, QStringLiteral("Arial")}));
}

TEST(PrefsRecord, AssignmentKeepsHandleSwitchesUnlessTheSourceSavesThem)
{
    Prefs source;
    // Both handle switches start as true, so false in the target could come from the source alone.
    source.showScaleHandles = false;
    source.showShearHandles = false;
    source.simpleMode = true;

    Prefs target;
    target = source;
    // Proves that the assignment took place, so the unchanged handle switches below are a
    // deliberate exception.
    EXPECT_TRUE(target.simpleMode);
    EXPECT_TRUE(target.showScaleHandles);
    EXPECT_TRUE(target.showShearHandles);

    // The flag of the source decides: the target's own had not been set when this assignment
    // began.
    source.saveDragHandleStates = true;
    target = source;
    EXPECT_FALSE(target.showScaleHandles);
    EXPECT_FALSE(target.showShearHandles);
}

TEST(PrefsRecord, AssignmentCopiesDevicesDeeplyAndLeavesRunTimeOnlyValues)
{
    Prefs source;
    auto *device = new DeviceProfile;
    device->Name = QStringLiteral("GRBL");
    device->GUID = QStringLiteral("abc");
    device->Settings.insert(QStringLiteral("AlignH"), 1);
    source.deviceList.append(device);
    // From here the source gets values of two groups: those that assignment copies, and the
    // calibration values and shareImages, which it leaves alone.
    source.mirrorX = true;
    source.moveDockX = 12.5f;
    source.showSystemFonts = true;
    source.calibrationAxis = QStringLiteral("Y");
    source.calibrationDistances.insert(QStringLiteral("Y"), 100.0);
    source.shareImages = false;
    // The length is given because the bytes are data, not text ending in a zero.
    source.windowState = QByteArray("\x01\x02", 2);
    source.fontFavorites.append(PrefsFontEntry{2, QStringLiteral("simplex.shx")});

    Prefs target;
    target.deviceList.append(new DeviceProfile); // must be deleted, not kept or leaked
    target = source;
    ASSERT_EQ(target.deviceList.size(), 1);
    // A different pointer with equal contents means a deep copy, so the two records do not share
    // one device.
    EXPECT_NE(target.deviceList.first(), device);
    EXPECT_EQ(target.deviceList.first()->GUID, QStringLiteral("abc"));
    EXPECT_EQ(target.deviceList.first()->Settings, device->Settings);
    EXPECT_TRUE(target.mirrorX);
    EXPECT_FLOAT_EQ(target.moveDockX, 12.5f);
    EXPECT_TRUE(target.showSystemFonts);
    EXPECT_EQ(target.windowState, source.windowState);
    EXPECT_EQ(target.fontFavorites, source.fontFavorites);
    // The target keeps its own initial values here, although the source holds "Y", a distance and
    // false.
    EXPECT_EQ(target.calibrationAxis, QStringLiteral("X"));
    EXPECT_TRUE(target.calibrationDistances.isEmpty());
    EXPECT_TRUE(target.shareImages);

    // The reference gives a true self-assignment without the compiler warning that a plain one can
    // raise. Deleting the target's devices before copying would destroy the very devices to be
    // copied.
    const Prefs &same = target;
    target = same;
    EXPECT_EQ(target.deviceList.size(), 1) << "self-assignment keeps the devices";
}

} // namespace
