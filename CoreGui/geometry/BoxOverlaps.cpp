/*
 * Finds overlapping boxes by sorting them on their left edge and testing only those whose x ranges
 * meet. Both variants sort index lists rather than the boxes, so the pairs refer to positions in
 * the caller's lists, and a final sort replaces the sweep order with index order.
 */
#include "BoxOverlaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A NaN would make the comparison by left edge inconsistent, which std::stable_sort does not
// allow, so such boxes are left out before sorting.
bool boxIsUsable(const OverlapBox &b)
{
    return !std::isnan(b.minX) && !std::isnan(b.maxX) && !std::isnan(b.minY) && !std::isnan(b.maxY);
}

bool rangesMeetInY(const OverlapBox &a, const OverlapBox &b)
{
    return a.minY <= b.maxY && b.minY <= a.maxY;
}

// The usable boxes' indices by their left edge.
std::vector<int> byLeftEdge(const QVector<OverlapBox> &boxes)
{
    std::vector<int> order;
    order.reserve(size_t(boxes.size()));
    for (int i = 0; i < boxes.size(); ++i)
        if (boxIsUsable(boxes.at(i)))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int l, int r) { return boxes.at(l).minX < boxes.at(r).minX; });
    return order;
}

void sortPairs(QVector<QPair<int, int>> &pairs)
{
    std::sort(pairs.begin(), pairs.end());
}

} // namespace

QVector<QPair<int, int>> OverlappingBoxPairs(const QVector<OverlapBox> &boxes)
{
    QVector<QPair<int, int>> pairs;
    const std::vector<int> order = byLeftEdge(boxes);
    for (size_t p = 0; p < order.size(); ++p) {
        const OverlapBox &a = boxes.at(order[p]);
        // Left edges ascend, so the first box that starts beyond a's right edge ends the search:
        // with a from 0 to 5, a box starting at 5 is tested and one starting at 6 stops the loop.
        for (size_t q = p + 1; q < order.size() && boxes.at(order[q]).minX <= a.maxX; ++q) {
            if (!rangesMeetInY(a, boxes.at(order[q])))
                continue;
            pairs.append(qMakePair(std::min(order[p], order[q]), std::max(order[p], order[q])));
        }
    }
    sortPairs(pairs);
    return pairs;
}

QVector<QPair<int, int>> OverlappingBoxPairs(const QVector<OverlapBox> &a, const QVector<OverlapBox> &b)
{
    QVector<QPair<int, int>> pairs;
    const std::vector<int> oa = byLeftEdge(a), ob = byLeftEdge(b);
    size_t i = 0, j = 0;
    // Whichever box starts first meets every box of the other list that starts before it ends.
    while (i < oa.size() && j < ob.size()) {
        // Each pair is found once, by the box that starts first; on equal left edges the box from
        // a goes first. Advancing past it loses nothing, as its partners among the remaining boxes
        // have just been listed.
        if (a.at(oa[i]).minX <= b.at(ob[j]).minX) {
            const OverlapBox &box = a.at(oa[i]);
            for (size_t k = j; k < ob.size() && b.at(ob[k]).minX <= box.maxX; ++k)
                if (rangesMeetInY(box, b.at(ob[k])))
                    pairs.append(qMakePair(oa[i], ob[k]));
            ++i;
        } else {
            const OverlapBox &box = b.at(ob[j]);
            for (size_t k = i; k < oa.size() && a.at(oa[k]).minX <= box.maxX; ++k)
                if (rangesMeetInY(box, a.at(oa[k])))
                    pairs.append(qMakePair(oa[k], ob[j]));
            ++j;
        }
    }
    sortPairs(pairs);
    return pairs;
}
