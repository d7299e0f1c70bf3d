/*
 * Builds the protocol and connection for a chosen profile, joins them, and starts the protocol on
 * a worker thread when asked to connect. selectDevice() first releases the previous pair, then
 * creates the protocol, the connection, the bed size and the addresses in that order, as each step
 * uses what came before. The pair exists together or not at all, while the chosen profile remains
 * set even if the pair cannot be made. The program-wide pointers are cleared on release only if
 * they still point at this session's objects.
 */
#include "DeviceSession.h"

#include "BackgroundWork.h"
#include "Connection.h"
#include "Connection_CDM.h"
#include "Connection_HTTP_Sync.h"
#include "Connection_LibUSB.h"
#include "Connection_Serial.h"
#include "Connection_TCP.h"
#include "Connection_TCP_Relay.h"
#include "Connection_UDP.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Connection kinds.
enum { KindSerial = 0, KindFtdi = 1, KindUdp = 2, KindTcp = 3, KindBridge = 4, KindLibUsb = 5, KindHttp = 7 };
constexpr int BridgePort = 5005;
constexpr int StartPauseMs = 50;

// A connection of another type is left unchanged, without an error.
void setHost(Connection *c, const QString &address)
{
    if (auto *udp = qobject_cast<Connection_UDP *>(c))
        udp->SetHost(address);
    else if (auto *tcp = qobject_cast<Connection_TCP *>(c))
        tcp->SetHost(address);
    else if (auto *relay = qobject_cast<Connection_TCP_Relay *>(c))
        relay->SetHost(address);
    else if (auto *http = qobject_cast<Connection_HTTP_Sync *>(c))
        http->SetHost(address);
}

} // namespace

DeviceSession::DeviceSession(Context context) : m_ctx(std::move(context))
{
}

DeviceSession::~DeviceSession()
{
    releaseDevice();
    // The profile belongs to the preferences and may go after us: the program-wide pointer this
    // session set must not outlive it.
    if (CurrentDevice == m_profile)
        CurrentDevice = nullptr;
}

// Leaves m_profile and CurrentDevice alone: the choice of device outlasts its protocol and
// connection.
void DeviceSession::releaseDevice()
{
    if (CurrentProtocol == m_protocol.get())
        CurrentProtocol = nullptr;
    // The protocol's threads use the connection: it goes first.
    m_protocol.reset();
    m_connection.reset();
    rotaryStateApplied = false;
    m_started = false;
}

bool DeviceSession::selectDevice(DeviceProfile *profile, const QString &portName, bool connect)
{
    releaseDevice();
    m_profile = profile;
    CurrentDevice = profile;
    if (!profile)
        return false;

    m_protocol.reset(m_ctx.createProtocol ? m_ctx.createProtocol(profile->Name) : nullptr);
    if (m_protocol) {
        m_protocol->msgCallback = m_ctx.callback;
        // The profile's flags are filled from the protocol before the connection is made, because
        // isGCode is passed on as its streaming argument.
        m_protocol->SetDeviceProfile(profile);
        profile->isGCode = m_protocol->IsGCodeBased();
        profile->isGalvo = m_protocol->IsGalvo();
        m_connection.reset(m_ctx.createConnection ? m_ctx.createConnection(profile->connectionKind, profile->isGCode)
                                                  : nullptr);
    }
    // CurrentProtocol is still null here from releaseDevice(), so a failed choice publishes no
    // protocol, and the bed size keeps its previous value.
    if (!m_protocol || !m_connection) {
        if (DebugLogging())
            qDebug() << "No device made for type" << profile->Name << "kind" << profile->connectionKind;
        m_protocol.reset();
        m_connection.reset();
        return false;
    }

    WorkArea &area = WorkArea::instance();
    area.setBedSize(Point2(profile->Width, profile->Height));
    area.setBedSizeSecondary(Point2(profile->Width, profile->Height));
    if (m_ctx.prefs) {
        m_ctx.prefs->mirrorX = profile->MirrorX;
        m_ctx.prefs->mirrorY = profile->MirrorY;
    }
    // Ports and host have to be set before the protocol gets the connection and opens it in
    // Start().
    configureConnection(portName);
    CurrentProtocol = m_protocol.get();

    if (connect) {
        // Without connect the protocol is not handed its connection here.
        m_protocol->SetConnection(m_connection.get());
        // A controller's start waits on its port for seconds when nothing answers: it runs off
        // the GUI thread behind a progress with Cancel. A start cannot be broken off, so Cancel
        // takes effect when it returns: the device stays chosen, unconnected.
        Protocol *protocol = m_protocol.get();
        // Copied into a local, so the worker does not read m_ctx.
        const std::function<void(int)> settle = m_ctx.sleep;
        bool started = false;
        ProgressReporter::Options options;
        options.label = QCoreApplication::translate("DeviceSession", "Connecting to %1...").arg(profile->Name);
        options.maximum = 0;
        options.minimumDurationMs = 500;
        options.cancellable = true;
        const bool finished = BackgroundWork::run(options, [&](BackgroundWork::Control &) {
            if (settle)
                settle(StartPauseMs);
            started = protocol->Start();
        });
        // Builds the pair afresh, which drops the protocol that may have started meanwhile.
        // Passing false for connect ends the recursion after one level.
        if (!finished)
            return selectDevice(profile, portName, false);
        m_started = started;
    }
    // Also true when Start() failed: the device is active then, and started() tells the
    // difference.
    return true;
}

