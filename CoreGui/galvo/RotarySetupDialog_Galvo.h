#pragma once

#include <QDialog>

struct RotaryCalculatorForm;
class DeviceProfile;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Rotary Setup" for galvo devices: the rotary motor (external motor 0), the chuck or roller, the
// wrapped design axis and how jobs are sliced; read through the protocol, written on OK.
class RotarySetupDialog_Galvo : public QDialog
{
    Q_OBJECT

public:
    explicit RotarySetupDialog_Galvo(QWidget *parent = nullptr);
    ~RotarySetupDialog_Galvo() override;

    Protocol *protocol = nullptr;      // not owned; set before exec()
    DeviceProfile *profile = nullptr;  // not owned
    bool openedFromRunner = false;     // hides Enable Rotary; its stored value is kept
    int testPauseMs = 500;             // the stop between Test's two moves

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_pbTest_clicked();
    void on_rb_AxisX_clicked();
    void on_rb_AxisY_clicked();
    void on_sbDiameter_valueChanged(double);
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_sbDiameter_2_valueChanged(double);
    void on_sbCircumference_valueChanged(double);
    void on_pbReadSettings_clicked();
    void on_sbMinSpeed_editingFinished();
    void on_sbMaxSpeed_editingFinished();

private:
    void recompute();
    RotaryCalculatorForm calculatorForm() const;
    void applyAxisUnits(int axisId);
    void readSpeeds();

    bool updating = false;
    bool settingsRead = false;
    bool isChuck = true;
    bool enabled = false;
    bool diameterEditedLast = true;
    int axis = 0;
    float stepsPerRotation = 5000.0f;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;
    int minSpeed = 200;
    int maxSpeed = 3000;
    int accelTime = 100;
    int returnSpeed = 3000;
    bool reverse = false;
    bool returnToStart = true;
    float splitSize = 5.0f;
    float splitOverlap = 0.1f;
    float outputCenter = 0.0f;

    QRadioButton *rbChuckRotary;
    QRadioButton *rbRollerRotary;
    QCheckBox *cbEnableRotary;
    QCheckBox *cbReverseDirection;
    QCheckBox *cbReturnToStart;
    QLabel *lblRotaryImage;
    QDoubleSpinBox *sbSplitSize;
    QDoubleSpinBox *sbOverlap;
    QRadioButton *rb_AxisX;
    QRadioButton *rb_AxisY;
    QLabel *lblAxisIcon;
    QPushButton *pbTest;
    QLabel *lblStepsPerRot;
    QDoubleSpinBox *sbStepsPerRotation;
    QLabel *lblDiameter;
    QDoubleSpinBox *sbDiameter;
    QLabel *lblRollerDisclaimer;
    QLabel *lblDiameter_2;
    QDoubleSpinBox *sbDiameter_2;
    QDoubleSpinBox *sbCircumference;
    QDoubleSpinBox *sbMinSpeed;
    QDoubleSpinBox *sbMaxSpeed;
    QDoubleSpinBox *sbAccelTime;
    QDoubleSpinBox *sbReturnSpeed;
};
