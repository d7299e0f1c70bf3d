#pragma once

#include "BackgroundWork.h"
#include "DiscoveredDevice.h"
#include "SerialPortInfo.h"

#include <QStringList>
#include <QVector>
#include <QWizard>

#include <functional>

class Ui_DeviceDiscoveryWizard;

// Zezi Ri Vizir: scans FTDI, serial and raw USB ports for controllers it recognises and lets the
// user pick one as the start of a new device profile.
class DeviceDiscoveryWizard : public QWizard
{
    Q_OBJECT

public:
    // Where the scan gets its candidates; tests list pseudo-terminals under chosen USB ids. An
    // empty function is the system's own list.
    struct PortLists
    {
        std::function<QVector<SerialPortInfo>()> serialPorts;
        std::function<QStringList()> ftdiDevices;
    };

    explicit DeviceDiscoveryWizard(QWidget *parent = nullptr, PortLists lists = PortLists());
    ~DeviceDiscoveryWizard() override;

    // Probes every port off the GUI thread, behind a progress dialog with Cancel.
    void DeviceDiscover();
    void SetupResultColumns();
    void FillResultList();

    DiscoveredDevice chosenDevice;
    QVector<DiscoveredDevice> results;

    // Before the scan starts, as the dialog that makes the wizard gives it no lists of its own.
    void setPortLists(PortLists lists);

    Ui_DeviceDiscoveryWizard *ui;

public slots:
    void on_DeviceDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_DeviceDiscoveryWizard_accepted();

private:
    PortLists m_lists;

    void scanSerialPort(const SerialPortInfo &port, BackgroundWork::Control *progress, int step);
    void scanUsbDevices();
};
