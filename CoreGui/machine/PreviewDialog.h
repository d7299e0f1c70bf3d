#pragma once

#include "Point2.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

class CutBuilder;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class SimulationWidget;

// "1:15" or "1:02:05" of a time in seconds.
QString FormatDuration(float seconds);

// "Preview": a built cut plan played over its simulated time, with the distance and time
// summary, image saving and a "Start here" menu that asks the opener to start, send or save the
// job from the move at the playback position. The opener keeps the plan.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    enum FromHere { FromHere_None = 0, FromHere_Start = 1, FromHere_Send = 2, FromHere_Save = 3 };

    explicit PreviewDialog(QWidget *parent = nullptr);
    ~PreviewDialog() override;

    void setCutPlan(CutBuilder *plan, Point2 start);
    // The speed factor the playback speed slider chose.
    float speedFactor() const { return m_speedFactor; }
    int jobTicks() const { return m_jobTicks; }
    bool playing() const { return m_playing; }
    SimulationWidget *view() const { return m_view; }
    // The entries "Start here" offers for the current protocol, in order.
    QList<QAction *> fromHereActions() const;
    // One playback step after deltaMs of real time.
    void advancePlayback(qint64 deltaMs);

    bool fromHereRequested = false;
    int fromHereMode = FromHere_None;
    int moveId[3] = {0, 0, 0};

public slots:
    void on_pbOk_clicked();
    void on_hsProgress_valueChanged(int value);
    void on_cbShowTraversals_clicked(bool checked);
    void on_cbShadeByPower_clicked(bool checked);
    void on_PreviewDialog_finished(int result);
    void on_pbSaveImage_clicked();
    void on_pbPlay_clicked(bool checked);
    void on_hsPlaySpeed_valueChanged(int value);
    void on_cbInvert_clicked(bool checked);
    void on_pbRunFromHere_clicked();
    void on_actionStartFromHere_triggered();
    void on_actionSendFromHere_triggered();
    void on_actionSaveFromHere_triggered();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void writeSummary();
    void fromHere(int mode);
    void stopPlaying();

    SimulationWidget *m_view = nullptr;
    QSlider *hsProgress = nullptr;
    QLabel *lblCutStats = nullptr;
    QSlider *hsPlaySpeed = nullptr;
    QLabel *lblPlaySpeed = nullptr;
    QCheckBox *cbShowTraversals = nullptr;
    QCheckBox *cbShadeByPower = nullptr;
    QCheckBox *cbInvert = nullptr;
    QLabel *lblTime = nullptr;
    QPushButton *pbRunFromHere = nullptr;
    QPushButton *pbSaveImage = nullptr;
    QPushButton *pbPlay = nullptr;
    QPushButton *pbOk = nullptr;
    QAction *actionStartFromHere = nullptr;
    QAction *actionSendFromHere = nullptr;
    QAction *actionSaveFromHere = nullptr;

    QElapsedTimer m_clock;
    qint64 m_lastTickMs = 0;
    int m_jobTicks = 0;
    float m_speedFactor = 1.0f;
    bool m_firstShow = true;
    bool m_playing = false;
    int m_timerId = 0;
};
