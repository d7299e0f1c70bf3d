#pragma once

#include <QDialog>
#include <QVector>

#include <memory>

class PathShape;
class Shape;

namespace Ui {
class CopyAlongPathDialog;
}

// Places copies of one shape along the outline of another, a number of them spread over the
// whole outline or at a fixed spacing, optionally turned with the path and growing along it.
// The copies are real shapes in the document while the dialog is open, rebuilt on every change;
// once accepted they leave the document for the caller's undo step.
class CopyAlongPathDialog : public QDialog
{
    Q_OBJECT

public:
    // More copies than the count box allows are never made.
    static constexpr int MaxCopies = 2000;

    explicit CopyAlongPathDialog(QWidget *parent = nullptr);
    ~CopyAlongPathDialog() override;

    // The shape to copy and the path to copy it along; fixes where on the path the copies start.
    void setShapes(Shape *shape, PathShape *path);

    // The copies of the last preview; after acceptance no longer in the document.
    const QVector<Shape *> &copies() const { return m_copies; }
    // Hands the copies to the caller, who then owns them.
    QVector<Shape *> takeCopies();

    // Where the copies start: the primitive and its parameter, and the length to that point
    // along the primitive; whether the dialog walks its own reversed copy of the path.
    int startPrimitive() const { return m_startPrim; }
    float startOffset() const { return m_startOffset; }
    bool walksReversedPath() const { return m_ownsPath; }
    // Each copy's scale factor, 1 when unscaled.
    const QVector<float> &copyScales() const { return m_scales; }

    void updatePreview();

protected slots:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_CopyAlongPathDialog_accepted();
    void on_rbCopies_clicked();
    void on_rbSpacing_clicked();
    void on_sbCopies_valueChanged(int arg1);
    void on_sbSpacing_valueChanged(double arg1);
    void on_cbRotateCopies_stateChanged(int arg1);
    void on_cbScaleCopies_stateChanged(int arg1);
    void on_sbScale_valueChanged(double arg1);
    void on_cbIncVariableText_clicked();

private:
    void clearPreview();
    void enableScaleControls();

    std::unique_ptr<Ui::CopyAlongPathDialog> ui;
    QVector<Shape *> m_copies;
    QVector<float> m_scales;
    Shape *m_shape = nullptr;
    PathShape *m_path = nullptr;
    bool m_ownsPath = false;
    int m_startPrim = 0;
    float m_startT = 0.0f;
    float m_startOffset = 0.0f;
};
