#pragma once

#include "Rect2.h"

#include <QDialog>
#include <QList>
#include <QVector>

#include <memory>

class Shape;
class UndoGroup;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

// "Taper Warp": warps the selection into a trapezoid for marking on a tapered object turned on
// a rotary. The warp is shown live as one undo group, replaced on every change; the opener puts
// the last group into the history on OK and undoes it on Cancel.
class TaperWarpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TaperWarpDialog(QWidget *parent = nullptr);
    ~TaperWarpDialog() override;

    void setShapes(const QList<Shape *> &shapes);
    // The group now applied, handed over to the opener; null when nothing was warped.
    UndoGroup *takeWarpGroup();
    UndoGroup *warpGroup() const { return m_group.get(); }

    // The correction factor of the current values and selection.
    float correction() const;
    // The target corners in the warper's order: (x, y), (x, y + h), (x + w, y), (x + w, y + h).
    QVector<Point2> targetQuad(float c) const;

    // Mirror flags of the device (Y and X axis flipped); the preferences' when not set.
    void setMirror(bool mirrorX, bool mirrorY);

public slots:
    void on_cbOrientation_currentIndexChanged(int);
    void on_sbTopDiam_valueChanged(double);
    void on_sbLength_valueChanged(double);
    void on_sbBotDiam_valueChanged(double);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyWarp();
    void dropGroup();

    std::unique_ptr<UndoGroup> m_group;
    QVector<Shape *> sources;
    Rect2 bounds;
    float width = 0.0f;
    float height = 0.0f;
    bool updating = false;
    bool m_mirrorSet = false;
    bool m_mirrorX = false;
    bool m_mirrorY = false;

    QComboBox *cbOrientation;
    QDoubleSpinBox *sbTopDiam;
    QDoubleSpinBox *sbLength;
    QDoubleSpinBox *sbBotDiam;
    QLabel *lblCorrection;
    QDialogButtonBox *buttonBox;
};
