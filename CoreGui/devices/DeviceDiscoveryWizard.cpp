#include "DeviceDiscoveryWizard.h"
#include "ui_DeviceDiscoveryWizard.h"

#include "ConnectionKind.h"
#include "Connection_CDM.h"
#include "Connection_Serial.h"
#include "DeviceProbes.h"
#include "GCodeProbeLines.h"
#include "UsbAccess.h"

#include <QAbstractButton>
#include <QDebug>
#include <QThread>

#include <exception>

namespace {

constexpr quint32 usbId(quint16 vendor, quint16 product)
{
    return (quint32(vendor) << 16) | product;
}

} // namespace

DeviceDiscoveryWizard::DeviceDiscoveryWizard(QWidget *parent, PortLists lists)
    : QWizard(parent), ui(new Ui_DeviceDiscoveryWizard)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    setPortLists(std::move(lists));
}

void DeviceDiscoveryWizard::setPortLists(PortLists lists)
{
    m_lists = std::move(lists);
    if (!m_lists.serialPorts)
        m_lists.serialPorts = [] { return Connection_Serial::AvailablePorts(); };
    if (!m_lists.ftdiDevices)
        m_lists.ftdiDevices = [] {
            Connection_CDM lister;
            return lister.ListDevices();
        };
}

DeviceDiscoveryWizard::~DeviceDiscoveryWizard()
{
    delete ui;
}

void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_currentIdChanged(int id)
{
    if (id != 1)
        return;
    SetupResultColumns();
    DeviceDiscover();
    FillResultList();
}

void DeviceDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    ui->lblStatus->clear();
    QAbstractButton *finish = button(QWizard::FinishButton);
    const QList<QTreeWidgetItem *> selected = ui->tvDevices->selectedItems();
    if (selected.isEmpty()) {
        finish->setEnabled(false);
        return;
    }
    const int row = ui->tvDevices->indexOfTopLevelItem(selected.first());
    if (row >= 0 && row < results.size() && !results.at(row).supported) {
        ui->lblStatus->setText(tr("The selected device is not currently supported by %1.")
                                   .arg(QStringLiteral("Zentrel")));
        finish->setEnabled(false);
        return;
    }
    finish->setEnabled(true);
}

void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_accepted()
{
    const QList<QTreeWidgetItem *> selected = ui->tvDevices->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = ui->tvDevices->indexOfTopLevelItem(selected.first());
    if (row >= 0 && row < results.size())
        chosenDevice = results.at(row);
}

void DeviceDiscoveryWizard::SetupResultColumns()
{
    ui->tvDevices->setColumnCount(3);
    ui->tvDevices->setHeaderLabels({tr("Device info"), tr("Type", "device type"), tr("Connection", "connection type")});
    ui->tvDevices->setColumnWidth(0, 300);
    ui->tvDevices->setColumnWidth(1, 60);
    ui->tvDevices->setColumnWidth(2, 90);
}

void DeviceDiscoveryWizard::DeviceDiscover()
{
    results.clear();
    const QVector<SerialPortInfo> ports = m_lists.serialPorts();
    ProgressReporter::Options options;
    options.label = tr("Scanning for connected devices...");
    options.maximum = 2 * ports.size() + 4;
    options.minimumDurationMs = 0;
    options.cancellable = true;
    // A silent port holds a probe for seconds: the probes run on a worker thread while the
    // window repaints, and Cancel stops the scan before its next port. The wizard takes no
    // input meanwhile; what was found until then is listed.
    setEnabled(false);
    BackgroundWork::run(options, [this, &ports](BackgroundWork::Control &control) {
        for (const QString &serial : m_lists.ftdiDevices()) {
            if (control.canceled())
                return;
            ProbeRuida(this, serial, true);
        }
        control.setValue(1);
        int step = 1;
        for (const SerialPortInfo &port : ports) {
            if (!SerialPortInfo::isPortName(port.portName))
                continue;
            if (control.canceled())
                return;
            scanSerialPort(port, &control, step);
            ++step;
            control.setValue(step);
        }
        if (!control.canceled())
            scanUsbDevices();
    });
    setEnabled(true);
}

