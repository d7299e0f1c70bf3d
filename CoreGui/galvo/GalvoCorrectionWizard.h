#pragma once

#include "GalvoCorrectionSolver.h"

#include <QPointF>
#include <QVector>
#include <QWizard>

#include <memory>

class CutSetting;
class DeviceProfile;
class PatternOutputHost;
class Prefs;
class ProjectDocument;
class Protocol;
class QPainter;
class Shape;
class Ui_GalvoCorrectionWizard;

// The guided lens calibration of a galvo device: marks a test box, asks how the mark is mirrored
// or swapped, takes twelve measurements and on Done writes the solved scales, bulges and
// trapezoids into the device.
class GalvoCorrectionWizard : public QWizard
{
    Q_OBJECT

public:
    // Orientation bits of the button names pb_Orient_EYX.
    enum { MirrorX = 1, MirrorY = 2, Exchange = 4 };

    // The protocol marks with a neutral correction while the wizard is open; both finishing and
    // destruction make it load the device's settings again.
    GalvoCorrectionWizard(Protocol *protocol, DeviceProfile *profile, QWidget *parent = nullptr);
    ~GalvoCorrectionWizard() override;

    // The window's job output for Start and Frame; without one they do nothing.
    void setHost(PatternOutputHost *host) { m_host = host; }
    void setPrefs(Prefs *prefs) { m_prefs = prefs; }

    // The checked orientation button's index 0 to 7; 0 when none is checked.
    int orientation() const;
    // The calibration pattern as Start sends it: six top-level shapes sharing one cut setting.
    const QVector<Shape *> &shapes() const { return patternShapes; }
    const CutSetting *cutSetting() const { return patternCut.get(); }

private slots:
    void on_sbFieldSize_valueChanged(int arg1);
    void on_sbBoxSize_valueChanged(int arg1);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_GalvoCorrectionWizard_currentIdChanged(int id);
    void on_GalvoCorrectionWizard_finished(int result);
    void on_cbMaximizeArea_stateChanged(int arg1);

private:
    bool loadPattern();
    bool buildPattern();
    void clearPattern();
    void assignCutSetting(Shape *shape);
    void setOrientationIcons();
    void solveMeasurements();
    void showResults();
    void drawGuide(bool horizontal);
    static void drawMeasureArrow(QPainter &painter, QPointF a, QPointF b, int number);
    // The field and scales as finishing writes them: maximised when asked.
    void maximisedField(float &size, float &sx, float &sy) const;

    std::unique_ptr<Ui_GalvoCorrectionWizard> ui;
    Protocol *m_protocol = nullptr;
    DeviceProfile *m_profile = nullptr;
    PatternOutputHost *m_host = nullptr;
    Prefs *m_prefs = nullptr;
    float fieldSize = 300.0f;
    float boxSize = 260.0f;
    std::unique_ptr<ProjectDocument> patternDoc;
    QVector<Shape *> patternShapes;
    std::unique_ptr<CutSetting> patternCut;
    GalvoCorrectionSolver solver;
};
