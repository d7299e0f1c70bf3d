/*
 * Queries the machine through its protocol and copies the answers into labels. The caller sets the
 * protocol before running the dialog; a timer started in the constructor and the Refresh button
 * both lead to refresh, which does nothing without one.
 */
#include "TivaneDeviceInfo.h"

#include "Protocol.h"

#include "ui_TivaneDeviceInfo.h"

#include <QTimer>

TivaneDeviceInfo::TivaneDeviceInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TivaneDeviceInfo>())
{
    ui->setupUi(this);
    // Once exec has shown the dialog, so the wait for the machine happens in view.
    QTimer::singleShot(10, this, &TivaneDeviceInfo::first_shown);
}

// Defined here because the unique_ptr can delete the form only where its full type is known.
TivaneDeviceInfo::~TivaneDeviceInfo() = default;

Protocol *TivaneDeviceInfo::tivaneOf(Protocol *protocol)
{
    return protocol && protocol->HasDeviceInformation() ? protocol : nullptr;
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
    // Fetched after the two reads; asked for earlier, the labels would show what the protocol held
    // before this refresh.
    QByteArray name, hardware, software;
    m_protocol->DeviceIdentity(name, hardware, software);
    ui->lblName->setText(QString::fromUtf8(name));
    ui->lblHardwareVersion->setText(QString::fromUtf8(hardware));
    ui->lblSoftwareVersion->setText(QString::fromUtf8(software));
    float room = 0, outlet = 0, tank = 0;
    m_protocol->CoolingTemperatures(room, outlet, tank);
    // Six significant digits without trailing zeros: 23.5 shows as 23.5, not 23.5000.
    const auto degrees = [](float t) { return QStringLiteral("%1").arg(double(t), 0, 'g', 6); };
    ui->lblRoomTemp->setText(degrees(room));
    ui->lblOutletTemp->setText(degrees(outlet));
    ui->lblTankTemp->setText(degrees(tank));
}
