#pragma once

#include <QDialog>
#include <QPointF>
#include <QVector>

#include <memory>

class QPainter;
class Ui_GalvoCorrectionTest;

// Tries lens distortion factors: builds the two 65 x 65 correction tables a board would take,
// pushes a 3 x 3 test grid through them, draws it and logs the corrected lengths. Talks to no
// machine and changes no setting.
class GalvoCorrectionTest : public QDialog
{
    Q_OBJECT

public:
    explicit GalvoCorrectionTest(QWidget *parent = nullptr);
    ~GalvoCorrectionTest() override;

    // Row = y cell, column = x cell, each 0 to 64; 16-bit sign-magnitude entries.
    quint16 entryX(int row, int column) const { return tableX.value(row * 65 + column); }
    quint16 entryY(int row, int column) const { return tableY.value(row * 65 + column); }

public slots:
    void UpdateBoth();
    void UpdateView();
    void ComputeDistortionCorrection();

private slots:
    void on_sbField_valueChanged(double arg1);
    void on_sbSize_valueChanged(double arg1);
    void on_sbXScale_valueChanged(double arg1);
    void on_sbYScale_valueChanged(double arg1);
    void on_sbXBulge_valueChanged(double arg1);
    void on_sbYBulge_valueChanged(double arg1);
    void on_sbXTrap_valueChanged(double arg1);
    void on_sbYTrap_valueChanged(double arg1);
    void on_sbXSkew_valueChanged(double arg1);
    void on_sbYSkew_valueChanged(double arg1);

private:
    QPointF correctPoint(QPointF p) const;
    void drawCorrectedLine(QPainter &painter, QPointF a, QPointF b) const;

    std::unique_ptr<Ui_GalvoCorrectionTest> ui;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float bulgeX = 1.0f;
    float bulgeY = 1.0f;
    float trapezoidX = 1.0f;
    float trapezoidY = 1.0f;
    float skewX = 1.0f;
    float skewY = 1.0f;
    QVector<quint16> tableX;
    QVector<quint16> tableY;
};
