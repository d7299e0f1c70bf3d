/*
 * Joins the main window's widgets, found by object name, to the device session, job building, job
 * buttons, framing and jogging. Choosing a device or port restarts the session and ends in
 * fitControls, which refits the window to the active protocol and profile. Starting a job first
 * commits pending edits, then takes a snapshot of the panel and hands it to the job road, which
 * calls back here for previews, progress and dialogs. The listUpdating flag keeps the code's own
 * changes to the device and port lists from being taken for user choices.
 */
#include "LaserPanel.h"

#include "CylinderCorrectionCheck.h"
#include "LaserFilesWidget.h"
#include "MoveLaserWidget.h"
#include "PreviewDialog.h"

#include "ConnectionKinds.h"
#include "Connection_CDM.h"
#include "Connection_LibUSB.h"
#include "Connection_Serial.h"
#include "ControlState.h"
#include "Core_MachineControl.h"
#include "DeviceControlTable.h"
#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "AppFolders.h"
#include "DisplayUnits.h"
#include "DebugLog.h"
#include "FrameAdvanced.h"
#include "JobParameters.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MachineFiles.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "RotaryRunner_Galvo.h"
#include "PanelMode.h"
#include "PortPathCheck.h"
#include "OptimizeSettings.h"
#include "OriginWidget.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "SerialPortList.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

// Builds the helpers in the order they depend on each other: the session first, because the others
// ask it for protocol and profile, and the job road before the frame commands, which keep a raw
// pointer to it.
LaserPanel::LaserPanel(Context context) : m_ctx(std::move(context))
{
    DeviceSession::Context d;
    d.createProtocol = [](const QString &type) { return ProtocolDescriptor::CreateProtocol(type); };
    d.createConnection = [](int kind, bool streaming) { return connectionForKind(kind, streaming); };
    d.sleep = [](int ms) { QThread::msleep(ms); };
    d.callback = m_ctx.callback;
    d.prefs = m_ctx.prefs;
    m_device = std::make_unique<DeviceSession>(std::move(d));

    JobRoad::Context r;
    r.document = m_ctx.document;
    r.selection = [] { return CurrentSelection; };
    // Looked up on each call instead of being copied once, so the job road follows later device
    // changes without being rewired. The buttons and frame commands below get the same kind of
    // lambda.
    r.protocol = [this] { return m_device->protocol(); };
    r.device = [this] { return m_device->profile(); };
    r.prefs = m_ctx.prefs;
    r.host = this;
    r.parent = m_ctx.window;
    r.outputTransform = m_ctx.outputTransform;
    r.now = [] { return QDateTime::currentDateTime(); };
    r.saveJob = [this](const QByteArray &bytes, Protocol &p, DeviceProfile &d, const QString &projectPath) {
        return MachineFiles::saveJob(
            bytes, p, d, projectPath, m_ctx.window, [this](int v, int m, const QString &l) { writeProgress(v, m, l); },
            m_ctx.callback);
    };
    r.readFocusOffset = [](Protocol *p, float &offset) { return p && p->ReadFocusOffset(offset); };
    m_road = std::make_unique<JobRoad>(std::move(r));

    JobButtons::Context b;
    b.protocol = [this] { return m_device->protocol(); };
    b.device = [this] { return m_device->profile(); };
    b.monitorAsleep = m_ctx.monitorAsleep;
    b.serialPortText = [this] {
        auto *ports = child<QComboBox>("cbSerialPort");
        return ports ? ports->currentText() : QString();
    };
    b.sleep = [](int ms) { QThread::msleep(ms); };
    b.prefs = m_ctx.prefs;
    b.host = this;
    b.parent = m_ctx.window;
    m_buttons = std::make_unique<JobButtons>(std::move(b));

    FrameCommands::Context f;
    f.protocol = [this] { return m_device->protocol(); };
    f.device = [this] { return m_device->profile(); };
    f.document = m_ctx.document;
    f.selection = [] { return CurrentSelection; };
    f.panel = [this] { return panelState(); };
    f.commitEdits = [this] { commitEdits(); };
    f.road = m_road.get();
    f.prefs = m_ctx.prefs;
    f.host = this;
    f.parent = m_ctx.window;
    f.outputTransform = m_ctx.outputTransform;
    // Framing takes the Move dock's speed, fire button and power as the user set them.
    MoveDockView *moveDock = child<MoveLaserWidget>("dwMove");
    // The chosen view is held as a raw pointer by the three framing lambdas and by the machine
    // control, so it has to be alive whenever either of them is used.
    MoveDockView *jogView = moveDock ? moveDock : this;
    f.jogSpeedMmS = [jogView] { return jogView->jogSpeed(); };
    f.firePowerPct = [jogView] { return jogView->firePower(); };
    f.fireChecked = [jogView] { return jogView->isFireChecked(); };
    f.fireWhileFraming = [this] {
        bool on = false;
        if (DeviceProfile *d = m_device->profile())
            d->GetBool("LaserFrame_Enable", on);
        return on;
    };
    m_frames = std::make_unique<FrameCommands>(std::move(f));

    // The window's Move dock when it has one; else the jog values come from the preferences.
    m_machineControl = std::make_unique<Core_MachineControl>(jogView, m_ctx.prefs);
    CurrentMachineControl = m_machineControl.get();
    wireMoveDock();
}

LaserPanel::~LaserPanel()
{
    // Cleared only while it still points at this panel's own object, so that a pointer set by
    // someone else in the meantime stays in place.
    if (CurrentMachineControl == m_machineControl.get())
        CurrentMachineControl = nullptr;
    // A latched test fire is switched off before the device goes.
    m_machineControl->releaseFire();
    m_device->releaseDevice();
}

// Searches the window's children recursively, so widgets inside docks are found too. The result is
// null without a window or when no child has both the name and the type, and callers test for
// that.
template <typename T>
T *LaserPanel::child(const char *name) const
{
    return m_ctx.window ? m_ctx.window->findChild<T *>(QLatin1String(name)) : nullptr;
}

