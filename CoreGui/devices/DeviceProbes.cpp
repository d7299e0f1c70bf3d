#include "DeviceProbes.h"

#include "Connection_CDM.h"
#include "Connection_LibUSB.h"
#include "Connection_Serial.h"
#include "ConnectionKinds.h"
#include "DeviceDiscoveryWizard.h"
#include "DeviceProfile.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

std::function<Protocol *(const QString &)> createProbeProtocol = [](const QString &typeName) {
    return ProtocolDescriptor::CreateProtocol(typeName);
};
int galvoConnectWaitMs = 3000;

namespace {

void pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

void writeCommand(Connection_Serial *c, const QByteArray &text, bool thenPause = true)
{
    c->Write(text);
    if (thenPause)
        pause(50);
}

// A trimmed line within ms, false when none came.
bool readLine(Connection_Serial *c, QByteArray &line, int ms)
{
    if (!c->ReadLineTimeout(line, ms))
        return false;
    line = line.trimmed();
    return true;
}

// Logs lines until none comes; a port that never stops talking is cut off after a while, so a
// chatty device cannot hold the scan forever.
void logUntilQuiet(Connection_Serial *c)
{
    constexpr int MaxQuietWaitMs = 2000;
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (timer.elapsed() < MaxQuietWaitMs && readLine(c, line, 200))
        qInfo() << line;
}

void setProgress(BackgroundWork::Control *progress, int step)
{
    if (progress)
        progress->setValue(step);
}

struct SerialSettings
{
    bool hardwareFlow;
    bool dtr;
    int baud;
};

SerialSettings settingsFor(ProbeKind kind)
{
    return {kind == ProbeKind::Smoothie, kind == ProbeKind::Smoothie || kind == ProbeKind::Gerbil,
            (kind == ProbeKind::Gerbil || kind == ProbeKind::XTool) ? 230400 : 115200};
}

Connection_Serial *openSerial(const QString &portName, const SerialSettings &s)
{
    Connection *made = connectionForKind(0, true);
    auto *serial = dynamic_cast<Connection_Serial *>(made);
    if (!serial) {
        delete made;
        return nullptr;
    }
    serial->SetPortName(portName);
    serial->UseHardwareFlow = s.hardwareFlow;
    serial->EnableDTR = s.dtr;
    serial->BaudRate = s.baud;
    serial->IsTextBased = true;
    serial->Open(1500);
    return serial;
}

void discardConnection(Connection_Serial *serial)
{
    serial->ReleasePort();
    delete serial;
}

// Reads the "$$" listing into the state: nothing before 1000 ms, then lines until a gap, 2000 ms
// or (but for xTool) "ok".
void readSettingsListing(Connection_Serial *c, GrblProbeState &state)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000)
        pause(qMax<qint64>(1, qMin<qint64>(50, 1000 - timer.elapsed())));
    QByteArray line;
    while (timer.elapsed() < 2000 && readLine(c, line, 200)) {
        if (!state.xtool && line == "ok")
            break;
        GCodeProbeLines::readSettingLine(state, line);
    }
}

DeviceProfile *probeProfile(const QString &name, int kind)
{
    auto *profile = new DeviceProfile;
    profile->Name = name;
    profile->connectionKind = kind;
    return profile;
}

} // namespace

QString jczBoardName(int boardType)
{
    static const char *const names[] = {"Unknown", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite",
                                        "LMC4", "LMC4-Digital", "LMC-Dynamic"};
    if (boardType < 0 || boardType >= int(sizeof names / sizeof names[0]))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[boardType]);
}

