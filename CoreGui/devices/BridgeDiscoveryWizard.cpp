#include "BridgeDiscoveryWizard.h"
#include "ui_BridgeDiscoveryWizard.h"

#include "BridgeScanReaders.h"
#include "ConnectionKind.h"
#include "ConnectionKinds.h"
#include "Connection_TCP_Relay.h"
#include "DeviceProbes.h"
#include "GCodeProbeLines.h"
#include "DeviceProfile.h"
#include "NetworkNeighbours.h"
#include "Protocol.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>
#include <QTimerEvent>

#include <memory>

namespace {

constexpr int PageDevices = 2;
constexpr int PageNoLaser = 3;
constexpr int MaxTests = 10;
constexpr int MaxPings = 40;

// Runs on a probe's worker thread: starts a Ruida protocol over the open bridge connection and
// describes what answered.
void askBehindBridge(Connection *connection, const std::function<Protocol *(const QString &)> &makeProtocol,
                     BridgeFoundDevice &find)
{
    std::unique_ptr<Protocol> protocol(makeProtocol(QStringLiteral("Ruida")));
    DeviceProfile profile;
    profile.Name = QStringLiteral("Ruida");
    profile.connectionKind = connection->Kind();
    bool started = false;
    if (protocol) {
        protocol->SetConnection(connection);
        protocol->SetDeviceProfile(&profile);
        connection->Close();
        started = protocol->Start();
    }
    if (started) {
        qDebug() << "Found laser:" << find.address;
        find.type = QStringLiteral("Ruida");
        float width = 0, height = 0;
        if (protocol->ReadBedSize(width, height)) {
            find.width = width;
            find.height = height;
        }
        find.label = QStringLiteral("Ruida ") + protocol->ControllerModelName();
    } else {
        qDebug() << "Found bridge:" << find.address;
        find.label = QStringLiteral("No Laser Connected");
    }
    // The protocol may still hold the connection: it goes first.
    protocol.reset();
}

} // namespace

BridgeDiscoveryWizard::BridgeDiscoveryWizard(QWidget *parent, Seams seams)
    : QWizard(parent), ui(new Ui_BridgeDiscoveryWizard)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    // The scanning page may finish the wizard before its last page.
    setOption(QWizard::HaveFinishButtonOnEarlyPages, true);
    setSeams(std::move(seams));
}

void BridgeDiscoveryWizard::setSeams(Seams seams)
{
    m_seams = std::move(seams);
    if (!m_seams.gatewaySource)
        m_seams.gatewaySource = [] { return NetworkNeighbours::gatewayReport(); };
    if (!m_seams.neighbourSource)
        m_seams.neighbourSource = [] { return NetworkNeighbours::neighbourReport(); };
    if (!m_seams.startPing)
        m_seams.startPing = [](const QString &address) { return NetworkNeighbours::startPing(address); };
    if (!m_seams.openUrl)
        m_seams.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    ui->label_7->setText(tr("If using a mobile device to configure the bridge,\nbrowse to %1")
                             .arg(m_seams.setupAddress.toString()));
}

BridgeDiscoveryWizard::~BridgeDiscoveryWizard()
{
    stopTimer();
    clearTests();
    clearProcesses();
    delete ui;
}

void BridgeDiscoveryWizard::setSelectMode(bool on)
{
    selectOnly = on;
    setStartId(on ? PageDevices : 0);
}

void BridgeDiscoveryWizard::stopTimer()
{
    if (scanTimerId) {
        killTimer(scanTimerId);
        scanTimerId = 0;
    }
}

void BridgeDiscoveryWizard::setupDeviceTable()
{
    ui->tvDevices->setColumnCount(3);
    ui->tvDevices->setHeaderLabels({tr("Device info"), tr("Type", "device type"), tr("Address", "IP address")});
    ui->tvDevices->setColumnWidth(0, 200);
    ui->tvDevices->setColumnWidth(1, 120);
    ui->tvDevices->setColumnWidth(2, 120);
}

void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_currentIdChanged(int id)
{
    // Only a chosen bridge (or the page after one) may finish the wizard.
    if (id < PageDevices)
        button(QWizard::FinishButton)->setVisible(false);
    if (id == 1) {
        button(QWizard::NextButton)->setEnabled(true);
        stopTimer();
    } else if (id == PageDevices) {
        stopTimer();
        setupDeviceTable();
        startScan();
    } else if (id == PageNoLaser) {
        stopTimer();
        ui->wizardPage_Devs->setFinalPage(true);
        clearTests();
        clearProcesses();
        const int row = selectedRow();
        if (row >= 0 && (foundDevices.at(row).width > 0.0f || selectOnly))
            takeResult(foundDevices.at(row));
    }
}

