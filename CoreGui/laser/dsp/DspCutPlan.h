#pragma once

#include <QtCore/QRectF>
#include <QtCore/QVector>

// The cut plan as the DSP job encoders read it: output layers with the values of their first
// sub-layer, and output paths of straight segments in plan order. Filled from the planner's
// output before encoding, so the encoders stay testable from plain values.

struct DspSubLayer
{
    int type = 0; // 0 line cut, 1 scan, 2 offset fill, 3 scan and cut, 4 image, 5 tool
    float speedMmS = 100.0f;
    bool defaultSpeed = false;
    float minPower = 0.0f; // percent
    float maxPower = 0.0f;
    float minPower2 = 0.0f;
    float maxPower2 = 0.0f;
    bool defaultPower1 = false;
    bool defaultPower2 = false;
    bool enableLaser1 = true;
    bool enableLaser2 = false;
    int frequencyHz = 20000;
    bool overrideFrequency = false;
    float angleDeg = 0.0f;
    bool bidir = true;
    bool runBlower = true;
    bool autoBlower = false;
    int PPI = 200; // pulses per inch
    bool enablePPI = false;
    float zOffset = 0.0f;
    float uOffset = 0.0f;
    int numPasses = 1;
    float zPerPass = 0.0f;
    float startDelayMs = 0.0f;
    float endDelayMs = 0.0f;
    float throughPower = 0.0f;
    bool enableCutThroughStart = false;
    bool enableCutThroughEnd = false;
    bool dotMode = false;
    float dotTimeMs = 0.0f;
    float overcutMm = 0.0f;
};

struct DspCutLayer
{
    int priority = 0;      // output layer number
    int subLayerIndex = 0; // above 0 for an extra pass made from a further sub-layer
    quintptr sourceId = 0; // identifies the document setting the layer was made from
    quint32 colorRgb = 0;  // 0x00RRGGBB
    bool hasCutSubLayer = false;
    int ditherMode = 4;  // image mode; 9 is grayscale
    int planIndex = -1;  // position in the planner's setting list, -1 when not in it
    DspSubLayer main;
};

struct DspCutVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float powerFraction = 1.0f; // of the segment that ends at this vertex
};

struct DspCutPrim
{
    int start = 0;
    int end = 0;
};

struct DspCutPath
{
    int shapeType = 0; // 0 is a path; the encoders skip other kinds
    int layer = -1;    // index into DspCutPlan::layers
    QVector<DspCutVertex> vertices;
    QVector<DspCutPrim> prims;
    bool imageScan = false;
    float scanAngleDeg = 0.0f;
    bool closed = false;
    QRectF bounds; // world bounds, mm

    // Bounds of the vertices, for paths built by hand.
    void updateBounds();
};

struct DspCutPlan
{
    QVector<DspCutLayer> layers;
    QVector<DspCutPath> paths;
};
