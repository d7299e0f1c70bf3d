#pragma once

#include "SlotResizer.h"

#include <QDialog>
#include <QVector>

#include <memory>

class Shape;

namespace Ui {
class SlotResizerDialog;
}

// Resizes the slots, slot depths or tabs of the selected paths and rectangles that have the
// old material thickness to the new one. The canvas shows what its resizer finds meanwhile;
// Apply and OK record the resize as one undo group.
class SlotResizerDialog : public QDialog
{
    Q_OBJECT

public:
    // The last values of this program run, in millimetres.
    struct Remembered
    {
        float tolerance = 0.1f;
        float newSize = 3.0f;
        float oldSize = 2.0f;
    };
    static Remembered &remembered();

    explicit SlotResizerDialog(QWidget *parent = nullptr);
    ~SlotResizerDialog() override;

    // Keeps the shapes that can be resized, says which cannot, and analyses the rest.
    void setSelection(const QVector<Shape *> &shapes);
    // Records the resize, if anything changes; the shapes that stand afterwards.
    QVector<Shape *> commit();
    void finish();

    const SlotResizer &resizer() const { return m_resizer; }
    QVector<Shape *> workingList() const { return m_working; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pbApply_clicked();
    void on_sbOldSize_valueChanged(double arg1);
    void on_sbNewSize_valueChanged(double arg1);
    void on_sbTolerance_valueChanged(double arg1);
    void on_rbSlotDepth_clicked(bool checked);
    void on_rbSlotWidth_clicked(bool checked);
    void on_rbTabHeight_clicked(bool checked);

private:
    std::unique_ptr<Ui::SlotResizerDialog> ui;
    SlotResizer m_resizer;
    QVector<Shape *> m_working;
    bool m_firstShow = true;
};