void LaserPanel::wireMoveDock()
{
    QWidget *dock = child<QWidget>("dwMove");
    if (!dock)
        return;
    Core_MachineControl *mc = m_machineControl.get();
    // Each jog button is wired for all three signals, since a jog may last as long as the button
    // is held. On a mouse click Qt emits pressed, released and then clicked, so the clicked slot
    // runs after the released one.
    const struct
    {
        const char *button;
        void (Core_MachineControl::*pressed)();
        void (Core_MachineControl::*clicked)();
        void (Core_MachineControl::*released)();
    } jogs[] = {
        {"pbJogXPos", &Core_MachineControl::JogXPos_pressed, &Core_MachineControl::JogXPos_clicked, &Core_MachineControl::JogXPos_released},
        {"pbJogXNeg", &Core_MachineControl::JogXNeg_pressed, &Core_MachineControl::JogXNeg_clicked, &Core_MachineControl::JogXNeg_released},
        {"pbJogYPos", &Core_MachineControl::JogYPos_pressed, &Core_MachineControl::JogYPos_clicked, &Core_MachineControl::JogYPos_released},
        {"pbJogYNeg", &Core_MachineControl::JogYNeg_pressed, &Core_MachineControl::JogYNeg_clicked, &Core_MachineControl::JogYNeg_released},
        {"pbJogZPos", &Core_MachineControl::JogZPos_pressed, &Core_MachineControl::JogZPos_clicked, &Core_MachineControl::JogZPos_released},
        {"pbJogZNeg", &Core_MachineControl::JogZNeg_pressed, &Core_MachineControl::JogZNeg_clicked, &Core_MachineControl::JogZNeg_released},
        {"pbJogAPos", &Core_MachineControl::JogAPos_pressed, &Core_MachineControl::JogAPos_clicked, &Core_MachineControl::JogAPos_released},
        {"pbJogANeg", &Core_MachineControl::JogANeg_pressed, &Core_MachineControl::JogANeg_clicked, &Core_MachineControl::JogANeg_released},
    };
    for (const auto &j : jogs) {
        auto *b = dock->findChild<QPushButton *>(QLatin1String(j.button));
        if (!b)
            continue;
        // The machine control is the receiver, so Qt drops these connections when it is destroyed,
        // even if the dock's buttons live on.
        QObject::connect(b, &QPushButton::pressed, mc, j.pressed);
        QObject::connect(b, &QPushButton::clicked, mc, j.clicked);
        QObject::connect(b, &QPushButton::released, mc, j.released);
    }
    const struct
    {
        const char *button;
        void (Core_MachineControl::*slot)();
    } others[] = {
        {"pbHomeXY", &Core_MachineControl::HomeXY_clicked},   {"pbSetOrigin", &Core_MachineControl::SetOrigin_clicked},
        {"pbClearOrigin", &Core_MachineControl::ClearOrigin_clicked},
        {"pbSetFinishPos", &Core_MachineControl::SetFinishPos_clicked},
        {"pbFocusZ", &Core_MachineControl::Focus_clicked},     {"pbGoToPos", &Core_MachineControl::GoToPos_clicked},
    };
    for (const auto &o : others)
        if (auto *b = dock->findChild<QPushButton *>(QLatin1String(o.button)))
            QObject::connect(b, &QPushButton::clicked, mc, o.slot);
    if (auto *b = dock->findChild<QPushButton *>(QStringLiteral("pbQueryPos")))
        QObject::connect(b, &QPushButton::clicked, mc, [mc] { mc->QueryPos_clicked(); });
}

// Fills the device list from the preferences and activates the default device. Each entry carries
// its index in deviceList as data. While listUpdating is set, deviceChosen returns at once, so
// signals from the refill start nothing and the one activation is the call at the end.
void LaserPanel::selectStartupDevice()
{
    auto *list = child<QComboBox>("cbDeviceList");
    if (!list || !m_ctx.prefs)
        return;
    listUpdating = true;
    list->clear();
    const QVector<DeviceProfile *> &devices = m_ctx.prefs->deviceList;
    for (int k = 0; k < devices.size(); ++k)
        list->addItem(devices.at(k)->Icon(), devices.at(k)->DisplayName, k);
    const int wanted = m_ctx.prefs->defaultDevice;
    // A default outside the list falls back to the last device: with 3 devices and a wanted index
    // of 5, entry 2 is chosen. For an empty list this gives -1, which leaves the box without a
    // choice.
    list->setCurrentIndex(wanted >= 0 && wanted < devices.size() ? wanted : devices.size() - 1);
    listUpdating = false;
    deviceChosen(false);
}

// Switches to the device shown in the list. The old device is released and its state stored before
// the new profile is selected; the new one is then started either through portChosen or, where no
// port is to be named, by the last selectDevice call.
void LaserPanel::deviceChosen(bool announce)
{
    if (listUpdating)
        return;
    m_machineControl->releaseFire();
    if (m_ctx.showHiddenSidePanels)
        m_ctx.showHiddenSidePanels();
    // The old device goes first: two devices never hold one port.
    m_device->releaseDevice();
    // Has to come before selectDevice, which replaces the profile: the state stored here is that
    // of the device being left.
    if (m_ctx.storeDeviceState && m_device->profile())
        m_ctx.storeDeviceState(m_device->profile());
    if (m_ctx.deviceReleased)
        m_ctx.deviceReleased();
    if (announce)
        SendLaserEvent(LE_DeviceChanged);
    auto *list = child<QComboBox>("cbDeviceList");
    bool ok = false;
    // An empty list gives invalid data, whose conversion returns 0 with ok false. Testing ok keeps
    // that 0 from being read as the first device.
    const int index = list ? list->currentData().toInt(&ok) : -1;
    DeviceProfile *profile = nullptr;
    if (ok && m_ctx.prefs && index >= 0 && index < m_ctx.prefs->deviceList.size())
        profile = m_ctx.prefs->deviceList.at(index);
    if (!profile) {
        m_device->selectDevice(nullptr, QString(), false);
        fitControls();
        return;
    }
    // Selected without being started, so that the port list and the FindsPortItself question below
    // already work from the new profile before a port is opened.
    m_device->selectDevice(profile, QString(), false);
    refreshSerialPorts();
    auto *ports = child<QComboBox>("cbSerialPort");
    QString stored;
    const bool hasPort = profile->GetString("CommPort", stored) && !stored.isEmpty();
    const int kind = profile->connectionKind;
    if (kind == 0 && ports) {
        int match = hasPort ? ports->findText(stored, Qt::MatchFixedString) : -1;
        const bool autoSelects = m_device->protocol() && m_device->protocol()->FindsPortItself();
        // A stored port that is not listed gives -1. If the protocol does not find its port itself
        // and the list has at least two entries, entry 1, the first after the placeholder, is
        // taken; otherwise the placeholder at 0 stays.
        if (match < 0)
            match = (!autoSelects && ports->count() >= 2) ? 1 : 0;
        listUpdating = true;
        ports->setCurrentIndex(match);
        listUpdating = false;
        // The port's choice starts the device, with no port for the first entry: a second
        // start without a port would only repeat it.
        portChosen();
        ports->setVisible(true);
        return;
    } else if (kind == 1 && ports && hasPort) {
        // A missing port gives -1, raised here to 0, the entry that names no port. In that case
        // the device is started without one at the end of the method.
        const int match = std::max(0, ports->findText(stored, Qt::MatchFixedString));
        listUpdating = true;
        ports->setCurrentIndex(match);
        listUpdating = false;
        ports->setVisible(true);
        if (match != 0) {
            portChosen();
            return;
        }
    }
    m_device->selectDevice(profile, QString(), true);
    fitControls();
}

QString LaserPanel::currentPortData() const
{
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!ports)
        return QString();
    const QString port = ports->currentData().toString();
    // The first entry names no port: it must never reach a connection or "CommPort".
    if (port == QLatin1String("(Auto)") || port == QLatin1String("(Choose)"))
        return QString();
    return port;
}

