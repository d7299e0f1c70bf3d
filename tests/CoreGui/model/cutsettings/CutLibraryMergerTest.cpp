// Merging two library files: statuses and settings per mode, locked pairs, unique suffixed
// copies and failed loads.
#include "CutLibrary.h"
#include "CutLibraryMerger.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The speed differs between the two sides of a conflict, so it tells which file a merged setting
// came from.
CutSetting speedSetting(float speed)
{
    CutSetting s;
    s.subLayers.first().speed = speed;
    return s;
}

struct Row
{
    QString path;
    int status;
    float speed;
    // Exact float comparison works here because the speeds are small whole numbers.
    bool operator==(const Row &o) const { return path == o.path && status == o.status && speed == o.speed; }
};

// Lets a failed comparison print readable rows.
std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << qPrintable(r.path) << " status " << r.status << " speed " << r.speed;
}

// Sorts by path, so the expected lists do not depend on the ids the merge hands out. '/' sorts
// before '_', which puts "Ply/3.0000/L" ahead of "Ply_New/3.0000/D".
QVector<Row> rowsOf(const CutLibraryMerger &m)
{
    QMap<QString, Row> sorted;
    for (const CutLibraryEntry *e : m.result->entriesById) {
        // A second entry with the same path would silently replace the first in the map, so it is
        // reported here.
        EXPECT_FALSE(sorted.contains(e->path())) << "path twice: " << qPrintable(e->path());
        sorted.insert(e->path(), {e->path(), m.entryStatus.value(e), e->setting.subLayers.first().speed});
    }
    return sorted.values().toVector();
}

class CutLibraryMergerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A and B each exist on one side. C has equal settings but a different lock, D differs in
        // speed, and L differs while locked on both sides. Both libraries go through real files,
        // as the merger loads by path.
        CutLibrary mine;
        mine.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("A"), QString(), speedSetting(10), false);
        mine.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("C"), QString(), speedSetting(30), false);
        mine.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("D"), QString(), speedSetting(40), false);
        mine.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("L"), QString(), speedSetting(50), true);
        ASSERT_TRUE(mine.save(yours));
        CutLibrary other;
        other.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("B"), QString(), speedSetting(20), false);
        other.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("C"), QString(), speedSetting(30), true);
        other.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("D"), QString(), speedSetting(44), false);
        other.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("L"), QString(), speedSetting(55), true);
        ASSERT_TRUE(other.save(theirs));
    }
    QTemporaryDir dir;
    // These initialisers read dir, so dir must stay declared above them.
    QString yours = dir.path() + QStringLiteral("/yours.czt");
    QString theirs = dir.path() + QStringLiteral("/theirs.czt");
};

} // namespace

TEST_F(CutLibraryMergerTest, EveryModeResolvesDifferingPairsItsWay)
{
    // These rows are the same in each mode. C counts as equal although its lock differs, and the
    // locked pair takes the new speed 55 whatever the mode.
    const Row a{"Ply/3.0000/A", 1, 10}, b{"Ply/3.0000/B", 2, 20}, c{"Ply/3.0000/C", 1, 30},
        lockedPair{"Ply/3.0000/L", 6, 55};
    struct Case
    {
        int mode;
        QVector<Row> expected;
    };
    const Case cases[] = {
        {CutLibraryMerger::KeepNew, {a, b, c, {"Ply/3.0000/D", 6, 44}, lockedPair}},
        {CutLibraryMerger::RenameNew, {a, b, c, {"Ply/3.0000/D", 1, 40}, lockedPair, {"Ply_New/3.0000/D", 10, 44}}},
        {CutLibraryMerger::KeepOriginal, {a, b, c, {"Ply/3.0000/D", 5, 40}, lockedPair}},
        {CutLibraryMerger::RenameOriginal,
         {a, b, c, {"Ply/3.0000/D", 2, 44}, lockedPair, {"Ply_Orig/3.0000/D", 9, 40}}},
    };
    // Loaded once for the four modes: each merge has to start again from the two loaded libraries,
    // not from the previous result.
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.loadBoth(yours, theirs));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        merger.merge(c.mode);
        EXPECT_EQ(rowsOf(merger), c.expected);
        EXPECT_TRUE(merger.result->filePath.isEmpty());
        EXPECT_TRUE(merger.result->displayName.isEmpty());
    }
}

TEST_F(CutLibraryMergerTest, SuffixedCopiesStayUniqueWhenTheNameIsTaken)
{
    CutLibrary mine;
    ASSERT_TRUE(mine.load(yours));
    // Occupies the path that the renamed copy of D would get, so the merge has to move on to
    // "Ply_New2".
    mine.addEntry(QStringLiteral("Ply_New"), 3.0f, QStringLiteral("D"), QString(), speedSetting(1), false);
    ASSERT_TRUE(mine.save(yours));
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.loadBoth(yours, theirs));
    merger.merge(CutLibraryMerger::RenameNew);
    const QVector<Row> rows = rowsOf(merger);
    EXPECT_TRUE(rows.contains(Row{"Ply_New/3.0000/D", 1, 1}));
    EXPECT_TRUE(rows.contains(Row{"Ply_New2/3.0000/D", 10, 44}));
}

TEST_F(CutLibraryMergerTest, MergingWithItselfKeepsEverythingAsYours)
{
    CutLibraryMerger merger;
    ASSERT_TRUE(merger.loadBoth(yours, yours));
    // With no differing pair the mode has nothing to decide, so each one must give the same four
    // entries.
    for (int mode = 0; mode < 4; ++mode) {
        merger.merge(mode);
        ASSERT_EQ(merger.result->entriesById.size(), 4);
        for (const CutLibraryEntry *e : merger.result->entriesById)
            EXPECT_EQ(merger.entryStatus.value(e), 1) << qPrintable(e->path());
    }
}

TEST_F(CutLibraryMergerTest, AFailedLoadSaysWhy)
{
    struct Case
    {
        const char *name;
        QString first, second;
    };
    const Case cases[] = {
        {"library without a file", QString(), theirs},
        {"missing new file", yours, dir.path() + QStringLiteral("/none.czt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new merger per case, so a message left by the first cannot satisfy the second.
        CutLibraryMerger merger;
        EXPECT_FALSE(merger.loadBoth(c.first, c.second));
        EXPECT_FALSE(merger.loadMessage.isEmpty());
    }
}