bool ProbeGCodePort(DeviceDiscoveryWizard *wizard, const QString &portName, ProbeKind kind,
                    BackgroundWork::Control *progress, int step)
{
    SerialSettings settings = settingsFor(kind);
    if (kind == ProbeKind::Gerbil || kind == ProbeKind::XTool)
        qInfo() << "attempting connection... 230400,"
                << (kind == ProbeKind::Gerbil ? "Gerbil" : "XTool") << "DTR setting:" << settings.dtr;
    else
        qInfo() << "attempting connection... 115200, DTR setting:" << settings.dtr;
    Connection_Serial *serial = openSerial(portName, settings);
    if (!serial)
        return false;
    if (!serial->IsOpen() && (kind == ProbeKind::Generic || kind == ProbeKind::Grbl)) {
        discardConnection(serial);
        pause(50);
        settings.dtr = true;
        settings.baud = 115200;
        qInfo() << "attempting connection... 115200, DTR setting:" << true;
        serial = openSerial(portName, settings);
        if (!serial)
            return false;
    }
    bool found = false;
    if (serial->IsOpen()) {
        qInfo() << "opener";
        bool handled = false;
        QElapsedTimer timer;
        timer.start();
        QByteArray line;
        while (!handled && timer.elapsed() < 2000 && readLine(serial, line, 2000)) {
            if (line.isEmpty())
                continue;
            qInfo() << line;
            int major = 0;
            int minor = 0;
            const GCodeProbeLines::Greeting greeting = GCodeProbeLines::readGreeting(line, major, minor);
            if (greeting == GCodeProbeLines::Greeting::None)
                continue;
            setProgress(progress, step);
            handled = true;
            switch (greeting) {
            case GCodeProbeLines::Greeting::Smoothie:
                ProbeSmoothieware(wizard, serial, portName, found);
                break;
            case GCodeProbeLines::Greeting::Grbl:
                ProbeGrbl(wizard, serial, major, minor, portName, ProbeKind::Grbl, settings.dtr, found);
                break;
            case GCodeProbeLines::Greeting::Tivane:
                ProbeGrbl(wizard, serial, 1, 1, portName, ProbeKind::Tivane, settings.dtr, found);
                break;
            case GCodeProbeLines::Greeting::XTool:
                ProbeGrbl(wizard, serial, 1, 1, portName, ProbeKind::XTool, settings.dtr, found);
                break;
            case GCodeProbeLines::Greeting::None:
                break;
            }
        }
        if (!handled) {
            setProgress(progress, step);
            switch (kind) {
            case ProbeKind::Smoothie:
                ProbeSmoothieware(wizard, serial, portName, found);
                break;
            case ProbeKind::Tivane:
            case ProbeKind::XTool:
                ProbeGrbl(wizard, serial, 1, 1, portName, kind, settings.dtr, found);
                break;
            default:
                ProbeGrbl(wizard, serial, 0, 0, portName, kind, settings.dtr, found);
                break;
            }
        }
        QByteArray rest;
        serial->Read(rest);
        serial->CloseAfterDrain();
    }
    discardConnection(serial);
    pause(50);
    return found;
}

void ProbeGrbl(DeviceDiscoveryWizard *wizard, Connection_Serial *c, int major, int minor,
               const QString &portName, ProbeKind kind, bool dtr, bool &found)
{
    found = false;
    GrblProbeState state(major, minor, kind);
    QByteArray line;
    if (kind == ProbeKind::XTool) {
        qInfo() << "XTool M100 response";
        writeCommand(c, "M17\nM100\n");
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 700) {
            if (!readLine(c, line, 200))
                continue;
            GCodeProbeLines::readXToolLine(state, line);
        }
        writeCommand(c, "$i\r\n");
        logUntilQuiet(c);
    } else {
        writeCommand(c, "\n", false);
        qInfo() << "Wait for initial response...";
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1000 && readLine(c, line, 200)) {
            if (line == "ok") {
                logUntilQuiet(c);
                break;
            }
        }
        qInfo() << "$i response";
        writeCommand(c, "$i\n");
        timer.restart();
        while (timer.elapsed() < 1000 && readLine(c, line, 200)) {
            if (line.isEmpty())
                continue;
            qInfo() << line;
            GCodeProbeLines::readInfoLine(state, line);
        }
        if (!state.textSeen)
            return;
        if (state.model.isEmpty() && !state.tivane && !state.dlc32) {
            writeCommand(c, "$c\n");
            writeCommand(c, "$c\n");
            timer.restart();
            while (timer.elapsed() < 1500 && readLine(c, line, 200)) {
                if (line.startsWith("Grbl-Tivane")) {
                    state.kind = ProbeKind::Tivane;
                    state.tivane = true;
                }
            }
        }
    }
    if (!state.textSeen)
        return;
    if (state.tivane)
        state.kind = ProbeKind::Tivane;
    if (state.major == 1 && state.minor == 1 && state.dlc32) {
        state.plannerBlocks = 32;
        state.receiveBuffer = 128;
    }
    pause(100);
    qInfo() << "$$ response";
    writeCommand(c, "$$\n", false);
    readSettingsListing(c, state);
    DiscoveredDevice record;
    if (!GCodeProbeLines::makeGrblRecord(state, portName, dtr, record))
        return;
    wizard->results.append(record);
    found = true;
}

