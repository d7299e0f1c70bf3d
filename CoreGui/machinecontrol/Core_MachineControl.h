#pragma once

#include "Point2.h"

#include <QObject>

class MoveDockView;
class Prefs;
class Protocol;

// The keyboard modifiers held now scale a jog step: Ctrl and Shift / 10, Ctrl / 5, Shift x 5,
// Alt alone / 50.
float ScaleJogStep(float distance);

// The logic behind the Move dock's buttons: jogging, homing, going to positions, origins, the
// finish position, position reads, test firing and focusing, on the active protocol. It keeps
// no state of its own beyond the last position read; GUI thread only.
class Core_MachineControl : public QObject
{
    Q_OBJECT

public:
    // The preferences hold the device's mirror flags the jog directions follow; null: unmirrored.
    Core_MachineControl(MoveDockView *dock, const Prefs *prefs);

    // One step of the dock's distance; dirX and dirY are -1, 0 or 1.
    void jogStep(float dirX, float dirY, bool useModifiers);
    bool isContinuousJogActive();
    // A held jog key ('X' or 'Y', direction -1 or 1) starts a continuous jog; its release stops it.
    void continuousJogPressed(char axis, int direction);
    void continuousJogReleased(char axis, int direction);
    void moveRelative(float dx, float dy, float speed);
    // The target is clamped to the work area and written back; false when the move did not go
    // out.
    bool moveLaserTo(Point2 &target);
    // One step of the dock's distance on 'Z' (at the Z speed, the way the machine turns Z)
    // or 'A' (at the XY speed); direction is -1 or 1.
    void moveZA(char axis, float direction);
    void releaseFire();
    // The active protocol for a command the user gives the machine now; commandGiven is said
    // first, so that nothing held back from before goes after the command. what names the
    // command for the user ("a jog", "Home").
    Protocol *commandProtocol(const QString &what);

    Point2 laserPosition;

signals:
    // The user gives the machine a command (a jog, Home, an origin, Fire, a move, the console),
    // named as the status line names it.
    void commandGiven(const QString &what);

public slots:
    void JogXPos_pressed();
    void JogXNeg_pressed();
    void JogYPos_pressed();
    void JogYNeg_pressed();
    void JogXPos_clicked();
    void JogXNeg_clicked();
    void JogYPos_clicked();
    void JogYNeg_clicked();
    void JogXPos_released();
    void JogXNeg_released();
    void JogYPos_released();
    void JogYNeg_released();
    void JogZPos_pressed();
    void JogZNeg_pressed();
    void JogAPos_pressed();
    void JogANeg_pressed();
    void JogZPos_clicked();
    void JogZNeg_clicked();
    void JogAPos_clicked();
    void JogANeg_clicked();
    void JogZPos_released();
    void JogZNeg_released();
    void JogAPos_released();
    void JogANeg_released();
    void HomeXY_clicked();
    void GoToPos_clicked();
    void QueryPos_clicked(bool SetMovePos = false);
    void SetOrigin_clicked();
    void ClearOrigin_clicked();
    void SetFinishPos_clicked();
    void Fire_clicked(bool checked);
    void Focus_clicked();
    void GoToUserOrigin();

private:
    // The command's protocol when it can send now, else null.
    Protocol *readyProtocol(const QString &what);
    bool continuousXY(Protocol *p) const;
    // The ready protocol when the dock jogs continuously and the protocol can on this axis
    // ('Z' or 'A'), else null.
    Protocol *continuousZA(char axis);
    void startJogXY(char axis, float sign);
    void stopJogXY(char axis, float sign);
    void startJogZA(char axis, float sign);
    void stopJogZA(char axis, float sign);
    void stepJogXY(char axis, float sign);
    void stepJogZA(char axis, float sign);
    // The head position a step starts from; false (said when the machine is busy) without one.
    bool startPosition(Protocol *p, float &x, float &y, float &z, float &u);
    // Steps 4 to 6 of a step jog: false when the step is refused.
    bool checkStep(float &d, bool fromAbsoluteZero);
    float jogPower();

    MoveDockView *dock = nullptr; // not owned
    const Prefs *m_prefs = nullptr; // not owned
};

// The program's one panel, published by the main window; null before.
extern Core_MachineControl *CurrentMachineControl;

// The active protocol for a command the user gives the machine outside the panel (the console,
// a saved position, a file stored on the machine), through the panel's commandProtocol.
Protocol *UserCommandProtocol(const QString &what);
// Says that the user gives the machine a command now, for a caller that has its protocol already.
void UserCommandGiven(const QString &what);
