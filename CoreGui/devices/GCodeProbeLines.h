#pragma once

#include "DiscoveredDevice.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The hint a serial port is probed with; the GRBL probe may change it.
enum class ProbeKind { Generic = 0, Grbl = 1, Smoothie = 2, Gerbil = 3, Tivane = 4, XTool = 5 };

// What the GRBL probe learns from the controller's lines. The reading of lines lives here, apart
// from the port, so that every reader can be fed made-up or hostile text.
struct GrblProbeState
{
    int major = 0;
    int minor = 0;
    bool oldFirmware = true;
    bool textSeen = false;
    int plannerBlocks = 0;
    int receiveBuffer = 0;
    QString model;
    bool dlc32 = false;
    bool tivane = false;
    bool xtool = false;
    ProbeKind kind = ProbeKind::Generic;
    QMap<int, float> settings;
    int settingsLines = 0;

    GrblProbeState() = default;
    GrblProbeState(int major, int minor, ProbeKind kind);
};

namespace GCodeProbeLines {

// A listing longer than this is not a controller's: the rest is ignored.
constexpr int MaxSettingsLines = 1000;

// What a line heard right after opening the port asks for.
enum class Greeting { None, Smoothie, Grbl, Tivane, XTool };
// Version digits that are missing or not digits leave major and minor at 0.
Greeting readGreeting(const QByteArray &line, int &major, int &minor);

// Lines of the "$i" reply (also "$c" for the Tivane mark).
void readInfoLine(GrblProbeState &state, const QByteArray &line);
// Lines of the xTool "M100" answer.
void readXToolLine(GrblProbeState &state, const QByteArray &line);
// One line of the "$$" listing; false when it is no "$n=value" line (or the listing is too long).
bool readSettingLine(GrblProbeState &state, const QByteArray &line);
// A controller's number as an int: truncated, clamped to the int range, 0 when not finite.
int wholeNumber(float value);
// Whether a line holds only printable text, line feeds and carriage returns.
bool isPrintable(const QByteArray &line);

// The found record from what the probe gathered; false when it is not a controller worth a row.
bool makeGrblRecord(const GrblProbeState &state, const QString &portName, bool dtr, DiscoveredDevice &out);

// Smoothieware: the machine type of a status line ("MTYP:"), empty when none.
QString readSmoothieStatus(const QByteArray &line);
// A configuration line: fills width from "alpha_max", height from "beta_max".
void readSmoothieConfigLine(const QByteArray &line, float &width, float &height);
// The record of a Smoothieware board from its machine type and configured size.
DiscoveredDevice makeSmoothieRecord(const QString &machineType, float width, float height, const QString &portName);

} // namespace GCodeProbeLines
