#pragma once

#include "MoveDockView.h"

#include <QColor>
#include <QDockWidget>
#include <QMetaType>

#include <functional>
#include <memory>

class DeviceProfile;
class Prefs;
class Protocol;
namespace Ui { class MoveLaserWidget; }

// One saved position as combo-box item data.
struct USER_COORD
{
    QString name;
    float x = 0.0f, y = 0.0f, z = 0.0f; // mm
    bool includeZ = false;
};
Q_DECLARE_METATYPE(USER_COORD)

// The Move dock: head position, move-to target, saved positions, the jog pad's settings, test
// fire and, while a job runs, the live speed and power overrides. The boxes show display units;
// everything it stores or hands on is mm, mm/s and percent. The jog pad's actions belong to
// Core_MachineControl, which reads the dock through MoveDockView.
class MoveLaserWidget : public QDockWidget, public MoveDockView
{
    Q_OBJECT
public:
    MoveLaserWidget(Prefs *prefs, QWidget *parent);
    ~MoveLaserWidget() override;

    // MoveDockView
    void jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool zAxis) override;
    float jogSpeed() override;
    bool isJogContinuous() override;
    bool isFireChecked() override;
    void setFireChecked(bool checked) override;
    bool isFiring() override;
    float firePower() override;
    void moveTarget(float *x, float *y) override;
    void setLaserPosition(float x, float y, float z, float u, bool copyToMoveTarget) override;
    void setLaserPositionXY(float x, float y, bool copyToMoveTarget) override;
    void setMarkerPosition(Point2 position) override;
    void sayMoveNotTaken(bool machineBusy) override;

    void loadJogSettings();
    void updateUnits();
    void setJogButtonSize(QSize iconSize);
    void setJogContinuous(bool on);
    void reloadSavedPositions();
    void showAdjustPage();
    void showMovePage();
    void retranslate();
    // After the controls were fitted to a newly active device: fire power, jog mode, positions.
    void deviceActivated();
    // A latched test fire is switched off on the active device and the button unchecked.
    void stopFiring();
    void saveFirePower();

    int speedOverride() const { return m_speedOverride; }
    int powerOverride() const { return m_powerOverride; }
    bool adjustPageShown() const { return m_adjustPageShown; }

    // The canvas's laser marker; none in tests.
    std::function<void(Point2)> markerMoved;
    // The window's status line, for a move the machine did not take.
    std::function<void(const QString &)> showStatus;

public slots:
    void on_pbQueryPos_customContextMenuRequested(const QPoint &pos);
    void on_cbJogContinuous_clicked();
    void on_pbFire_clicked(bool checked);
    void on_sbFirePower_editingFinished();
    void on_sbFirePower_valueChanged(double arg1);
    void on_cbSavedPositions_activated(int index);
    void on_pbManagePositions_clicked();
    void on_pbSpeedAdd10_clicked();
    void on_pbSpeedAdd1_clicked();
    void on_pbSpeedReset_clicked();
    void on_pbSpeedSub1_clicked();
    void on_pbSpeedSub10_clicked();
    void on_pbPowerAdd10_clicked();
    void on_pbPowerAdd1_clicked();
    void on_pbPowerReset_clicked();
    void on_pbPowerSub1_clicked();
    void on_pbPowerSub10_clicked();
    void on_sbJogDistance_valueChanged(double value);
    void on_sbJogSpeed_valueChanged(double value);
    void on_sbJogZSpeed_valueChanged(double value);
    void on_sbXCoord_valueChanged(double value);
    void on_sbYCoord_valueChanged(double value);

private:
    void setupUnitBoxes();
    void writeJogValues();
    void stepSpeed(int step);
    void stepPower(int step);
    void refreshOverrideLabels(bool speedToo);
    void setFireColour(bool on);
    void showXY(float x, float y);
    int positionDecimals() const;

    std::unique_ptr<Ui::MoveLaserWidget> ui;
    Prefs *m_prefs = nullptr; // not owned
    bool m_adjustPageShown = false;
    int m_speedOverride = 100;
    int m_powerOverride = 100;
    QColor fireButtonColour;
    bool updatingControls = false;
    float m_moveToX = 0.0f, m_moveToY = 0.0f; // mm, for this run only
};
