#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

class QJsonObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// One pass of a cut layer: its cut type and every value the machine needs for that pass.
class SubLayer
{
public:
    SubLayer() = default;
    SubLayer(const SubLayer &) = default;
    SubLayer(SubLayer &&) = default;
    SubLayer &operator=(const SubLayer &) = default;
    SubLayer &operator=(SubLayer &&) = default;

    // Field ids (see CutSetting::diff) of the values in which the two differ.
    QVector<int> diff(const SubLayer &other) const;

    // Sets the fields that a machine profile may not share back to their defaults.
    void resetMachineDefaults();

    // Writes the value elements into the current element; index >= 0 first writes the
    // "type" and "index" attributes of a just opened "SubLayer" element.
    void writeXml(QXmlStreamWriter &writer, int index) const;
    // Reads a "SubLayer" element; answers its "index" attribute (0 when missing or bad).
    int readXml(QXmlStreamReader &reader);
    // Stores the value of the current element when its name is a sub-layer key.
    bool readXmlValue(QXmlStreamReader &reader);
    // The same with the key given apart from the element name (old prefixed keys).
    bool readXmlValue(QXmlStreamReader &reader, QStringView key);

    // JSON object form: the same keys; "index" only when index >= 0.
    void writeJson(QJsonObject &object, int index) const;
    // Answers the object's "index" (-1 when missing or not a number).
    int readJson(const QJsonObject &object);
    // Reads the old second-pass keys of a "Scan+Cut" layer object.
    void readOldPassJson(const QJsonObject &object);

    int type = 0;
    bool suboutput = true;
    float minPower = 20.0f;
    float maxPower = 20.0f;
    float minPower2 = 20.0f;
    float maxPower2 = 20.0f;
    bool enableLaser1 = true;
    bool enableLaser2 = false;
    bool defaultPower1 = false;
    bool defaultPower2 = false;
    bool defaultSpeed = false;
    int frequency = 20000;
    bool overrideFrequency = false;
    float speed = 100.0f;
    float kerf = 0.0f;
    float zOffset = 0.0f;
    float uOffset = 0.0f;
    int numPasses = 1;
    float zPerPass = 0.0f;
    float startDelay = 0.0f;
    float endDelay = 0.0f;
    float throughPower = 0.0f;
    float throughPower2 = 0.0f;
    bool enableCutThroughStart = false;
    bool enableCutThroughEnd = false;
    bool perforate = false;
    float perfLen = 0.1f;
    float perfSkip = 0.1f;
    bool dotMode = false;
    float dotTime = 0.0f;
    float dotSpacing = 0.1f;
    int PPI = 200;
    bool enablePPI = false;
    bool runBlower = true;
    bool autoBlower = false;
    bool blowerSpeedOverride = false;
    float blowerSpeedPercent = 100.0f;
    float overcut = 0.0f;
    float rampLength = 0.0f;
    bool rampOuter = false;
    bool leadIn = false;
    bool leadOut = false;
    float leadLength = 0.0f;
    float leadAngle = 0.0f;
    int leadStyle = 1;          // 0 "line", 1 "arc"
    bool bidir = true;
    bool crossHatch = false;
    bool floodFill = false;
    bool autoRotate = false;
    int scanOpt = 2;            // 0 "individual", 1 "byGroup", 2 "mergeAll"
    float interval = 0.1f;      // mm between scan lines
    float angle = 0.0f;         // degrees
    float anglePerPass = 0.0f;
    float rotationOffset = 0.0f; // running auto-rotate angle; never stored or compared
    float dotWidth = 0.08f;
    bool useDotCorrection = false;
    bool isCleanup = false;
    bool overscan = true;
    float overscanPercent = 2.5f;
    float dccValue = 100.0f;
    float QPulseWidth = 200.0f; // ns
    int LaserOn_TC = 100;
    int LaserOff_TC = 100;
    int End_TC = 100;
    int Polygon_TC = 100;
    float JumpSpeed = 4000.5f;  // mm/s
    int MinJumpDelay = 10;
    int MaxJumpDelay = 85;
    float JumpDistLimit = 10.0f;
    float wobbleStep = 0.05f;
    float wobbleSize = 0.1f;
    bool wobbleEnable = false;
    bool OverrideGalvoTimings = false;
    bool useAltSource = false;
    bool tabsEnabled = false;
    bool plannerMark = true;    // owned by the cut planner; never stored or compared
    QString subname;
    bool forceConstantPower = false;
};