// Starts the current profile on the port shown in the box and then stores that port in the
// profile, so that deviceChosen finds it again next time.
void LaserPanel::portChosen()
{
    if (listUpdating)
        return;
    Connection *c = m_device->connection();
    // Kinds 0, 1 and 5 are the ones refreshSerialPorts fills the box for; with another kind of
    // connection a choice in the box is ignored. Having no connection yet passes the check, as
    // this call may be what creates it.
    if (c && c->Kind() != 0 && c->Kind() != 1 && c->Kind() != 5)
        return;
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!profile || !ports)
        return;
    // currentPortData gives an empty string for both "(Choose)" and "(Auto)", so the raw data is
    // read to tell them apart: "(Auto)" removes the stored port below, "(Choose)" does not.
    const bool choose = ports->currentData().toString() == QLatin1String("(Choose)");
    const QString port = currentPortData();
    // Comes before the port is stored: if no protocol results from it, "CommPort" keeps its
    // earlier value.
    m_device->selectDevice(profile, port, true);
    // "(Choose)" is no choice: the port stored before stays for the next time.
    if (m_device->protocol() && !choose) {
        if (port.isEmpty())
            profile->RemoveSetting("CommPort");
        else
            profile->SetString("CommPort", port);
    }
    fitControls();
}

// First of three calls that belong together: opening clears the flag, portIndexChanged sets it if
// another entry was taken, and portPicked reads it to learn whether the pick has already been
// acted on.
void LaserPanel::portListOpening()
{
    m_portIndexChanged = false;
    refreshSerialPorts();
}

void LaserPanel::portIndexChanged()
{
    if (listUpdating)
        return;
    m_portIndexChanged = true;
    portChosen();
}

// Picking the entry already shown changes no index: after a lost controller it is the way to
// connect again. A working connection is left alone, and "(Choose)" is no port.
void LaserPanel::portPicked()
{
    // Read and cleared together, so that one index change accounts for one pick and does not hide
    // the next.
    const bool acted = m_portIndexChanged;
    m_portIndexChanged = false;
    if (acted || listUpdating)
        return;
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!ports || ports->currentData().toString() == QLatin1String("(Choose)"))
        return;
    Protocol *p = m_device->protocol();
    if (p && p->IsConnected())
        return;
    portChosen();
}

// Rebuilds the port box from what is attached now, for connection kinds 0, 1 and 5, and hides it
// for the others. It changes the box only; the connection is left as it is, because portChosen
// does nothing while listUpdating is set.
void LaserPanel::refreshSerialPorts()
{
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!profile || !ports)
        return;
    const int kind = profile->connectionKind;
    if (kind != 0 && kind != 1 && kind != 5) {
        ports->setVisible(false);
        return;
    }
    // Without an active device a protocol of the profile's type tells which ports fit.
    std::unique_ptr<Protocol> temporary;
    Protocol *p = m_device->protocol();
    if (!p) {
        temporary.reset(ProtocolDescriptor::CreateProtocol(profile->Name));
        p = temporary.get();
    }
    // Kind 0 cannot go on without a protocol, because its branch below asks FindsPortItself with
    // no null test. Kinds 1 and 5 do test for it and still fill the box.
    if (!p && kind == 0) {
        ports->setVisible(false);
        return;
    }
    QString stored;
    profile->GetString("CommPort", stored);
    // The box's own choice stays, "(Choose)" and "(Auto)" too: putting the stored port back
    // would show a port the device is not on, and choosing it then would change nothing. An
    // empty box starts from the stored port.
    QString previous = ports->currentText();
    if (previous.isEmpty())
        previous = stored;
    QVector<int> ids;
    if (p)
        p->GetUSBIds(ids);
    QVector<quint32> usbIds;
    for (int id : qAsConst(ids))
        usbIds << quint32(id);
    SerialPortList::Result r;
    if (kind == 0) {
        if (DebugLogging())
            qDebug() << "Enumerating ports:";
        // Collects the ports held back by the user's exclusions; only the debug log below reads
        // it.
        QVector<SerialPortInfo> excludedNow;
        // While excluded ports are being shown, build gets an empty exclusion list and so has no
        // names to leave out.
        r = SerialPortList::build(Connection_Serial::AvailablePorts(&excludedNow), usbIds, p->FindsPortItself(),
                                  previous, showExcludedPorts ? QStringList() : Connection_Serial::ExcludedPorts(),
                                  QStringLiteral("/dev/serial/by-id"), stored);
        if (DebugLogging())
            logConsideredPorts(r.considered, excludedNow);
    } else if (kind == 1) {
        if (DebugLogging())
            qDebug() << "Enumerating ports:";
        Connection_CDM lister;
        r = SerialPortList::buildFtdi(lister.ListDevices(), p && p->FindsPortItself(), previous);
    } else {
        if (DebugLogging())
            qDebug() << "Enumerating LibUSB devices:";
        QStringList devices;
        if (p) {
            // A transport of its own, restricted to the device's ids, lists what is attached.
            Connection_LibUSB lister;
            lister.AllowedIds = usbIds;
            lister.ListDevices(devices);
        }
        r = SerialPortList::buildLibUsb(devices, previous);
    }
    // Clearing, adding the first item and setting the index can each change the current index and
    // signal it. The flag has to cover all three, or the refill would start the device.
    listUpdating = true;
    ports->clear();
    for (const SerialPortList::Entry &e : r.entries)
        ports->addItem(e.text, e.data);
    ports->setCurrentIndex(r.current);
    listUpdating = false;
    ports->setVisible(true);
}

// A support log shows every port the list was made from: what it is and why it is not offered.
void LaserPanel::logConsideredPorts(const QVector<SerialPortList::Considered> &ports,
                                    const QVector<SerialPortInfo> &excluded)
{
    // Copied so that the excluded ports can be appended as invalid entries with a reason, and both
    // kinds go through one printing loop.
    QVector<SerialPortList::Considered> all = ports;
    for (const SerialPortInfo &p : excluded)
        all.append({p, false, QStringLiteral("excluded by the user")});
    for (const SerialPortList::Considered &c : qAsConst(all)) {
        const SerialPortInfo &p = c.port;
        qDebug().noquote() << "Port:" << p.portName;
        qDebug().noquote().nospace() << "      Valid Candidate: " << (c.valid ? "true" : "false");
        qDebug().noquote() << "      PID:" << p.productId << "VID:" << p.vendorId;
        qDebug().noquote() << "      Manufacturer:" << p.manufacturer;
        qDebug().noquote() << "      Description:" << p.description;
        qDebug().noquote() << "      System Loc:" << p.portName;
        qDebug().noquote() << "      Serial:" << p.serialNumber;
        if (!c.valid)
            qDebug().noquote() << "      Left out:" << c.leftOut;
    }
}

