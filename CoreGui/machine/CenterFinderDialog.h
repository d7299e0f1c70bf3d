#pragma once

#include "Point2.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class Protocol;
namespace Ui { class CenterFinderDialog; }

// Finds the centre of a round workpiece from three head positions on its edge, can send the
// head there and add a guide circle of the measured size. Points and centre are machine
// millimetres less the device's process offset; the jog takes the machine's own coordinates.
class CenterFinderDialog : public QDialog
{
    Q_OBJECT

public:
    struct CirclePoint
    {
        float x = 0;
        float y = 0;
        // As the machine reported it, before the process offset came off.
        float machineX = 0;
        float machineY = 0;
        bool valid = false;
    };

    explicit CenterFinderDialog(QWidget *parent = nullptr);
    ~CenterFinderDialog() override;

    // The machine to ask; not owned, set by the opener before the dialog is shown.
    void setProtocol(Protocol *protocol);
    // Sends the head to a point through the jog panel; set by the opener.
    std::function<void(Point2)> moveLaserTo;

    const CirclePoint &pointA() const { return m_a; }
    const CirclePoint &pointB() const { return m_b; }
    const CirclePoint &pointC() const { return m_c; }
    Point2 centre() const { return m_centre; }
    Point2 machineCentre() const { return m_machineCentre; }
    // A centre was computed from the points recorded now.
    bool hasCentre() const { return m_haveCentre; }

public slots:
    void Reset();
    void SetTargetA(Protocol *pLaserComm);
    void SetTargetB(Protocol *pLaserComm);
    void SetTargetC(Protocol *pLaserComm);
    void ComputeCenter();

private slots:
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbSetThird_clicked();
    void on_pbReset_clicked();
    void on_pbJogToCenter_clicked();
    void on_buttonBox_accepted();

private:
    // Reads the head into the point; whether the machine answered.
    bool record(CirclePoint &point, Protocol *protocol, const char *ordinal);
    void choosePage();
    void resetAndRepaint();
    void setHaveCentre(bool have);

    std::unique_ptr<Ui::CenterFinderDialog> ui;
    // The device may be released while the dialog is open; then nothing is asked.
    QPointer<Protocol> m_protocol;
    CirclePoint m_a, m_b, m_c;
    float m_abDistance = 0;
    float m_bcDistance = 0;
    bool m_abSeparated = true;
    bool m_bcSeparated = true;
    Point2 m_midAB, m_midBC;
    Point2 m_centre;
    Point2 m_machineCentre;
    bool m_haveCentre = false;
};
