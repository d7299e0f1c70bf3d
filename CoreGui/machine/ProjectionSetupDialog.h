#pragma once

#include <QDialog>
#include <QVector>

#include <functional>

class Protocol;
class Rect2;
class Shape;
class UndoManager;
class UndoNode;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Cylinder Correction Setup": the cylinder that galvo output is warped around (axis, side,
// diameter, mirror distance) and whether the correction is on; can show the area in which the
// design can still be marked with those values.
class ProjectionSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectionSetupDialog(Protocol *protocol, QWidget *parent = nullptr);

    // Filled by the opener before exec() and read after it.
    bool enabled = false;
    int axis = 0; // 0 X, 1 Y
    float diameter = 50.0f;
    float mirrorDistance = 100.0f;
    bool convex = true;

    // The main window's services for "Show Valid Boundary": the shapes that would be output
    // (false: nothing, after its own message), the correction check of a copy of them (1 with
    // the valid area filled), and the rectangle shown as one undo step, which it answers.
    std::function<bool(QVector<Shape *> &shapes)> collectOutputShapes;
    std::function<int(QVector<Shape *> shapes, Rect2 &validArea)> checkCylinderCorrection;
    std::function<UndoNode *(const Rect2 &area)> showValidCorrectionArea;
    // The history the shown rectangle is recorded in; without one the program's.
    UndoManager *undoManager = nullptr;

public slots:
    void on_pbUseX_clicked();
    void on_pbUseY_clicked();
    void on_rbUseX_clicked();
    void on_rbUseY_clicked();
    void on_cbEnable_stateChanged(int);
    void on_pbConvex_clicked();
    void on_pbConcave_clicked();
    void on_rbConvex_clicked();
    void on_rbConcave_clicked();
    void accept() override;
    void reject() override;
    void collect_values();
    void push_values();
    void on_pbShowValid_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAxis();
    void showSide();
    UndoManager &history() const;

    Protocol *protocol;
    bool savedEnabled = false;
    int savedAxis = 0;
    float savedDiameter = 50.0f;
    float savedMirrorDistance = 100.0f;
    bool savedConvex = true;
    UndoNode *validAreaGroup = nullptr;

    QCheckBox *cbEnable;
    QRadioButton *rbUseX;
    QRadioButton *rbUseY;
    QPushButton *pbUseX;
    QPushButton *pbUseY;
    QRadioButton *rbConvex;
    QRadioButton *rbConcave;
    QPushButton *pbConvex;
    QPushButton *pbConcave;
    QLabel *lblFocus;
    QDoubleSpinBox *sbFocus;
    QLabel *lblDiameter;
    QDoubleSpinBox *sbDiameter;
    QPushButton *pbShowValid;
};
