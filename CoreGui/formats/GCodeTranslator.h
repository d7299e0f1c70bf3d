#pragma once

#include "Point2.h"
#include "Translator.h"

#include <QtGlobal>

class PathShape;

// Reads the cutting moves of a laser G-code file, lines and arcs, into one path; travel moves
// and dwells only move (or keep) the tracked position.
class GCodeTranslator : public Translator
{
public:
    enum NullReason { Null_None, Null_Empty, Null_NoCuts, Null_Limit };

    QString formatName() const override { return QStringLiteral("GCode File"); }
    Shape *importShapes(const char *data, qint64 length) override;

    quint64 readPos = 0;
    quint64 length = 0;
    const char *data = nullptr;
    quint8 motionMode = 0;
    bool relative = false;
    bool metric = false;
    quint8 laserMode = 0;
    float power = 0.0f;
    double x = 0, y = 0, z = 0;
    bool arcCentreAbsolute = false;   // G90.1: I and J name the centre, not its offset

    // Bad-input limits; the fuzzer lowers them.
    qint64 maxBytes = qint64(256) << 20;
    qint64 maxVertices = 20000000;

    NullReason nullReason = Null_None;

private:
    struct ArcWords
    {
        double i = 0, j = 0, r = 0;
        bool iGiven = false, jGiven = false, rGiven = false;
    };

    void readLine(const char *begin, const char *end);
    void segment(Point2 from, Point2 to);
    bool arc(const double target[2], const ArcWords &words, bool cutting);
    void readGCode(float value, bool &dwell);
    // Why a file of moves gave no cut, for the user.
    QString noCutsMessage() const;

    PathShape *path = nullptr;
    bool fanIsLaser = false;
    bool boundsSeen = false;
    bool stopped = false;
    // What the moves of the file were, for the reason a file gave no cut.
    bool moved = false;        // a move of any kind
    bool laserTurnedOn = false;
    bool feedMoved = false;    // a G1, G2 or G3 move
    bool feedMovedOn = false;  // ... made with the laser on
};
