#pragma once

#include <QDialog>

#include <functional>

class DeviceProfile;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The on/off switch look of the rotary set-up dialogs' check boxes.
QString rotarySwitchStyle();

// The diameter and circumference calculator and the chuck or roller presentation that both
// rotary set-up dialogs show; lengths in mm, boxes in display units.
struct RotaryCalculatorForm
{
    QLabel *lblDiameter;
    QDoubleSpinBox *sbDiameter;
    QLabel *lblRollerDisclaimer;
    QLabel *lblDiameter_2;
    QDoubleSpinBox *sbDiameter_2;
    QDoubleSpinBox *sbCircumference;
    QLabel *lblRotaryImage;
};
// From the box edited last: the circumference from the diameter, or the diameter from it.
void recomputeRotaryDiameters(const RotaryCalculatorForm &form, bool isChuck, bool diameterEditedLast,
                              float &diameter, float &objectDiameter);
// holdUpdates is raised while the hidden object diameter is set.
void showChuckRotary(const RotaryCalculatorForm &form, float objectDiameter, bool &holdUpdates);
void showRollerRotary(const RotaryCalculatorForm &form);

// "Rotary Setup" for line lasers: the rotary's type, its axis, the axis travel for one turn and
// the diameter, with a circumference calculator; read from the machine and written on OK.
class RotarySetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RotarySetupDialog(QWidget *parent = nullptr);

    // Set before exec(); either may be null. Not owned.
    Protocol *protocol = nullptr;
    DeviceProfile *profile = nullptr;
    // The window's output mirror, switched on OK (rotary and mirror both on).
    std::function<void(bool)> setRotaryOutputMirror;

    float stepsPerRotationValue() const { return stepsPerRotation; }
    float diameterValue() const { return diameter; }
    float objectDiameterValue() const { return objectDiameter; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_pbTest_clicked();
    void on_buttonBox_accepted();
    void on_rb_AxisY_clicked();
    void on_rb_AxisZ_clicked();
    void on_rb_AxisAU_clicked();
    void on_rb_AxisBV_clicked();
    void on_sbDiameter_valueChanged(double);
    void on_sbStepsPerRotation_valueChanged(double);
    void on_sbDiameter_2_valueChanged(double);
    void on_sbCircumference_valueChanged(double);
    void on_pbReadSettings_clicked();

private:
    void recompute();
    RotaryCalculatorForm calculatorForm() const;
    void applyAxisUnits(int axisId);
    int axisFromButtons() const;
    bool degreesAxis(int axisId) const;

    bool updating = false;
    bool settingsRead = false;
    bool isChuck = true;
    bool enabled = false;
    bool mirror = false;
    bool diameterEditedLast = true;
    int axis = 1;
    float stepsPerRotation = 360.0f;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;

    QRadioButton *rbChuckRotary;
    QRadioButton *rbRollerRotary;
    QCheckBox *cbEnableRotary;
    QCheckBox *cbMirrorOutput;
    QLabel *lblRotaryImage;
    QRadioButton *rb_AxisY;
    QRadioButton *rb_AxisZ;
    QRadioButton *rb_AxisAU;
    QRadioButton *rb_AxisBV;
    QPushButton *pbTest;
    QLabel *lblStepsPerRot;
    QDoubleSpinBox *sbStepsPerRotation;
    QLabel *lblDiameter;
    QDoubleSpinBox *sbDiameter;
    QLabel *lblRollerDisclaimer;
    QLabel *lblDiameter_2;
    QDoubleSpinBox *sbDiameter_2;
    QLabel *lblCircumference;
    QDoubleSpinBox *sbCircumference;
    QLabel *lblStatus;
    QPushButton *pbReadSettings;
};
