#include "TivaneDeviceInfo.h"

#include "Protocol_GRBL_Tivane.h"

#include "ui_TivaneDeviceInfo.h"

#include <QTimer>

TivaneDeviceInfo::TivaneDeviceInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TivaneDeviceInfo>())
{
    ui->setupUi(this);
    // Once exec has shown the dialog, so the wait for the machine happens in view.
    QTimer::singleShot(10, this, &TivaneDeviceInfo::first_shown);
}

TivaneDeviceInfo::~TivaneDeviceInfo() = default;

Protocol_GRBL_Tivane *TivaneDeviceInfo::tivaneOf(Protocol *protocol)
{
    if (!protocol || protocol->DeviceTypeName() != QLatin1String("Tivane"))
        return nullptr;
    return dynamic_cast<Protocol_GRBL_Tivane *>(protocol);
}

void TivaneDeviceInfo::first_shown()
{
    refresh();
}

void TivaneDeviceInfo::on_pbRefresh_clicked()
{
    refresh();
}

void TivaneDeviceInfo::refresh()
{
    if (!m_protocol)
        return;
    // Each request blocks for up to 3 s while the machine answers.
    m_protocol->ReadDeviceData();
    m_protocol->ReadTemperatures();
    const TivaneDeviceData &info = m_protocol->deviceInfo;
    ui->lblName->setText(QString::fromUtf8(info.name));
    ui->lblHardwareVersion->setText(QString::fromUtf8(info.hardwareVersion));
    ui->lblSoftwareVersion->setText(QString::fromUtf8(info.softwareVersion));
    const auto degrees = [](float t) { return QStringLiteral("%1").arg(double(t), 0, 'g', 6); };
    ui->lblRoomTemp->setText(degrees(m_protocol->roomTemperature));
    ui->lblOutletTemp->setText(degrees(m_protocol->outletTemperature));
    ui->lblTankTemp->setText(degrees(m_protocol->tankTemperature));
}
