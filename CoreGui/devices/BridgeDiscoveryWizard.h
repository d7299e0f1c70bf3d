#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QWizard>

#include <atomic>
#include <functional>
#include <memory>

class Connection;
class QProcess;
class Ui_BridgeDiscoveryWizard;

// One network bridge found, with the controller behind it when one answered.
struct BridgeFoundDevice
{
    QString type; // "Ruida", or empty for a bridge without controller
    QString address;
    float width = 0.0f;  // mm
    float height = 0.0f; // mm
    QString label;
    int kind = 4;
};

// The controller question of one bridge that answered, asked on a worker thread; find is the
// worker's until done is set.
struct BridgeProbe
{
    BridgeFoundDevice find;
    std::atomic<bool> done{false};
};

// One candidate address being tried on the bridge port.
struct BridgeTest
{
    Connection *connection = nullptr; // owned
    QString address;
    QElapsedTimer started;
};

// What the bridge search takes from the system; tests put loopback stand-ins here. An empty
// function is the system's own.
struct BridgeDiscoverySeams
{
    std::function<QByteArray()> gatewaySource;
    std::function<QByteArray()> neighbourSource;
    std::function<QProcess *(const QString &address)> startPing;
    // Whether interface addresses are taken as the scan's base before the gateway.
    bool useInterfaces = true;
    int bridgePort = 5005;
    int testTimeoutMs = 5000;
    QUrl setupAddress{QStringLiteral("http://192.168.4.1/")};
    std::function<void(const QUrl &)> openUrl;
};

// Finds Zentrel Bridge devices on the local /24 network: a ping sweep fills the neighbour table,
// each new neighbour is tried on the bridge port and asked for a Ruida controller behind it.
class BridgeDiscoveryWizard : public QWizard
{
    Q_OBJECT

public:
    using Seams = BridgeDiscoverySeams;

    explicit BridgeDiscoveryWizard(QWidget *parent = nullptr, Seams seams = Seams());
    ~BridgeDiscoveryWizard() override;

    // Before the scan starts, as the dialogs that make the wizard give it no seams of their own.
    void setSeams(Seams seams);
    const Seams &seams() const { return m_seams; }

    // Any bridge may be chosen, a controller behind it is not needed; starts at the scanning page.
    void setSelectMode(bool on);

    void startScan();
    void findGateway();
    void scanStep();
    void updateDeviceList();
    void probeArpTable();
    void clearTests();
    void clearProcesses();
    void setupDeviceTable();

    QString resultType;
    QString resultAddress;
    float resultWidth = 0.0f;
    float resultHeight = 0.0f;
    QString resultLabel;
    int resultKind = 4;

    Ui_BridgeDiscoveryWizard *ui;
    quint32 baseAddress = 0;
    QVector<QProcess *> pingProcesses; // owned
    QVector<BridgeTest> tests;
    QVector<std::shared_ptr<BridgeProbe>> probes;
    int pingsStarted = 0;  // the next host of the sweep
    int pingsFinished = 0; // progress: one per started and one per ended ping
    int scanTimerId = 0;
    bool selectOnly = false;
    bool placeholderShown = false;
    bool probeQuiet = false;
    QStringList testedAddresses;
    QVector<BridgeFoundDevice> foundDevices;


protected:
    void timerEvent(QTimerEvent *event) override;

public slots:
    void on_BridgeDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_BridgeDiscoveryWizard_accepted();
    void on_pbLaunchConfig_clicked();

private:
    Seams m_seams;

    void stopTimer();
    void takeResult(const BridgeFoundDevice &find);
    int selectedRow() const;
};
