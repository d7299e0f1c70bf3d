#pragma once

#include "KivlaserPresence.h"

#include <QByteArray>
#include <QWizard>

#include <functional>

class DeviceProfile;
class KivlaserEnterCalibratePage;
class QComboBox;
class QLabel;

// Finds the focus offset of a Kivlaser 2 / Core or Pro: the machine engraves a card of lines
// burned at known heights, the user enters the numbers of the thinnest ones, their mean becomes
// the profile's CalibrationZOffset. Writing it to the machine is the opener's step.
class Kivlaser2CalibrateWizard : public QWizard
{
    Q_OBJECT

public:
    explicit Kivlaser2CalibrateWizard(QWidget *parent = nullptr);

    // Not owned; it must outlive the wizard's run.
    void setDevice(DeviceProfile *device) { m_device = device; }
    DeviceProfile *device() const { return m_device; }

    // Whether the machine is there (its connection open), asked by the detection timer.
    std::function<bool()> machinePresent;
    // Starts bytes on the machine as a job (the window's sendRawJob).
    std::function<void(const QByteArray &bytes, int flag, bool upload)> sendRawJob;

    // The card's job for the support in use: the silicone mats as written, the metal tray 16 mm
    // higher. Empty when the resource is missing.
    static QByteArray CalibrationJob(bool metalTray);
    // Every whole number after a capital 'Z' raised by offset, except the park height 50.
    static QByteArray RaiseZ(const QByteArray &text, int offset);

    void updateComputedValue();

    static constexpr int ValuesPage = 4;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_Kivlaser2CalibrateWizard_currentIdChanged(int id);
    void on_sbCalibrateVertical_valueChanged(double arg1);
    void on_sbCalibrateHorizontal_valueChanged(double arg1);

private:
    DeviceProfile *m_device = nullptr;
    QLabel *m_status = nullptr;
    QComboBox *m_support = nullptr;
    KivlaserEnterCalibratePage *m_values = nullptr;
    KivlaserPresence m_presence;
    int m_timer = 0;
};
