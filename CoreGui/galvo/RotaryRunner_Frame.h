#pragma once

#include "RotarySlicing.h"

#include <QDialog>
#include <QVector>

#include <climits>

class ArrowKeyHandler;
class Protocol;
class QLabel;

// "Rotary Framing": turns the rotary to one framing segment and traces its outline with the red
// light until the user steps to another segment or closes the dialog.
class RotaryRunner_Frame : public QDialog
{
    Q_OBJECT

public:
    explicit RotaryRunner_Frame(QWidget *parent = nullptr);
    ~RotaryRunner_Frame() override;

    Protocol *protocol = nullptr;  // not owned
    RotarySettings settings;
    // Waits for the machine are checked this often, at most 50 times.
    int pollMs = 100;

    // Takes the segments; empty ones go as long as more than one is left.
    void setSegments(const QVector<RotaryFrameSegment> &list);
    const QVector<RotaryFrameSegment> &segmentList() const { return segments; }
    int current() const { return currentSegment; }
    void showSegment(int delta);

public slots:
    void on_pbPrevSlice_clicked();
    void on_pbNextSlice_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void stopLight();

    bool firstShow = true;
    int segmentCount = 0;
    int previewTimerId = 0;
    int currentSegment = 0;
    int shownSegment = -1;
    int axisSteps = INT_MAX;
    // The machine refused the turn to the segment shown.
    bool moveRefused = false;
    QLabel *lblStatus;
    // Shown while the machine refuses to start the red light for the segment shown.
    QLabel *lblRedLightStatus;
    ArrowKeyHandler *keyHandler;
    QVector<RotaryFrameSegment> segments;
};
