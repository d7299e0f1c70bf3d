/*
 * Checks the overlap search on boxes in both its forms, pairs within one list and pairs between
 * two lists. Hand-made cases pin down touching edges, NaN and the order of the result; random
 * boxes are then compared with a search that tries every pair. Whole vectors are compared, so
 * pairs must come by ascending first index, then second, with none given twice.
 */
#include "BoxOverlaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using Pairs = QVector<QPair<int, int>>;

// What the sweep must equal: every pair tried.
Pairs allPairsMeeting(const QVector<OverlapBox> &a, const QVector<OverlapBox> &b)
{
    Pairs out;
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < b.size(); ++j)
            if (a[i].minX <= b[j].maxX && b[j].minX <= a[i].maxX && a[i].minY <= b[j].maxY
                && b[j].minY <= a[i].maxY)
                out.append({i, j});
    return out;
}

} // namespace

TEST(BoxOverlaps, HandCases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *what;
        QVector<OverlapBox> boxes;
        Pairs pairs;
    };
    // A comparison with NaN is false, so in the last case box 1 drops out while boxes 0 and 2
    // still meet.
    const Case cases[] = {
        {"none", {}, {}},
        {"one box", {{0, 0, 1, 1}}, {}},
        {"apart in x", {{0, 0, 1, 1}, {2, 0, 3, 1}}, {}},
        {"meeting in x, apart in y", {{0, 0, 1, 1}, {0.5f, 2, 3, 3}}, {}},
        {"edges touching", {{0, 0, 1, 1}, {1, 1, 2, 2}}, {{0, 1}}},
        {"later box further left", {{5, 0, 6, 1}, {0, 0, 5.5f, 1}}, {{0, 1}}},
        {"one holds two", {{0, 0, 10, 10}, {1, 1, 2, 2}, {8, 8, 9, 9}}, {{0, 1}, {0, 2}}},
        {"NaN meets nothing", {{0, 0, 1, 1}, {nan, 0, 1, 1}, {0, 0, 1, 1}}, {{0, 2}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OverlappingBoxPairs(c.boxes), c.pairs) << c.what;
    // Box 1 of the first list shares y = 3 with box 0 of the second and the single point (3, 3)
    // with box 1.
    EXPECT_EQ(OverlappingBoxPairs({{0, 0, 1, 1}, {3, 3, 4, 4}}, {{3.5f, 0, 4, 3}, {0.5f, 0.5f, 3, 3}}),
              (Pairs{{0, 1}, {1, 0}, {1, 1}}));
}

TEST(BoxOverlaps, RandomBoxesGiveThePairsOfTheFullSearch)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0, 100), size(0, 12);
    auto boxes = [&](int n) {
        QVector<OverlapBox> out;
        for (int i = 0; i < n; ++i) {
            const float x = at(rng), y = at(rng);
            // Whole numbers make ties of left edges and touching edges common.
            out.append({std::round(x), std::round(y), std::round(x + size(rng)), std::round(y + size(rng))});
        }
        return out;
    };
    for (int round = 0; round < 20; ++round) {
        const QVector<OverlapBox> a = boxes(60), b = boxes(45);
        EXPECT_EQ(OverlappingBoxPairs(a, b), allPairsMeeting(a, b));
        // Searching a list against itself also gives (i, i) and both (i, j) and (j, i); keeping
        // first < second leaves each pair once.
        Pairs within;
        for (const QPair<int, int> &p : allPairsMeeting(a, a))
            if (p.first < p.second)
                within.append(p);
        EXPECT_EQ(OverlappingBoxPairs(a), within);
    }
}