// Refits the window to the active device, or to none, in which case the no-device table applies.
// The order matters: units, device controls, job anchor, start-from list, panel mode, and last the
// docks and listeners, which then find everything settled.
void LaserPanel::fitControls()
{
    QMainWindow *w = m_ctx.window;
    if (!w)
        return;
    Protocol *p = m_device->protocol();
    DeviceProfile *profile = m_device->profile();
    // The device's units before its controls: the boxes fitted below show them.
    if (p && profile && m_ctx.prefs && m_ctx.prefs->units() != DisplayUnitsIndex) {
        SetDisplayUnits(m_ctx.prefs->units());
        if (m_ctx.unitsChanged)
            m_ctx.unitsChanged();
    }
    if (!p || !profile) {
        applyControlStates(w, DeviceControlTable::noDevice());
    } else {
        applyControlStates(w, DeviceControlTable::fit(*p, *profile, DeviceControlTable::Options::fromPrefs(m_ctx.prefs)));
        applyControlStates(w, DeviceControlTable::lasers(*p));
    }
    if (p && profile && m_ctx.prefs) {
        // The job's anchor comes from the project, its origin point from the preferences of the
        // device: both must name the same corner. A project with shapes keeps its own and hands it
        // to the device; an empty one takes the device's.
        if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr) {
            if (doc->firstShape()) {
                m_ctx.prefs->setAlignH(doc->options.alignH());
                m_ctx.prefs->setAlignV(doc->options.alignV());
            } else {
                // An empty project takes the full set of options from the preferences, not just
                // the anchor. This has to happen before fillStartFromList, which reads the start
                // mode and the alignment from them.
                doc->options = OptimizeSettings::fromPrefs(*m_ctx.prefs);
            }
        }
    }
    // Filled before the galvo case below, because setStartFrom looks its mode up in this list and
    // changes nothing when it is not there.
    fillStartFromList();
    // A galvo marks its field from absolute coordinates; its start-from choice is hidden, so a
    // mode left from another device must not stay in force.
    if (p && p->IsGalvo())
        setStartFrom(JobRoad::AbsoluteCoords, false);
    // Applied after the device tables, so where both name the same control, the panel mode's state
    // is the one that stands.
    applyControlStates(w, PanelMode::controls(p, m_ctx.prefs && m_ctx.prefs->simpleMode, profile));
    PanelMode::foldToolBars(w, m_ctx.prefs && m_ctx.prefs->simpleMode);
    PanelMode::applySimpleChoices(w, p, m_ctx.prefs && m_ctx.prefs->simpleMode);
    if (auto *move = child<MoveLaserWidget>("dwMove"))
        move->deviceActivated();
    if (auto *files = child<LaserFilesWidget>("dwLaserFiles"))
        files->deviceChanged();
    if (p && m_ctx.zoomToBed)
        m_ctx.zoomToBed();
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_LayersChanged);
    if (m_ctx.deviceChanged)
        m_ctx.deviceChanged();
}

// Rebuilds the start-from choices for the active protocol, starting from the mode the document
// holds. The box's signals are blocked meanwhile, so the refill is not taken for a user's choice
// and does not mark the project as modified.
void LaserPanel::fillStartFromList()
{
    auto *box = child<QComboBox>("cbCutOrigin");
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!box || !doc)
        return;
    const PanelMode::StartChoices c = PanelMode::startChoices(m_device->protocol(), doc->options.cutOrigin());
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const PanelMode::StartItem &item : c.items)
        box->addItem(item.text, item.mode);
    box->setCurrentIndex(c.current);
    box->setEnabled(c.enabled);
    // Puts back the earlier state instead of plain false, so a box that was already blocked by a
    // caller stays blocked.
    box->blockSignals(blocked);
    if (auto *shown = child<OriginWidget>("owJobOrigin"))
        shown->setOrigin(doc->options.alignH(), doc->options.alignV());
    // What startChoices settled on goes back into the document, so that its start mode follows
    // what this protocol offers. Mode 2, absolute coordinates, makes no use of a job origin, so
    // the origin selector is disabled for it.
    doc->options.setCutOrigin(c.cutOrigin);
    if (QWidget *origin = child<QWidget>("owJobOrigin"))
        origin->setEnabled(c.cutOrigin != 2);
    showStartFromCue();
}

bool LaserPanel::controllerOriginNeedsSetting(Protocol *p)
{
    return p && p->ControllerOriginNeedsSetting();
}

// Selects a start mode in the list by its data value and sets the origin selector to match. The
// document is not written here; startFromChosen does that.
void LaserPanel::setStartFrom(int mode, bool checkController)
{
    Protocol *p = m_device->protocol();
    if (checkController && mode == JobRoad::AbsoluteCoords && controllerOriginNeedsSetting(p))
        ShowInfoMessage(tr("Set Controller Origin Mode"),
                        tr("Using the menu on your controller, set the origin mode to 'Soft Origin' before "
                           "continuing"),
                        false, true, m_ctx.window);
    // Tested after the notice above, so the notice appears even if the mode is already in force.
    // From here on nothing happens for an unchanged mode, without a device, or for a protocol that
    // has no start-from choice.
    if (startFromMode() == mode || !p || !p->SupportsStartFrom())
        return;
    auto *box = child<QComboBox>("cbCutOrigin");
    // The index is -1 both when the box is missing and when the protocol's list does not offer the
    // mode; either way the current mode stays.
    const int index = box ? box->findData(mode) : -1;
    if (index < 0)
        return;
    box->setCurrentIndex(index);
    if (QWidget *origin = child<QWidget>("owJobOrigin"))
        origin->setEnabled(mode != JobRoad::AbsoluteCoords);
}

// Carries the mode shown in the list into the document. The project is marked as modified only if
// the preferences keep job origin settings in the project.
void LaserPanel::startFromChosen()
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    auto *box = child<QComboBox>("cbCutOrigin");
    const int mode = startFromMode();
    // With an index of -1 startFromMode answers its fallback of 2. This test keeps that fallback
    // from being written into the document as if the user had chosen absolute coordinates.
    if (doc && box && box->currentIndex() >= 0 && !listUpdating) {
        doc->options.setCutOrigin(mode);
        markJobOptionChanged(m_ctx.prefs && m_ctx.prefs->saveJobOriginPrefsToProject);
        if (QWidget *origin = child<QWidget>("owJobOrigin"))
            origin->setEnabled(doc->options.cutOrigin() != 2);
    }
    showStartFromCue();
}

// The list's colour and the selection-origin box follow the mode, also after the list was
// refilled without signals (start-up, device change).
void LaserPanel::showStartFromCue()
{
    const int mode = startFromMode();
    if (auto *box = child<QComboBox>("cbCutOrigin")) {
        // Absolute coordinates read greener, the relative modes redder.
        QColor c = m_ctx.window ? m_ctx.window->palette().color(QPalette::Text) : QColor(Qt::black);
        // One channel is raised by 64 and held at 255: a green of 100 becomes 164, and one of 220
        // becomes 255 instead of 284.
        if (mode == 2)
            c.setGreen(std::min(255, c.green() + 64));
        else
            c.setRed(std::min(255, c.red() + 64));
        // The window's style sheet paints the widgets under it, so the colour is a rule of the
        // list's own: it colours the shown text, which a list that cannot be typed into paints in
        // the button's text colour, as well as the text colour of its palette.
        box->setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(c.name()));
        QPalette pal = box->palette();
        // Both text roles are set in all three colour groups, so the cue stays the same when the
        // window loses focus or the list is disabled.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
                pal.setColor(g, role, c);
        box->setPalette(pal);
    }
    if (auto *origin = child<QCheckBox>("cbSelectionOrigin")) {
        // For the relative modes the box is enabled only if Cut Selected is on. With Cut Selected
        // off its state is left as it was.
        if (mode == 2)
            origin->setEnabled(false);
        else if (auto *cut = child<QCheckBox>("cbCutSelected"); cut && cut->isChecked())
            origin->setEnabled(true);
    }
}