void ProbeSmoothieware(DeviceDiscoveryWizard *wizard, Connection_Serial *c, const QString &portName, bool &found)
{
    QByteArray line;
    pause(50);
    qInfo() << "? response";
    writeCommand(c, "?");
    QString machineType;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000 && readLine(c, line, 200)) {
        const QString type = GCodeProbeLines::readSmoothieStatus(line);
        if (!type.isEmpty())
            machineType = type;
    }
    pause(50);
    qInfo() << "cat sd/config.txt response";
    writeCommand(c, "cat sd/config.txt");
    writeCommand(c, "\n");
    float width = 10.0f;
    float height = 10.0f;
    // The board reads the file from its card before the first line comes, which can take well
    // over the gap that ends the listing; a first line given up on left a 10 mm bed.
    timer.restart();
    for (bool first = true; timer.elapsed() < 3000; first = false) {
        if (!readLine(c, line, first ? int(3000 - timer.elapsed()) : 100))
            break;
        GCodeProbeLines::readSmoothieConfigLine(line, width, height);
    }
    wizard->results.append(GCodeProbeLines::makeSmoothieRecord(machineType, width, height, portName));
    found = true;
}

namespace {

// What one DSP or galvo probe made; deleted on every path.
struct ProbeRig
{
    std::unique_ptr<Connection> connection;
    std::unique_ptr<DeviceProfile> profile;
    std::unique_ptr<Protocol> protocol;
    ~ProbeRig()
    {
        // The protocol goes first: it may still hold the connection and the profile.
        protocol.reset();
        connection.reset();
    }

    // A connection of the kind to the named serial or FTDI port, or USB device.
    bool connect(int kind, const QString &name)
    {
        connection.reset(connectionForKind(kind, false));
        if (!connection)
            return false;
        if (auto *usb = dynamic_cast<Connection_LibUSB *>(connection.get()))
            usb->SetDeviceSelector(name);
        else if (auto *ftdi = dynamic_cast<Connection_CDM *>(connection.get()))
            ftdi->SetPortName(name);
        else if (auto *serial = dynamic_cast<Connection_Serial *>(connection.get()))
            serial->SetPortName(name);
        return true;
    }

    // The protocol of the type on the connection (none for a head without one), given a
    // temporary profile; true once it started.
    bool start(const QString &protocolType, const QString &profileType, int profileKind)
    {
        protocol.reset(createProbeProtocol(protocolType));
        if (!protocol)
            return false;
        protocol->SetConnection(connection.get());
        pause(50);
        profile.reset(probeProfile(profileType, profileKind));
        protocol->SetDeviceProfile(profile.get());
        return protocol->Start();
    }
};

DiscoveredDevice dspRecord(const QString &type, const QString &description, int kind)
{
    DiscoveredDevice d;
    d.deviceType = type;
    d.description = description;
    d.connectionKind = kind;
    d.baudRate = 0;
    return d;
}

// The bed the started controller reports, where it reports one.
void takeBedSize(Protocol *protocol, DiscoveredDevice &d)
{
    float width = 0, height = 0;
    if (protocol->ReadBedSize(width, height)) {
        d.width = width;
        d.height = height;
    }
}

bool waitConnected(Protocol *protocol)
{
    QElapsedTimer timer;
    timer.start();
    while (!protocol->IsConnected()) {
        if (timer.elapsed() >= galvoConnectWaitMs)
            return false;
        pause(20);
    }
    return true;
}

} // namespace