void BridgeDiscoveryWizard::startScan()
{
    ui->tvDevices->clear();
    new QTreeWidgetItem(ui->tvDevices, {tr("Checking found devices...")});
    placeholderShown = true;
    button(QWizard::NextButton)->setEnabled(false);
    button(QWizard::FinishButton)->setVisible(false);
    testedAddresses.clear();
    foundDevices.clear();
    clearTests();
    ui->lblScanStatus->setText(tr("Scanning your network for Zentrel Bridge devices..."));
    if (m_seams.useInterfaces) {
        for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
            const auto flags = nic.flags();
            if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
                if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                    continue;
                baseAddress = entry.ip().toIPv4Address();
                qDebug() << nic.name() << entry.ip().toString();
            }
        }
    }
    findGateway();
    ui->pbProgress->setMaximum(512);
    ui->pbProgress->setValue(0);
    pingsStarted = 0;
    pingsFinished = 0;
    if (!scanTimerId)
        scanTimerId = startTimer(500, Qt::CoarseTimer);
}

void BridgeDiscoveryWizard::findGateway()
{
    quint32 gateway = 0;
    if (BridgeScanReaders::gatewayFromReport(m_seams.gatewaySource(), gateway)) {
        qDebug() << "Found gateway:" << QHostAddress(gateway).toString();
        baseAddress = gateway;
    }
}

void BridgeDiscoveryWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != scanTimerId) {
        QWizard::timerEvent(event);
        return;
    }
    if (currentId() == PageDevices)
        scanStep();
}

void BridgeDiscoveryWizard::scanStep()
{
    qDebug() << "timerEvent" << pingsFinished;
    for (int pass = 0; pass < 10 && (pingsStarted < 256 || !pingProcesses.isEmpty()); ++pass) {
        for (int i = pingProcesses.size() - 1; i >= 0; --i) {
            // The event loop notices a ping's end between steps: nothing is waited for here.
            QProcess *ping = pingProcesses.at(i);
            if (ping->state() == QProcess::NotRunning) {
                delete ping;
                pingProcesses.remove(i);
                ++pingsFinished;
            }
        }
        ui->pbProgress->setValue(pingsFinished);
        if (pingsStarted >= 256 || pingProcesses.size() == MaxPings)
            break;
        const QString address = QHostAddress((baseAddress & 0xFFFFFF00u) | quint32(pingsStarted)).toString();
        ++pingsStarted;
        pingProcesses.append(m_seams.startPing(address));
        ++pingsFinished;
        ui->pbProgress->setValue(pingsFinished);
    }
    probeQuiet = false;
    updateDeviceList();
    if (pingsStarted > 255 && pingProcesses.isEmpty()) {
        if (probeQuiet) {
            stopTimer();
            qDebug() << "All found";
            ui->lblScanStatus->setText(tr("Network scan complete."));
            if (foundDevices.isEmpty()) {
                ui->tvDevices->clear();
                new QTreeWidgetItem(ui->tvDevices, {tr("No Zentrel Bridge devices found.")});
            }
        } else {
            ++pingsStarted;
        }
    }
}

void BridgeDiscoveryWizard::updateDeviceList()
{
    probeArpTable();
    if (!foundDevices.isEmpty() && placeholderShown) {
        ui->tvDevices->clear();
        placeholderShown = false;
    }
    for (const BridgeFoundDevice &find : qAsConst(foundDevices)) {
        bool listed = false;
        for (int r = 0; r < ui->tvDevices->topLevelItemCount() && !listed; ++r)
            listed = ui->tvDevices->topLevelItem(r)->text(2) == find.address;
        if (listed)
            continue;
        QString info = find.label;
        if (find.width > 0.0f)
            info += QString::asprintf(" (%dmm x %dmm)", GCodeProbeLines::wholeNumber(find.width),
                                      GCodeProbeLines::wholeNumber(find.height));
        const ConnectionKind *kind = connectionKindEntry(find.kind);
        new QTreeWidgetItem(ui->tvDevices, {info, kind ? kind->title : QString(), find.address});
        if (ui->tvDevices->topLevelItemCount() > 0 && !placeholderShown) {
            ui->tvDevices->setCurrentItem(ui->tvDevices->topLevelItem(0));
            ui->tvDevices->topLevelItem(0)->setSelected(true);
        }
    }
}

