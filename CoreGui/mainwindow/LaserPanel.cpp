#include "LaserPanel.h"

#include "ConnectionKinds.h"
#include "Connection_Serial.h"
#include "ControlState.h"
#include "Core_MachineControl.h"
#include "DeviceControlTable.h"
#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "DisplayUnits.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MachineFiles.h"
#include "MessageBoxes.h"
#include "PanelMode.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "SerialPortList.h"
#include "ShapeList.h"
#include "VariableTextSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

namespace {

constexpr float StandInJogDistanceMm = 10.0f;
constexpr float StandInJogSpeedMmS = 50.0f;

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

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
    r.protocol = [this] { return m_device->protocol(); };
    r.device = [this] { return m_device->profile(); };
    r.prefs = m_ctx.prefs;
    r.host = this;
    r.parent = m_ctx.window;
    m_road = std::make_unique<JobRoad>(std::move(r));

    m_machineControl = std::make_unique<Core_MachineControl>(this);
    CurrentMachineControl = m_machineControl.get();
    wireMoveDock();
}

LaserPanel::~LaserPanel()
{
    if (CurrentMachineControl == m_machineControl.get())
        CurrentMachineControl = nullptr;
    m_device->releaseDevice();
}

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
    list->setCurrentIndex(wanted >= 0 && wanted < devices.size() ? wanted : devices.size() - 1);
    listUpdating = false;
    deviceChosen(false);
}

void LaserPanel::deviceChosen(bool announce)
{
    if (listUpdating)
        return;
    m_device->releaseDevice();
    if (announce)
        SendLaserEvent(LE_DeviceChanged);
    auto *list = child<QComboBox>("cbDeviceList");
    bool ok = false;
    const int index = list ? list->currentData().toInt(&ok) : -1;
    DeviceProfile *profile = nullptr;
    if (ok && m_ctx.prefs && index >= 0 && index < m_ctx.prefs->deviceList.size())
        profile = m_ctx.prefs->deviceList.at(index);
    if (!profile) {
        m_device->selectDevice(nullptr, QString(), false);
        fitControls();
        return;
    }
    m_device->selectDevice(profile, QString(), false);
    refreshSerialPorts();
    auto *ports = child<QComboBox>("cbSerialPort");
    QString stored;
    const bool hasPort = profile->GetString("CommPort", stored) && !stored.isEmpty();
    const int kind = profile->connectionKind;
    if ((kind == 0 || kind == 1) && ports && hasPort) {
        int match = ports->findText(stored, Qt::MatchFixedString);
        const bool autoSelects = m_device->protocol() && m_device->protocol()->FindsPortItself();
        if (match < 0)
            match = (kind == 0 && !autoSelects && ports->count() >= 2) ? 1 : 0;
        listUpdating = true;
        ports->setCurrentIndex(match);
        listUpdating = false;
        if (kind == 0 || match != 0)
            portChosen();
        ports->setVisible(true);
        return;
    }
    m_device->selectDevice(profile, QString(), true);
    fitControls();
}

void LaserPanel::portChosen()
{
    if (listUpdating)
        return;
    Connection *c = m_device->connection();
    if (c && c->Kind() != 0 && c->Kind() != 1 && c->Kind() != 5)
        return;
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!profile || !ports)
        return;
    QString port = ports->currentData().toString();
    if (port == QLatin1String("(Auto)") || port == QLatin1String("(Choose)"))
        port.clear();
    m_device->selectDevice(profile, port, true);
    if (m_device->protocol()) {
        if (port.isEmpty())
            profile->RemoveSetting("CommPort");
        else
            profile->SetString("CommPort", port);
    }
    fitControls();
}

void LaserPanel::refreshSerialPorts()
{
    DeviceProfile *profile = m_device->profile();
    auto *ports = child<QComboBox>("cbSerialPort");
    if (!profile || !ports)
        return;
    Protocol *p = m_device->protocol();
    if (profile->connectionKind != 0 || !p) {
        ports->setVisible(profile->connectionKind == 1 || profile->connectionKind == 5);
        return;
    }
    QString previous = ports->currentText();
    if (previous.isEmpty() || previous.startsWith(QLatin1Char('(')))
        profile->GetString("CommPort", previous);
    QVector<int> ids;
    p->GetUSBIds(ids);
    QVector<quint32> usbIds;
    for (int id : qAsConst(ids))
        usbIds << quint32(id);
    const SerialPortList::Result r = SerialPortList::build(Connection_Serial::AvailablePorts(), usbIds,
                                                           p->FindsPortItself(), previous,
                                                           Connection_Serial::ExcludedPorts());
    listUpdating = true;
    ports->clear();
    for (const SerialPortList::Entry &e : r.entries)
        ports->addItem(e.text, e.data);
    ports->setCurrentIndex(r.current);
    listUpdating = false;
    ports->setVisible(true);
}

