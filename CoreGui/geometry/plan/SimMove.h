#pragma once

#include "Point2.h"

// One straight move in the estimator's look-ahead buffer; speeds squared.
struct SimMove
{
    float entrySpeedSq = 0.0f;
    float maxEntrySpeedSq = 0.0f;
    float nominalSpeedSq = 0.0f;
    float acceleration = 0.0f;
    float length = 0.0f;
    float power = -1.0f;        // -1 for a move with the laser off
    Point2 start;
    Point2 end;
    int item = 0;
    int pass = 0;
    int primitive = 0;          // bit 31: a generated move that ends at the primitive's end
};