void DeviceDiscoveryWizard::scanSerialPort(const SerialPortInfo &port, BackgroundWork::Control *progress, int step)
{
    qInfo() << "Found port: PID" << Qt::hex << port.productId << "VID" << port.vendorId << Qt::dec;
    qInfo() << "Manufacturer:" << port.manufacturer;
    qInfo() << "Product:" << port.description << "on" << port.portName;
    const QString &name = port.portName;
    switch (usbId(port.vendorId, port.productId)) {
    case usbId(0x1D50, 0x6015):
        ProbeGCodePort(this, name, ProbeKind::Smoothie, progress, step);
        break;
    case usbId(0x0483, 0x5740):
        ProbeGCodePort(this, name, ProbeKind::Gerbil, progress, step);
        break;
    case usbId(0x1FC9, 0x81D9):
        break;
    case usbId(0x1A86, 0x7523):
        if (!ProbeGCodePort(this, name, ProbeKind::Grbl, progress, step))
            ProbeGCodePort(this, name, ProbeKind::XTool, progress, step);
        break;
    case usbId(0x0403, 0x6001): {
        bool found = ProbeRuida(this, name, false);
        if (!found) {
            QThread::msleep(200);
            found = ProbeTopWisdom(this, name, QString(), false);
        }
        if (!found)
            ProbeGCodePort(this, name, ProbeKind::Generic, progress, step);
        break;
    }
    default:
        ProbeGCodePort(this, name, ProbeKind::Generic, progress, step);
        break;
    }
}

void DeviceDiscoveryWizard::scanUsbDevices()
{
    UsbAccess *usb = UsbAccess::instance();
    if (usb->init() != 0)
        return;
    try {
        QVector<UsbDeviceRecord> devices;
        if (usb->getDeviceList(devices) == 0) {
            for (const UsbDeviceRecord &device : qAsConst(devices)) {
                qInfo().noquote() << QString::asprintf("Vend: 0x%04x  Prod: 0x%04x", device.vendorId, device.productId);
                const quint32 id = usbId(device.vendorId, device.productId);
                if (id == usbId(0x04B4, 0x1004) && ProbeMvkFiber(this))
                    continue;
                void *handle = nullptr;
                if (usb->open(device, &handle) != 0 || !handle)
                    continue;
                const QString name = QStringLiteral("<%1|%2>").arg(device.index).arg(device.busAddress);
                QString product;
                if (id == usbId(0x1FC9, 0x201E))
                    product = usb->productString(handle, device);
                usb->close(handle);
                if (id == usbId(0x1FC9, 0x0083) || id == usbId(0x1FC9, 0x0085)) {
                    ProbeTrocen(this, name);
                } else if (id == usbId(0x1FC9, 0x201E)) {
                    ProbeTopWisdom(this, name, product, true);
                } else if (device.vendorId == 0x9588) {
                    if (device.productId == 0x9899)
                        ProbeJCZFiber(this, name);
                } else if (id == usbId(0x1A86, 0x5512)) {
                    DiscoveredDevice nano;
                    nano.deviceType = QStringLiteral("M2 Nano");
                    nano.description = QStringLiteral("LihuiyuLabs (Not Supported)");
                    nano.connectionKind = 5;
                    nano.baudRate = 0;
                    nano.isDsp = true;
                    nano.supported = false;
                    results.append(nano);
                }
            }
        }
        usb->freeDeviceList();
    } catch (const std::exception &) {
        usb->freeDeviceList();
        qWarning() << "DeviceDiscover: Exception thrown during LibUSB scan";
    }
    usb->exit();
}

void DeviceDiscoveryWizard::FillResultList()
{
    setButtonText(QWizard::FinishButton, tr("Add Device"));
    ui->tvDevices->clear();
    for (const DiscoveredDevice &d : qAsConst(results)) {
        QString info = d.description + QString::asprintf(" (%dmm x %dmm)", GCodeProbeLines::wholeNumber(d.width),
                                                            GCodeProbeLines::wholeNumber(d.height));
        if (!d.port.isEmpty())
            info += QStringLiteral(" at ") + d.port;
        if (d.baudRate != 0)
            info += QString::asprintf(" %d baud", d.baudRate);
        QString type;
        if (!d.supported)
            type = tr("(Not Supported)", "unsupported controller type");
        else if (d.isDsp)
            type = tr("(DSP)", "dsp controller type");
        else if (d.isGalvo)
            type = tr("(Galvo)", "galvo controller type");
        else
            type = tr("(GCode)", "gcode controller type");
        const ConnectionKind *kind = connectionKindEntry(d.connectionKind);
        auto *item = new QTreeWidgetItem(ui->tvDevices, {info, type, kind ? kind->title : QString()});
        Q_UNUSED(item)
    }
    QAbstractButton *finish = button(QWizard::FinishButton);
    if (ui->tvDevices->topLevelItemCount() == 0) {
        finish->setEnabled(false);
        return;
    }
    ui->tvDevices->setCurrentItem(ui->tvDevices->topLevelItem(0));
    ui->tvDevices->topLevelItem(0)->setSelected(true);
    on_tvDevices_itemSelectionChanged();
}
