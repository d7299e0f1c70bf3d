#pragma once

// Which ruler ticks carry a label: every tick when the labels fit between them, else every
// second, fourth, … so that the widest label keeps a gap to the next one.
class RulerLabels
{
public:
    // tickPixels: the screen distance of two ticks. labelPixels: the widest label's extent
    // along the ruler. The result is the number of ticks from one label to the next, at least 1.
    static int every(double tickPixels, double labelPixels, double gapPixels = 8.0);
    // Whether the tick at index (world position / tick spacing, rounded) carries a label.
    static bool labelled(long long index, int every) { return every <= 1 || index % every == 0; }
    // Whether a label of the given extent, centred at centre on a ruler of the given length,
    // stays clear of the bands at both ends where the other ruler's labels are drawn.
    static bool clearOfEnds(double centre, double extent, double length, double band)
    {
        return centre - extent / 2 >= band && centre + extent / 2 <= length - band;
    }
};