// Reads the mode from the item's data, not from its text or position, as the list differs between
// protocols. A missing box or data that is not a number leads to 2, absolute coordinates.
int LaserPanel::startFromMode() const
{
    auto *box = child<QComboBox>("cbCutOrigin");
    bool ok = false;
    const int mode = box ? box->currentData().toInt(&ok) : 2;
    return ok ? mode : 2;
}

bool LaserPanel::protocolIsGalvo() const
{
    return m_device->protocol() && m_device->protocol()->IsGalvo();
}

void LaserPanel::setRedLightAlways(bool on)
{
    if (Protocol *p = m_device->protocol())
        p->SetRedLightAlways(on);
}

bool LaserPanel::outputBounds(Rect2 *bounds)
{
    bool anyOutside = false;
    Rect2 r;
    if (!m_road->computeOutputBounds(r, false, false, anyOutside, panelState()))
        return false;
    *bounds = r;
    return r.width > 0 || r.height > 0;
}

// Takes a snapshot of the panel for one job, including the modifier keys held at this moment. A
// field whose widget is missing keeps its default. The heights are converted from display units to
// millimetres, so the boxes have to be in the current display units.
JobRoad::Panel LaserPanel::panelState() const
{
    JobRoad::Panel p;
    if (auto *b = child<QCheckBox>("cbCutSelected"))
        p.cutSelected = b->isChecked();
    if (auto *b = child<QCheckBox>("cbSelectionOrigin"))
        p.useSelectionOrigin = b->isChecked();
    p.startFrom = startFromMode();
    if (auto *s = child<QDoubleSpinBox>("sbMaterialHeight"))
        p.materialHeightMm = FromDisplayDistance(float(s->value()));
    if (auto *s = child<QDoubleSpinBox>("sbSupportHeight"))
        p.supportHeightMm = FromDisplayDistance(float(s->value()));
    p.modifiers = KeyboardModifiers::current();
    if (auto *ports = child<QComboBox>("cbSerialPort"))
        p.serialPortText = ports->currentText();
    return p;
}

// Warns the user as well as answering, so callers can simply return on false and need no message
// of their own.
bool LaserPanel::deviceSelected() const
{
    if (m_device->protocol() && m_device->profile())
        return true;
    ShowWarningMessage(tr("No device selected"),
                       tr("In order to perform this operation, you need to set up and select a device."), false, true,
                       m_ctx.window);
    return false;
}

// Sends a given list of shapes through the job road with the panel's current settings, for callers
// that bring their own shapes and bounds.
bool LaserPanel::outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode, QWidget *previewParent)
{
    if (!deviceSelected())
        return false;
    // The road drops shapes outside the bed from its list; the caller's list stays whole.
    QVector<Shape *> list = shapes;
    // Has to be matched by endOutput once the road returns, whether it succeeded or not: an
    // unmatched call would leave auto-save paused and the variable text evaluated.
    beginOutput();
    const bool done = m_road->generateAndOutput(list, bounds, mode, panelState(), nullptr, previewParent);
    endOutput();
    return done;
}

bool LaserPanel::frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct,
                             bool fireAfterwards)
{
    if (!deviceSelected())
        return false;
    return m_frames->frameBounds(jobBounds, frameRect, speed, powerPct, fireAfterwards);
}

// Returns the previous state so that the caller can put it back afterwards. A missing box counts
// as unchecked.
bool LaserPanel::setCutSelected(bool on)
{
    auto *box = child<QCheckBox>("cbCutSelected");
    const bool was = box && box->isChecked();
    if (box)
        box->setChecked(on);
    return was;
}

// Works like setCutSelected: the answer is the state before the change, for restoring it later.
bool LaserPanel::setOptimizeChecked(bool on)
{
    auto *box = child<QCheckBox>("cbOptimize");
    const bool was = box && box->isChecked();
    if (box)
        box->setChecked(on);
    return was;
}

void LaserPanel::commitEdits()
{
    if (m_ctx.finishToolEdit)
        m_ctx.finishToolEdit();
    if (m_ctx.commitTypedValue)
        m_ctx.commitTypedValue();
}

// Edits are committed before the snapshot is taken; a value still being typed would otherwise be
// missing from the job.
JobRoad::Panel LaserPanel::panelAtStart()
{
    commitEdits();
    return panelState();
}

bool LaserPanel::startJobChecked()
{
    // At once, not only as the job goes out: building it runs the event loop, where a waiting
    // target would go first and move the job's start.
    workHandedOver(tr("a job"));
    return m_road->startJobChecked(panelAtStart());
}

bool LaserPanel::runJob(int mode)
{
    // Only starting and sending announce other work here. The remaining modes, such as building a
    // plan, leave waiting work alone.
    if (mode == JobRoad::Mode_Start || mode == JobRoad::Mode_Send)
        workHandedOver(tr("a job"));
    return m_road->runJob(mode, panelAtStart());
}

void LaserPanel::frame()
{
    m_frames->frame();
}

void LaserPanel::sendMachineFile()
{
    sendMachineFile(false);
}

void LaserPanel::setPauseText(const QString &text)
{
    if (auto *b = child<QAbstractButton>("pbPause"))
        b->setText(text);
}

void LaserPanel::workHandedOver(const QString &what)
{
    if (m_ctx.otherWorkStarted)
        m_ctx.otherWorkStarted(what);
}

void LaserPanel::clearStatusText()
{
    if (m_ctx.setStatusText)
        m_ctx.setStatusText(QString());
}

void LaserPanel::setStatusText(const QString &text)
{
    if (m_ctx.setStatusText)
        m_ctx.setStatusText(text);
}

void LaserPanel::contextHelp()
{
    if (m_ctx.contextHelp)
        m_ctx.contextHelp();
}

void LaserPanel::deviceSettings()
{
    if (m_ctx.deviceSettings)
        m_ctx.deviceSettings();
}