void BridgeDiscoveryWizard::probeArpTable()
{
    bool sawUntested = false;
    for (const QString &address : BridgeScanReaders::neighbourAddresses(m_seams.neighbourSource())) {
        if (testedAddresses.contains(address))
            continue;
        sawUntested = true;
        qDebug() << "Found new device -" << address;
        if (tests.size() >= MaxTests)
            continue;
        qDebug() << "Added to tests -" << address;
        testedAddresses.append(address);
        BridgeTest test;
        test.connection = connectionForKind(4, false);
        test.address = address;
        if (!test.connection)
            continue;
        test.connection->SetPorts(m_seams.bridgePort, m_seams.bridgePort);
        if (auto *relay = dynamic_cast<Connection_TCP_Relay *>(test.connection))
            relay->SetHost(address);
        test.connection->OpenPort();
        test.started.start();
        tests.append(test);
    }
    for (int i = tests.size() - 1; i >= 0; --i) {
        BridgeTest &test = tests[i];
        if (test.connection->IsOpen()) {
            // Asking the controller behind the bridge takes seconds when none answers: a
            // worker thread owns the connection from here and the next scan steps collect
            // its answer.
            Connection *connection = test.connection;
            auto probe = std::make_shared<BridgeProbe>();
            probe->find.address = test.address;
            probe->find.kind = 4;
            tests.remove(i);
            const auto makeProtocol = createProbeProtocol;
            QThread *worker = QThread::create([connection, probe, makeProtocol] {
                std::unique_ptr<Connection> owned(connection);
                askBehindBridge(owned.get(), makeProtocol, probe->find);
                owned.reset();
                probe->done.store(true);
            });
            connection->moveToThread(worker);
            QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
            worker->start();
            probes.append(probe);
        } else if (test.started.elapsed() > m_seams.testTimeoutMs || test.connection->ConnectFailed()) {
            qDebug() << "test purged - " << test.address;
            delete test.connection;
            tests.remove(i);
        }
    }
    for (int i = 0; i < probes.size(); ++i) {
        if (!probes.at(i)->done.load())
            continue;
        foundDevices.append(probes.at(i)->find);
        probes.remove(i--);
    }
    if (!sawUntested && tests.isEmpty() && probes.isEmpty())
        probeQuiet = true;
}

void BridgeDiscoveryWizard::clearTests()
{
    qDebug() << "Clearing tests";
    for (BridgeTest &test : tests)
        delete test.connection;
    tests.clear();
    // Probes under way end on their own threads; their answers are no longer wanted.
    probes.clear();
}

void BridgeDiscoveryWizard::clearProcesses()
{
    qDebug() << "Clearing processes";
    for (QProcess *ping : qAsConst(pingProcesses))
        if (ping->state() != QProcess::NotRunning)
            ping->kill();
    for (int i = pingProcesses.size() - 1; i >= 0; --i) {
        pingProcesses.at(i)->waitForFinished(100);
        delete pingProcesses.at(i);
        pingProcesses.remove(i);
    }
}

int BridgeDiscoveryWizard::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = ui->tvDevices->selectedItems();
    if (selected.isEmpty() || foundDevices.isEmpty())
        return -1;
    const int row = ui->tvDevices->indexOfTopLevelItem(selected.first());
    return row >= 0 && row < foundDevices.size() ? row : -1;
}

void BridgeDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    QAbstractButton *finish = button(QWizard::FinishButton);
    QAbstractButton *next = button(QWizard::NextButton);
    const int row = selectedRow();
    if (row < 0) {
        finish->setVisible(false);
        setButtonText(QWizard::NextButton, tr("Add Device"));
        next->setEnabled(false);
        return;
    }
    if (selectOnly || foundDevices.at(row).width > 0.0f) {
        setButtonText(QWizard::FinishButton, selectOnly ? tr("Select Device") : tr("Add Device"));
        finish->setVisible(true);
        finish->setEnabled(true);
        next->setVisible(false);
        return;
    }
    finish->setVisible(false);
    setButtonText(QWizard::NextButton, tr("Continue"));
    next->setVisible(true);
    next->setEnabled(true);
}

void BridgeDiscoveryWizard::takeResult(const BridgeFoundDevice &find)
{
    resultType = find.type;
    resultAddress = find.address;
    resultWidth = find.width;
    resultHeight = find.height;
    resultLabel = find.label;
    resultKind = find.kind;
}

void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_accepted()
{
    const int row = selectedRow();
    if (row >= 0)
        takeResult(foundDevices.at(row));
}

void BridgeDiscoveryWizard::on_pbLaunchConfig_clicked()
{
    m_seams.openUrl(m_seams.setupAddress);
}
