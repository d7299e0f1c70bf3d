#pragma once

#include "ExternalAxisSettings.h"
#include "ExternalAxisTest.h"

#include <QDialog>

#include <memory>

class DeviceProfile;
class Protocol;
class Ui_ExternalAxisSetup_Galvo;

// Sets up a galvo device's two external motors (type, steps, speeds, return and homing) and
// tests one by moving it a turn or 50 mm and back. Reads and writes only through the protocol.
class ExternalAxisSetup_Galvo : public QDialog
{
    Q_OBJECT

public:
    explicit ExternalAxisSetup_Galvo(QWidget *parent = nullptr);
    ~ExternalAxisSetup_Galvo() override;

    // The defaults of a motor with no keys stored.
    static ExternalAxisSettings defaultMotor();
    // Test's move of motor index: a turn or 50 mm out and back.
    static ExternalAxisTestMove testMove(const ExternalAxisSettings &motor, int index);

    Protocol *protocol = nullptr;     // not owned; set before the dialog runs
    DeviceProfile *profile = nullptr; // not owned
    int motor = 0;                    // 0 motor 1, 1 motor 2; read back after OK
    int testPauseMs = 1000;           // the stop between Test's two moves

    const ExternalAxisSettings &motorRecord(int index) const { return records[index == 1 ? 1 : 0]; }
    bool isTesting() const { return testing; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_ExternalAxisSetup_Galvo_accepted();
    void on_rbRotating_toggled(bool checked);
    void on_rbMotor1_clicked();
    void on_rbMotor2_clicked();
    void on_cbReturnToStart_stateChanged(int arg1);
    void on_pbTest_clicked();

private:
    void fillForm();
    void readForm();
    void selectMotor(int index);

    std::unique_ptr<Ui_ExternalAxisSetup_Galvo> ui;
    bool loaded = false;
    bool updating = false;
    bool testing = false;
    ExternalAxisSettings working;
    ExternalAxisSettings records[2];
};