namespace {

// The job road as the live framing dialog builds and runs the framed job through it.
class LaserPanelFrameHost : public FrameAdvanced::Host
{
public:
    // The panel is kept as a copy, so each rebuild in the dialog uses the settings from when it
    // was opened. Road, document and protocol are not owned and have to outlive this object.
    LaserPanelFrameHost(JobRoad &road, JobRoad::Panel panel, ProjectDocument *document, Protocol *protocol)
        : m_road(road), m_panel(panel), m_document(document), m_protocol(protocol)
    {
    }
    void buildPlan(CutBuilder &plan) override
    {
        if (!m_road.runJob(JobRoad::Mode_Plan, m_panel, &plan) && !plan.cancelled)
            plan.cancelled = true; // a build that stopped at a check is an aborted build
    }
    bool generateCuts(CutBuilder &plan) override
    {
        if (!m_protocol)
            return false;
        JobParameters params;
        // Origin, Z start and bounds are those the last run of the road left behind, so buildPlan
        // has to come first for them to fit this plan.
        m_road.jobParameters(params, m_panel, m_road.lastOrigin, m_road.lastZStart, m_road.lastJobBounds);
        // Filled by the protocol and dropped on return; the caller learns only whether the cuts
        // were made.
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        const bool made = m_protocol->GenerateCuts(&plan, params, bytes, false);
        if (DebugLogging())
            qDebug() << "Protocol::GenerateCuts time:" << clock.elapsed();
        return made;
    }
    bool advanceLayerIncrements() override { return JobRoad::advanceLayerIncrements(m_document); }
    // Tells whether a second run would differ from the first: either a layer steps with each run,
    // or auto-advance is on and the document really contains variable content. Auto-advance alone
    // is not enough.
    bool planChangesAfterRun() override
    {
        return JobRoad::anyLayerHasRunStep(m_document)
            || (GlobalVariableText.autoAdvance && m_document && m_document->hasVariableContent());
    }

private:
    JobRoad &m_road;
    JobRoad::Panel m_panel;
    ProjectDocument *m_document;
    Protocol *m_protocol;
};

} // namespace

FrameCommands::Host::AdvancedAnswer LaserPanel::showAdvancedFrame(const QVector<Shape *> &shapes,
                                                                  const QSet<Shape *> &instances, int a, int b, int c,
                                                                  int d)
{
    Protocol *p = m_device->protocol();
    // Declared before the dialog, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the host is still there while the dialog goes.
    LaserPanelFrameHost frameHost(*m_road, panelState(), m_ctx.document ? m_ctx.document() : nullptr, p);
    FrameAdvanced dialog(m_ctx.window);
    dialog.protocol = p;
    dialog.host = &frameHost;
    dialog.setShapes(shapes, instances);
    dialog.configure(a != 0, b != 0, c != 0, true, d != 0);
    // Holds triggers back until the method returns, and so through the whole of the dialog's event
    // loop.
    SuspendTriggers suspended(m_triggerSuspensions);
    dialog.start();
    AdvancedAnswer answer;
    answer.result = dialog.exec() == QDialog::Accepted;
    // Separate from the result above: either flag asks for the job to follow, whichever way the
    // dialog was closed.
    answer.startAfter = dialog.startMainJobAfterClose || dialog.startRequested;
    return answer;
}

// Frames the caller's shapes in the dialog and reports back whether a start was asked for and how
// far the frame was moved. Both pointers may be null. With no shapes it returns without writing to
// either, so callers set their values beforehand.
void LaserPanel::frameShapesAdvanced(QWidget *parent, const QVector<Shape *> &shapes, bool *startRequested,
                                     Point2 *offset)
{
    if (shapes.isEmpty())
        return;
    // The dialog frames as it opens: nothing asked for before it goes after the frame.
    workHandedOver(tr("a frame"));
    Protocol *p = m_device->protocol();
    LaserPanelFrameHost frameHost(*m_road, panelState(), m_ctx.document ? m_ctx.document() : nullptr, p);
    FrameAdvanced dialog(parent ? parent : m_ctx.window);
    dialog.protocol = p;
    dialog.host = &frameHost;
    // The test's own shapes: the dialog moves the frame, never them.
    dialog.setShapes(shapes, QSet<Shape *>());
    dialog.configure(true, false, false, false, false);
    SuspendTriggers suspended(m_triggerSuspensions);
    dialog.start();
    dialog.exec();
    if (startRequested)
        *startRequested = dialog.startMainJobAfterClose || dialog.startRequested;
    if (offset)
        *offset = dialog.moveOffset;
}

// The window is the timer's context object, so if it is destroyed before the timer fires, Qt drops
// the queued start. Without a window nothing is queued.
void LaserPanel::queueStart()
{
    // Once the dialog has closed and its event loop has unwound.
    if (m_ctx.window)
        QTimer::singleShot(1, m_ctx.window, [this] { m_buttons->start(); });
}

// Switches variable text between its evaluated and its normal form. The flag is set first, because
// updateVariableContent is to run under the new setting.
void LaserPanel::setOutputRendering(bool on)
{
    ShowEvaluatedVariableText = on;
    if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
        doc->updateVariableContent();
}

void LaserPanel::applyRotaryState()
{
    m_device->rotaryStateApplied = true;
}

// Lists the port box's menu entries as pairs of action and label, for connection kind 0 only. An
// empty list means no menu at all, since buildPortMenu then returns null.
QVector<QPair<LaserPanel::PortAction, QString>> LaserPanel::portMenu() const
{
    QVector<QPair<PortAction, QString>> menu;
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!profile || profile->connectionKind != 0 || !ports)
        return menu;
    const QString port = ports->currentData().toString();
    const QStringList excluded = Connection_Serial::ExcludedPorts();
    if (!port.isEmpty() && port != QLatin1String("(Choose)") && port != QLatin1String("(Auto)")) {
        // A named port gets Include or Exclude, not both. An excluded port gets neither while
        // excluded ports are hidden, and the placeholder entries are kept out by the test above.
        if (showExcludedPorts && excluded.contains(port))
            menu.append({IncludePort, tr("Include %1").arg(port)});
        if (!excluded.contains(port))
            menu.append({ExcludePort, tr("Exclude %1").arg(port)});
    }
    // With nothing excluded, showing or hiding would change nothing, so neither is offered.
    if (!excluded.isEmpty()) {
        if (showExcludedPorts)
            menu.append({HideExcluded, tr("Hide Excluded")});
        else
            menu.append({ShowExcluded, tr("Show Excluded")});
    }
    menu.append({EnterPortPath, tr("Enter port path\u2026")});
    return menu;
}

// Puts a port path typed by the user into use and returns the problem to show, or an empty string.
// The answer is also empty when nothing was done: no profile, a connection kind other than 0, no
// port box, or a blank path.
QString LaserPanel::usePortPath(const QString &typed)
{
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    const QString path = typed.trimmed();
    if (!profile || profile->connectionKind != 0 || !ports || path.isEmpty())
        return QString();
    const QString problem = portPathProblem(path);
    if (!problem.isEmpty())
        return problem;
    // Typed by hand, so wanted: an exclusion of the same path no longer holds.
    QStringList excluded = Connection_Serial::ExcludedPorts();
    // removeAll returns how many entries it removed, so the exclusions are written back only if
    // the path was really among them.
    if (excluded.removeAll(path) > 0) {
        if (m_ctx.prefs)
            m_ctx.prefs->serialPortExcludes = excluded;
        Connection_Serial::SetPortExclusion(CachedPrefsDir(), excluded);
    }
    // Stored before deviceChosen runs, because that reads "CommPort" to find the entry to select.
    // With the box emptied, refreshSerialPorts has no earlier text to keep and takes this path as
    // the previous choice.
    profile->SetString("CommPort", path);
    // An empty box makes the refresh start from the stored port.
    listUpdating = true;
    ports->clear();
    listUpdating = false;
    deviceChosen();
    return QString();
}

