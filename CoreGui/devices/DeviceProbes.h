#pragma once

#include "BackgroundWork.h"
#include "GCodeProbeLines.h"

#include <QString>

#include <functional>

class Connection_Serial;
class DeviceDiscoveryWizard;
class Protocol;

// The controller probes of the device discovery. Each appends at most one record to the
// wizard's results and tells whether it did. They block on their ports, so the discovery runs
// them off the GUI thread; they touch no widget.

// G-code controllers behind a serial port; owns and always deletes the connection it opens.
bool ProbeGCodePort(DeviceDiscoveryWizard *wizard, const QString &portName, ProbeKind kind,
                    BackgroundWork::Control *progress, int step);
void ProbeGrbl(DeviceDiscoveryWizard *wizard, Connection_Serial *connection, int major, int minor,
               const QString &portName, ProbeKind kind, bool dtr, bool &found);
void ProbeSmoothieware(DeviceDiscoveryWizard *wizard, Connection_Serial *connection, const QString &portName,
                       bool &found);

// DSP and galvo controllers: the real protocol is started on a temporary connection.
bool ProbeRuida(DeviceDiscoveryWizard *wizard, const QString &name, bool viaFtdi);
bool ProbeTopWisdom(DeviceDiscoveryWizard *wizard, const QString &name, const QString &productText, bool viaLibusb);
bool ProbeTrocen(DeviceDiscoveryWizard *wizard, const QString &name);
bool ProbeJCZFiber(DeviceDiscoveryWizard *wizard, const QString &name);
bool ProbeMvkFiber(DeviceDiscoveryWizard *wizard);

// Board names of the JCZ probe by board type.
QString jczBoardName(int boardType);

// Makes the protocol a DSP or galvo probe starts; the device type registry unless a test
// puts a stand-in here.
extern std::function<Protocol *(const QString &typeName)> createProbeProtocol;
// How long the galvo probes wait for the board to report connected (ms).
extern int galvoConnectWaitMs;
