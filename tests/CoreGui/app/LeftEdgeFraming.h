#pragma once

// Live framing of a design on a 110 mm galvo field's left edge, for the window tests of each
// board: the design, the device's red-dot settings, what each frame kind traces on the board and
// the check of what the board took. A jump to x 0 was read as a traced point: the red light went
// to the negated y, out of the field, and a shape framed after another began no contour.
#include "FrameAdvanced.h"
#include "WaitFor.h"

#include <QByteArray>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace left_edge {

// A 20 x 10 mm rectangle at (0, 0) and a line from (0, 15) to (0, 25), which is framed first (its
// start lies nearer the origin than the rectangle's first corner, (20, 0)).
inline const QByteArray Project = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                  "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                  "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"10\" Cr=\"0\">"
                                  "<XForm>1 0 0 1 10 5</XForm></Shape>"
                                  "<Shape Type=\"Path\" CutIndex=\"0\"><VertList>V0 15V0 25</VertList>"
                                  "<PrimList>L0 1</PrimList></Shape></ZentrelProject>\n";

// The device settings' red-dot offset and scale, as members of its "Settings" object.
inline const char *const RedDotSettings =
    R"("RedDotOffsetX": 2, "RedDotOffsetY": -3, "RedDotScaleX": 0.9, "RedDotScaleY": 0.8)";

// A point the board took, mm about the lens centre.
struct BoardPoint
{
    double xMm = 0, yMm = 0;
};
// The jump onto a contour, then the points traced from it.
using BoardContour = std::vector<BoardPoint>;

struct BoardBox
{
    double left, bottom, right, top;
};

// What one contour should be: the jump's target and the box of all its points.
struct Expected
{
    BoardPoint jump;
    BoardBox box;
};

struct Frame
{
    const char *name;
    const char *button;
    bool individually, outsideOnly;
    std::vector<Expected> contours; // one round, in framing order
};

// On the board, mm about the lens centre: (x + 2 - 55) x 0.9 and (y - 3 - 55) x 0.8 (the field's
// centre, the red-dot offset and scale), so x 0 is -47.7 and x 20 is -29.7; the rectangle's y
// 0..10 is -46.4..-38.4 and the line's y 15..25 is -34.4..-26.4. A box begins at its lower left
// corner, a hull at its point of largest x (of largest y among those) and a contour at the path's
// first vertex: the line's (0, 15), the rectangle's lower right (20, 0).
inline std::vector<Frame> frames()
{
    const BoardBox line{-47.7, -34.4, -47.7, -26.4}, rect{-47.7, -46.4, -29.7, -38.4},
        both{-47.7, -46.4, -29.7, -26.4};
    return {
        {"bounds, individually: the boxes", "pbFrame", true, true, {{{-47.7, -34.4}, line}, {{-47.7, -46.4}, rect}}},
        {"bounds of the job", "pbFrame", false, true, {{{-47.7, -46.4}, both}}},
        {"hulls, individually", "pbOFrame", true, true, {{{-47.7, -26.4}, line}, {{-29.7, -38.4}, rect}}},
        {"hull of the job", "pbOFrame", false, true, {{{-29.7, -38.4}, both}}},
        {"outer contours", "pbCFrame", true, true, {{{-47.7, -34.4}, line}, {{-29.7, -46.4}, rect}}},
        {"all contours", "pbCFrame", true, false, {{{-47.7, -34.4}, line}, {{-29.7, -46.4}, rect}}},
    };
}

// What the board took since clearBoard(): how often it dropped the list in hand (a stop), and
// the contours of the list it took after the last drop, each complete (followed by the next jump).
struct BoardRecord
{
    int drops = 0;
    std::vector<BoardContour> contours;
};

// In the open dialog, each frame picked as the user does; what the light traces of it, two rounds
// or more, is kept. The board's record tells when the new outline is in hand: a frame that changes
// the outline first stops the one traced, and whatever the board took before that stop (however
// late its record shows it) is the old outline's. A fixed wait before clearing the record let a
// busy machine count the old outline's contours, or clear the new one's.
inline std::vector<std::vector<BoardContour>> frameEach(FrameAdvanced *d, const std::vector<Frame> &list,
                                                        const std::function<void()> &clearBoard,
                                                        const std::function<BoardRecord()> &record)
{
    std::vector<std::vector<BoardContour>> seen(list.size());
    // The dialog's first outline is on the board: a frame that keeps it sends nothing new.
    if (!waitFor([&] { return !record().contours.empty(); }))
        return seen;
    for (std::size_t r = 0; r < list.size(); ++r) {
        clearBoard();
        const FrameOutlines::List *before = d->selectedOutline();
        d->findChild<QCheckBox *>(QStringLiteral("cbIndividually"))->setChecked(list[r].individually);
        d->findChild<QCheckBox *>(QStringLiteral("cbOutsideOnly"))->setChecked(list[r].outsideOnly);
        d->findChild<QPushButton *>(QLatin1String(list[r].button))->click();
        // The dialog's next tick sends the new outline and starts the light on it.
        const bool changed = d->selectedOutline() != before;
        const std::size_t wanted = 2 * list[r].contours.size();
        BoardRecord now;
        waitFor([&] {
            now = record();
            return (!changed || now.drops > 0) && now.contours.size() >= wanted;
        });
        seen[r] = now.contours;
    }
    return seen;
}

// Every contour the board traced is the frame's next in framing order: its jump lands on the
// expected point and its points span the expected box. The first that differs is told per frame.
inline void expectTheRounds(const std::vector<Frame> &list, const std::vector<std::vector<BoardContour>> &seen)
{
    constexpr double Tolerance = 0.01; // a board unit is 110 / 65535 mm
    const auto near = [](BoardPoint p, BoardPoint q) {
        return std::abs(p.xMm - q.xMm) < Tolerance && std::abs(p.yMm - q.yMm) < Tolerance;
    };
    for (std::size_t r = 0; r < list.size(); ++r) {
        const Frame &frame = list[r];
        const std::vector<Expected> &expected = frame.contours;
        if (seen[r].size() < 2 * expected.size() || seen[r][0].empty()) {
            ADD_FAILURE() << frame.name << ": " << seen[r].size() << " contours traced";
            continue;
        }
        // The rounds may be caught at any contour; from there they follow the framing order.
        const BoardPoint start = seen[r][0][0];
        std::size_t first = 0;
        while (first < expected.size() && !near(start, expected[first].jump))
            ++first;
        if (first == expected.size()) {
            ADD_FAILURE() << frame.name << ": a jump to " << start.xMm << ", " << start.yMm;
            continue;
        }
        for (std::size_t k = 0; k < seen[r].size(); ++k) {
            const Expected &want = expected[(first + k) % expected.size()];
            const BoardContour &contour = seen[r][k];
            const BoardPoint jump = contour.empty() ? BoardPoint{1e9, 1e9} : contour.front();
            BoardBox box{jump.xMm, jump.yMm, jump.xMm, jump.yMm};
            for (const BoardPoint &p : contour)
                box = {std::min(box.left, p.xMm), std::min(box.bottom, p.yMm), std::max(box.right, p.xMm),
                       std::max(box.top, p.yMm)};
            if (!near(jump, want.jump) || !near({box.left, box.bottom}, {want.box.left, want.box.bottom})
                || !near({box.right, box.top}, {want.box.right, want.box.top})) {
                ADD_FAILURE() << frame.name << ", contour " << k << ": a jump to " << jump.xMm << ", " << jump.yMm
                              << ", traced over " << box.left << ", " << box.bottom << " to " << box.right << ", "
                              << box.top;
                break;
            }
        }
    }
}

} // namespace left_edge