// Changes the exclusion list or whether excluded ports are shown, then activates the device again
// so that the port list is rebuilt. A request that would change nothing in the exclusions returns
// early and spares the device that restart.
void LaserPanel::applyPortAction(PortAction action)
{
    auto *ports = child<QComboBox>("cbSerialPort");
    const QString port = ports ? ports->currentData().toString() : QString();
    QStringList excluded = Connection_Serial::ExcludedPorts();
    switch (action) {
    case ExcludePort:
        if (excluded.contains(port))
            return;
        excluded.append(port);
        // A changed exclusion hides the excluded ports again, so a port just excluded leaves the
        // list at once.
        showExcludedPorts = false;
        break;
    case IncludePort:
        if (!excluded.contains(port))
            return;
        excluded.removeAll(port);
        showExcludedPorts = false;
        break;
    case ShowExcluded:
        showExcludedPorts = true;
        break;
    case HideExcluded:
        showExcludedPorts = false;
        break;
    case EnterPortPath:
        // Needs the path: usePortPath.
        return;
    }
    if (m_ctx.prefs)
        m_ctx.prefs->serialPortExcludes = excluded;
    // A fresh exclusion state also looks for the legacy exclusion file again.
    Connection_Serial::SetPortExclusion(CachedPrefsDir(), excluded);
    // Told to the serial layer before deviceChosen, which refills the list through AvailablePorts.
    Connection_Serial::ShowExcludedPorts(showExcludedPorts);
    deviceChosen();
}

// The caller owns the menu and deletes it, although the window is its parent. Null means there is
// nothing to offer.
QMenu *LaserPanel::buildPortMenu()
{
    const auto entries = portMenu();
    if (entries.isEmpty())
        return nullptr;
    auto *menu = new QMenu(m_ctx.window);
    for (const auto &e : entries) {
        QAction *a = menu->addAction(e.second);
        // Copied out of the loop's entry, because the lambda runs after the entries are gone.
        const PortAction action = e.first;
        QObject::connect(a, &QAction::triggered, menu, [this, action] {
            if (action == EnterPortPath)
                enterPortPath();
            else
                applyPortAction(action);
        });
    }
    return menu;
}

void LaserPanel::showPortMenu(const QPoint &pos)
{
    // Deleted on return instead of staying with the window as a child. exec comes back only once
    // the menu has closed, so nothing still needs it by then.
    std::unique_ptr<QMenu> menu(buildPortMenu());
    auto *ports = child<QComboBox>("cbSerialPort");
    if (menu && ports)
        menu->exec(ports->mapToGlobal(pos));
}

void LaserPanel::enterPortPath()
{
    auto *ports = child<QComboBox>("cbSerialPort");
    // Used as the starting text only if it begins with a slash; for "(Auto)" or a name such as
    // COM3 the field starts with /dev/ instead.
    const QString current = ports ? ports->currentData().toString() : QString();
    const QString path = AskText(tr("Enter port path"),
                                 tr("Path of the serial port (a character device such as /dev/ttyUSB0):"),
                                 current.startsWith(QLatin1Char('/')) ? current : QStringLiteral("/dev/"), m_ctx.window);
    // A null string ends it here. An empty one that is not null goes on to usePortPath, which
    // ignores it.
    if (path.isNull())
        return;
    const QString problem = usePortPath(path);
    if (!problem.isEmpty())
        ShowWarningMessage(tr("Enter port path"), problem, false, true, m_ctx.window);
}

// Activates the device as if it had been chosen again, with release, port search and start. The
// exclusions are passed back unchanged, which makes the serial layer look for the legacy file once
// more.
void LaserPanel::reconnect()
{
    Connection_Serial::SetPortExclusion(CachedPrefsDir(), Connection_Serial::ExcludedPorts());
    deviceChosen();
}

// Answers true only when the default really changed. The box's index can be stored directly
// because selectStartupDevice adds the devices in the order of deviceList.
bool LaserPanel::makeCurrentDeviceDefault()
{
    auto *list = child<QComboBox>("cbDeviceList");
    if (!list || !m_ctx.prefs || list->currentIndex() == m_ctx.prefs->defaultDevice)
        return false;
    m_ctx.prefs->defaultDevice = list->currentIndex();
    return true;
}

// The project is marked as modified only when the caller says the option is kept in it. The
// repaint goes out either way, even without a document.
void LaserPanel::markJobOptionChanged(bool saveToProject)
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (doc && saveToProject)
        doc->modified = true;
    SendLaserEvent(LE_Repaint);
}

void LaserPanel::jobOriginChosen(ALIGN_H h, ALIGN_V v)
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!doc || listUpdating)
        return;
    doc->options.setAlignH(int(h));
    doc->options.setAlignV(int(v));
    markJobOptionChanged(m_ctx.prefs && m_ctx.prefs->saveJobOriginPrefsToProject);
}

void LaserPanel::cutSelectedClicked(bool checked)
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (doc)
        doc->options.setCutSelected(checked);
    auto *box = child<QComboBox>("cbCutOrigin");
    bool ok = false;
    const int mode = box ? box->currentData().toInt(&ok) : 2;
    auto *origin = child<QCheckBox>("cbSelectionOrigin");
    // The selection origin needs both Cut Selected and a relative start mode. In any other case,
    // including a missing list, the box is disabled and unchecked and the document's option
    // cleared, so a choice the user can no longer change does not go on affecting jobs.
    if (checked && ok && mode != 2) {
        if (origin)
            origin->setEnabled(true);
    } else {
        if (origin) {
            origin->setEnabled(false);
            origin->setChecked(false);
        }
        if (doc)
            doc->options.setUseSelectedOrigin(false);
    }
    markJobOptionChanged(m_ctx.prefs && m_ctx.prefs->saveSelectionPrefsToProject);
}

void LaserPanel::selectionOriginClicked(bool checked)
{
    if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
        doc->options.setUseSelectedOrigin(checked);
    markJobOptionChanged(m_ctx.prefs && m_ctx.prefs->saveSelectionPrefsToProject);
}

void LaserPanel::optimizeClicked(bool checked)
{
    // Kept in the preferences and not in the project, so the document is not marked as modified.
    if (m_ctx.prefs)
        m_ctx.prefs->optimizeOptimizeCuts = checked;
    if (QWidget *settings = child<QWidget>("pbOptimizationSettings"))
        settings->setEnabled(checked);
}

void LaserPanel::sendMachineFile(bool upload)
{
    // Before the file is chosen: the choosing runs the event loop, where a waiting target would go.
    workHandedOver(tr("a machine file"));
    Protocol *p = m_device->protocol();
    DeviceProfile *device = m_device->profile();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!p || !device || !doc)
        return;
    QString folder;
    device->GetString("LastMachineFilePath", folder);
    QString chosen;
    MachineFiles::sendMachineFile(*p, doc->jobFileName, doc->filePath, folder, upload, m_ctx.window, &chosen);
    // The folder is remembered per device, and only after a file was chosen, so a cancelled choice
    // keeps the earlier one.
    if (!chosen.isEmpty())
        device->SetString("LastMachineFilePath", chosen);
}