void LaserPanel::fitControls()
{
    QMainWindow *w = m_ctx.window;
    if (!w)
        return;
    Protocol *p = m_device->protocol();
    DeviceProfile *profile = m_device->profile();
    if (!p || !profile) {
        applyControlStates(w, DeviceControlTable::noDevice());
    } else {
        DeviceControlTable::Options o;
        if (m_ctx.prefs) {
            o.simpleMode = m_ctx.prefs->simpleMode;
            o.showRotaryOnMain = m_ctx.prefs->showRotaryOnMain;
            o.jogContinuous = m_ctx.prefs->jogContinuous;
        }
        applyControlStates(w, DeviceControlTable::fit(*p, *profile, o));
        applyControlStates(w, DeviceControlTable::lasers(*p));
    }
    fillStartFromList();
    applyControlStates(w, PanelMode::controls(p, m_ctx.prefs && m_ctx.prefs->simpleMode));
    if (p && m_ctx.zoomToBed)
        m_ctx.zoomToBed();
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_LayersChanged);
}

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
    box->blockSignals(blocked);
    doc->options.setCutOrigin(c.cutOrigin);
    if (QWidget *origin = child<QWidget>("owJobOrigin"))
        origin->setEnabled(c.cutOrigin != 2);
}

void LaserPanel::startFromChosen()
{
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    const int mode = startFromMode();
    if (doc)
        doc->options.setCutOrigin(mode);
    if (QWidget *origin = child<QWidget>("owJobOrigin"))
        origin->setEnabled(mode != 2);
}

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

bool LaserPanel::outputBounds(Rect2 *bounds)
{
    bool anyOutside = false;
    Rect2 r;
    if (!m_road->computeOutputBounds(r, false, false, anyOutside, panelState()))
        return false;
    *bounds = r;
    return r.width > 0 || r.height > 0;
}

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

void LaserPanel::startJob()
{
    m_road->startJobChecked(panelState());
}

void LaserPanel::runJob(int mode)
{
    m_road->runJob(mode, panelState());
}

void LaserPanel::sendMachineFile(bool upload)
{
    Protocol *p = m_device->protocol();
    DeviceProfile *device = m_device->profile();
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!p || !device || !doc)
        return;
    QString folder;
    device->GetString("LastMachineFilePath", folder);
    QString chosen;
    MachineFiles::sendMachineFile(*p, doc->jobFileName, folder, upload, m_ctx.window, &chosen);
    if (!chosen.isEmpty())
        device->SetString("LastMachineFilePath", chosen);
}

void LaserPanel::setOutputInProgress(bool on)
{
    if (m_ctx.setBusy)
        m_ctx.setBusy(on);
}

void LaserPanel::uncheckCutSelected()
{
    if (auto *b = child<QCheckBox>("cbCutSelected"))
        b->setChecked(false);
    if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
        doc->options.setCutSelected(false);
}

void LaserPanel::beginOutput()
{
    if (m_ctx.finishToolEdit)
        m_ctx.finishToolEdit();
}

JobRoad::PreviewAnswer LaserPanel::showPreview(CutBuilder &, Point2)
{
    // The preview dialog arrives with the planner's preview; until then there is nothing to show.
    ShowInfoMessage(tr("Preview"), tr("The job preview is not available yet."), false, true, m_ctx.window);
    return JobRoad::PreviewAnswer();
}

bool LaserPanel::runGalvoRotary(CutBuilder &, const QVector<Shape *> &)
{
    ShowWarningMessage(tr("Rotary job"), tr("Rotary jobs on a galvo head are not supported yet."), false, true,
                       m_ctx.window);
    return false;
}

bool LaserPanel::advanceVariableText()
{
    return JobRoad::advanceVariableText(m_ctx.document ? m_ctx.document() : nullptr, GlobalVariableText);
}

void LaserPanel::releaseFire()
{
    m_machineControl->releaseFire();
}

void LaserPanel::writeProgress(int value, int maximum, const QString &label)
{
    if (!m_progress) {
        m_progress = new QProgressDialog(m_ctx.window);
        m_progress->setWindowFlags(m_progress->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        m_progress->setCancelButton(nullptr);
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumWidth(300);
        m_progress->setMinimumDuration(200);
    }
    m_progress->setMaximum(maximum);
    m_progress->setValue(value);
    if (!label.isEmpty())
        m_progress->setLabelText(label);
    if (value >= maximum && label.isEmpty()) {
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

void LaserPanel::jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool)
{
    *distance = StandInJogDistanceMm;
    *speed = StandInJogSpeedMmS;
    *power = 0.0f;
    *fromAbsoluteZero = false;
}

float LaserPanel::jogSpeed()
{
    return StandInJogSpeedMmS;
}

bool LaserPanel::isJogContinuous()
{
    return m_ctx.prefs && m_ctx.prefs->jogContinuous;
}

void LaserPanel::moveTarget(float *x, float *y)
{
    *x = 0.0f;
    *y = 0.0f;
}