bool ProbeRuida(DeviceDiscoveryWizard *wizard, const QString &name, bool viaFtdi)
{
    ProbeRig rig;
    if (!rig.connect(viaFtdi ? 1 : 0, name))
        return false;
    const bool started = rig.start(QStringLiteral("Ruida"), QStringLiteral("Ruida"), rig.connection->Kind());
    if (!rig.protocol)
        return false;
    if (started) {
        DiscoveredDevice d = dspRecord(QStringLiteral("Ruida"), QString(), rig.connection->Kind());
        takeBedSize(rig.protocol.get(), d);
        d.description = QStringLiteral("Ruida ") + rig.protocol->ControllerModelName();
        d.port = name;
        d.isDsp = true;
        rig.protocol->ReadMachineDynamics(d.dynamics);
        wizard->results.append(d);
    }
    rig.connection->Reopen();
    pause(50);
    return started;
}

bool ProbeTopWisdom(DeviceDiscoveryWizard *wizard, const QString &name, const QString &productText, bool viaLibusb)
{
    ProbeRig rig;
    if (!rig.connect(viaLibusb ? 5 : 0, name)
        || !rig.start(QStringLiteral("TopWisdom"), QStringLiteral("TopWisdom"), rig.connection->Kind()))
        return false;
    QString description = QStringLiteral("TopWisdom");
    if (!productText.isEmpty())
        description += QLatin1Char(' ') + productText;
    DiscoveredDevice d = dspRecord(QStringLiteral("TopWisdom"), description, rig.connection->Kind());
    takeBedSize(rig.protocol.get(), d);
    d.port = name;
    d.isDsp = true;
    rig.protocol->ReadMachineDynamics(d.dynamics);
    wizard->results.append(d);
    return true;
}

bool ProbeTrocen(DeviceDiscoveryWizard *wizard, const QString &name)
{
    ProbeRig rig;
    if (!rig.connect(5, name) || !rig.start(QStringLiteral("Trocen-AWC"), QStringLiteral("Trocen"), 5))
        return false;
    DiscoveredDevice d = dspRecord(QStringLiteral("Trocen-AWC"), QStringLiteral("Trocen-AWC"), 5);
    takeBedSize(rig.protocol.get(), d);
    d.isDsp = true;
    rig.protocol->ReadMachineDynamics(d.dynamics);
    wizard->results.append(d);
    return true;
}

bool ProbeJCZFiber(DeviceDiscoveryWizard *wizard, const QString &name)
{
    ProbeRig rig;
    if (!rig.connect(5, name) || !rig.start(QStringLiteral("JCZFiber"), QStringLiteral("JCZFiber"), 5))
        return false;
    int board = 0;
    if (waitConnected(rig.protocol.get()))
        board = rig.protocol->BoardType();
    DiscoveredDevice d = dspRecord(QStringLiteral("JCZFiber"),
                                   QStringLiteral("JCZFiber (%1)").arg(jczBoardName(board)), 5);
    d.width = d.height = 110.0f;
    d.isGalvo = true;
    rig.protocol->ReadMachineDynamics(d.dynamics);
    wizard->results.append(d);
    return true;
}

bool ProbeMvkFiber(DeviceDiscoveryWizard *wizard)
{
    ProbeRig rig;
    if (!rig.start(QStringLiteral("MvkFiber"), QStringLiteral("MvkFiber"), 10))
        return false;
    waitConnected(rig.protocol.get());
    DiscoveredDevice d = dspRecord(QStringLiteral("MvkFiber"), QStringLiteral("MvkFiber"), 10);
    d.width = d.height = 110.0f;
    d.isGalvo = true;
    rig.protocol->ReadMachineDynamics(d.dynamics);
    wizard->results.append(d);
    return true;
}