void DeviceSession::configureConnection(const QString &portName)
{
    Connection *c = m_connection.get();
    switch (m_profile->connectionKind) {
    case KindUdp: {
        // If the protocol names no UDP ports, the connection keeps its own, but the host is still
        // set.
        quint16 out = 0, in = 0;
        if (m_protocol->GetUDPPorts(out, in))
            c->SetPorts(out, in);
        setHost(c, m_profile->Info);
        break;
    }
    // TCP has a single port, which is passed as both the outgoing and the incoming one.
    case KindTcp: {
        quint16 port = 0;
        if (m_protocol->GetTCPPort(port))
            c->SetPorts(port, port);
        else if (DebugLogging())
            qDebug() << "Protocol::GetTCPPort() failed - TCP connection unsupported by this protocol object";
        setHost(c, m_profile->Info);
        break;
    }
    case KindBridge:
        c->SetPorts(BridgePort, BridgePort);
        setHost(c, m_profile->Info);
        break;
    case KindHttp:
        setHost(c, m_profile->Info);
        break;
    case KindSerial:
        // An empty name leaves the connection's own port choice in place; the same holds for the
        // other two USB and serial kinds below.
        if (!portName.isEmpty()) {
            if (auto *serial = qobject_cast<Connection_Serial *>(c))
                serial->SetPortName(portName);
        }
        break;
    case KindFtdi:
        if (!portName.isEmpty()) {
            if (auto *ftdi = qobject_cast<Connection_CDM *>(c))
                ftdi->SetPortName(portName);
        }
        break;
    case KindLibUsb:
        if (!portName.isEmpty()) {
            if (auto *usb = qobject_cast<Connection_LibUSB *>(c)) {
                // A listed entry or a serial number picks one of the device's ids; only an id
                // list replaces them.
                if (portName.contains(QLatin1Char(':')))
                    usb->SetPortName(portName);
                else
                    usb->SetDeviceSelector(portName);
            }
        }
        break;
    // Reached by the "No Machine" profile too, whose kind 10 needs no port or address.
    default:
        break;
    }
}

// Sets CurrentDevice but not m_profile, so profile() keeps its old answer until the caller passes
// the result to selectDevice().
DeviceProfile *DeviceSession::addNoMachineDevice()
{
    Prefs *prefs = m_ctx.prefs;
    if (!prefs)
        return nullptr;
    // If the type is not found, a default profile takes its place. The name set below is also the
    // type selectDevice() asks createProtocol for.
    const ProtocolDescriptor *type = ProtocolDescriptor::Find(QStringLiteral("No Machine"));
    auto *profile = new DeviceProfile(type ? DeviceProfile::FromDescriptor(*type) : DeviceProfile());
    profile->Name = profile->DisplayName = QStringLiteral("No Machine");
    profile->connectionKind = 10;
    profile->GUID = prefs->newDeviceGuid();
    prefs->deviceList.append(profile);
    CurrentDevice = profile;
    prefs->simpleMode = true;
    prefs->setUnits(1);
    SetDisplayUnits(prefs->units());
    return profile;
}
