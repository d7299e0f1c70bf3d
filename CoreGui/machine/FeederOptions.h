#pragma once

#include <QDialog>

class DeviceProfile;
class Protocol;
class QShowEvent;

namespace Ui {
class FeederOptions;
}

// The "Auto-feed settings" dialog: the feed table of controllers that have one, kept per device
// and copied into the open project.
class FeederOptions : public QDialog
{
    Q_OBJECT

public:
    explicit FeederOptions(QWidget *parent = nullptr);
    ~FeederOptions() override;

    void setProtocol(Protocol *p) { m_protocol = p; }
    void setDevice(DeviceProfile *d) { m_device = d; }

    void loadSettings();

protected:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_cbEnableFeeding_stateChanged(int arg1);
    void on_cbDistanceType_currentIndexChanged(int index);
    void on_FeederOptions_accepted();

private:
    void applyEnabled(bool enabled);

    Ui::FeederOptions *ui;
    Protocol *m_protocol = nullptr;
    DeviceProfile *m_device = nullptr;
    bool m_firstShow = true;
};