void LaserPanel::setOutputInProgress(bool on)
{
    if (m_ctx.setBusy)
        m_ctx.setBusy(on);
}

// Setting a box from code does not emit clicked as a user's click does, so the document's option
// is cleared here as well.
void LaserPanel::uncheckCutSelected()
{
    if (auto *b = child<QCheckBox>("cbCutSelected"))
        b->setChecked(false);
    if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
        doc->options.setCutSelected(false);
}

// Prepares the document for output. Calls may be nested: m_outputDepth counts them, and only the
// outermost one pauses auto-save, reads the data file and evaluates the variable text. A tool edit
// in progress is finished at every level.
void LaserPanel::beginOutput()
{
    if (m_ctx.finishToolEdit)
        m_ctx.finishToolEdit();
    if (m_outputDepth++ > 0)
        return;
    if (m_ctx.pauseAutoSave)
        m_ctx.pauseAutoSave(true);
    // The data file may have changed since it was read; a missing one leaves the rows as they were.
    GlobalVariableText.loadFile(false);
    setOutputRendering(true);
}

void LaserPanel::endOutput()
{
    // A call without a matching begin is ignored, so the depth does not drop below zero. From a
    // depth of 2, the first call lowers it to 1 and returns; the second reaches 0 and restores
    // everything.
    if (m_outputDepth == 0 || --m_outputDepth > 0)
        return;
    // The content goes back to normal before auto-save resumes, so an automatic save does not meet
    // the evaluated text.
    setOutputRendering(false);
    if (m_ctx.pauseAutoSave)
        m_ctx.pauseAutoSave(false);
}

JobRoad::PreviewAnswer LaserPanel::showPreview(CutBuilder &plan, Point2 origin, QWidget *parent)
{
    // Over the dialog that asked for it, else the main window, as a modal window of its own that
    // can be moved off it and resized.
    PreviewDialog dialog(parent ? parent : m_ctx.window);
    dialog.setWindowFlags(Qt::Window);
    dialog.setCutPlan(&plan, origin);
    JobRoad::PreviewAnswer answer;
    // The answer keeps its defaults unless the dialog was accepted and a start from a chosen move
    // was asked for; merely closing the preview requests nothing.
    if (dialog.exec() == QDialog::Accepted && dialog.fromHereRequested) {
        answer.requested = true;
        answer.mode = dialog.fromHereMode;
        for (int k = 0; k < 3; ++k)
            answer.start[k] = dialog.moveId[k];
    }
    return answer;
}

bool LaserPanel::runGalvoRotary(CutBuilder &plan, const QVector<Shape *> &shapes)
{
    Protocol *p = m_device->protocol();
    RotaryRunner_Galvo runner(m_ctx.window);
    runner.protocol = p;
    runner.deviceProfile = m_device->profile();
    runner.plan = &plan;
    const Point2 origin = m_road->lastOrigin;
    const Transform2 transform = m_ctx.outputTransform ? *m_ctx.outputTransform : Transform2();
    // Shapes, origin and transform are captured by value, so each rebuild starts from the same
    // values even if the road's last origin changes meanwhile. The plan is captured by reference,
    // so the runner sees the new content in the builder it already holds.
    runner.rebuildPlan = [this, &plan, shapes, origin, transform, p] {
        // Refreshed before the plan is built, since advanceVariableText may have moved the text on
        // since the last build.
        if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
            doc->updateVariableContent();
        plan.clear();
        plan.build(shapes, origin, p, transform);
        return !plan.cancelled;
    };
    runner.advanceVariableText = [this] { return advanceVariableText(); };
    runner.anyLayerHasRunStep = [this] {
        return JobRoad::anyLayerHasRunStep(m_ctx.document ? m_ctx.document() : nullptr);
    };
    // Triggers stay held back until the method returns, and so for as long as the runner is open.
    SuspendTriggers suspended(m_triggerSuspensions);
    runner.exec();
    return true;
}

// The window is told only when the text really moved on; the answer passes the same fact to the
// caller.
bool LaserPanel::advanceVariableText()
{
    const bool advanced =
        JobRoad::advanceVariableText(m_ctx.document ? m_ctx.document() : nullptr, GlobalVariableText);
    if (advanced && m_ctx.variableTextAdvanced)
        m_ctx.variableTextAdvanced();
    return advanced;
}

void LaserPanel::showValidCorrectionArea(const Rect2 &area)
{
    CylinderCorrectionCheck::showValidArea(GlobalUndoManager, area);
}

void LaserPanel::releaseFire()
{
    m_machineControl->releaseFire();
}

// Creates the dialog on the first call, reuses it for the next ones and destroys it on the closing
// call, which has the value at the maximum and no label. So 100 of 100 with a label keeps the
// dialog open, and 100 of 100 without one ends it.
void LaserPanel::writeProgress(int value, int maximum, const QString &label)
{
    if (!m_progress) {
        m_progress = new QProgressDialog(m_ctx.window);
        m_progress->setWindowFlags(m_progress->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        m_progress->setCancelButton(nullptr);
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumWidth(300);
        // A write expected to end within 200 ms shows no dialog.
        m_progress->setMinimumDuration(200);
    }
    // Set before the value, because the bar ignores a value outside its range: after a stage of
    // 100 steps, 180 of 250 would not be shown otherwise.
    m_progress->setMaximum(maximum);
    // For a modal dialog Qt processes pending events inside this call, so other slots can run in
    // the middle of a write.
    m_progress->setValue(value);
    if (!label.isEmpty())
        m_progress->setLabelText(label);
    if (value >= maximum && label.isEmpty()) {
        // Gone at once, not later: a box shown next runs its own event loop, where a window
        // deleted later stays, and one not shown yet still comes up when its delay ends.
        delete m_progress;
        m_progress = nullptr;
    }
}

// Answers the machine control when the window has no Move dock. The power is zero and the move is
// not from absolute zero, so a jog through this view is a plain step without laser power.
void LaserPanel::jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool zAxis)
{
    // Without preferences there is no step to take: nothing moves.
    const Prefs *p = m_ctx.prefs;
    *distance = p ? p->moveJogDistance : 0.0f;
    *speed = p ? (zAxis ? p->moveJogZSpeed : p->moveJogSpeed) : 0.0f;
    *power = 0.0f;
    *fromAbsoluteZero = false;
}

float LaserPanel::jogSpeed()
{
    return m_ctx.prefs ? m_ctx.prefs->moveJogSpeed : 0.0f;
}

bool LaserPanel::isJogContinuous()
{
    return m_ctx.prefs && m_ctx.prefs->jogContinuous;
}

// There is no field to type a target into without the dock, so the target is the origin.
void LaserPanel::moveTarget(float *x, float *y)
{
    *x = 0.0f;
    *y = 0.0f;
}
