#pragma once

#include "PropertyValue.h"

#include <QDockWidget>
#include <QVector>

#include <memory>

class QLabel;
class Shape;

namespace Ui {
class ShapePropertiesWidget;
}

// The "Shape Properties" dock: one row per property that the selected shapes publish, with the
// shared value or "multi" where they differ; every edit becomes an undo step. It knows nothing
// of particular shape kinds.
class ShapePropertiesWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit ShapePropertiesWidget(QWidget *parent = nullptr);
    ~ShapePropertiesWidget() override;

    // Removes every row and builds the rows of the edited shapes again.
    void rebuild();
    void retranslate();

    const QVector<Shape *> &editedShapes() const { return m_shapes; }
    // The editor of a property index, or null when no row shows it.
    QWidget *editorFor(int index) const;

    // The smallest length a row without a minimum of its own accepts, in millimetres.
    static constexpr float SmallestLength = 0.001f;

public slots:
    bool event(QEvent *ev) override;
    void doubleSpinBox_valueChanged(double value);
    void spinBox_valueChanged(int value);
    void boolCheckbox_valueChanged(bool value);

private:
    struct Editor
    {
        int kind = 0;
        int index = 0;
        QLabel *label = nullptr;
        QWidget *editor = nullptr;
        bool edited = false;
        // Showing "multi": the shapes differ and the user has not chosen a value yet.
        bool mixed = false;
        float minimumMm = 0.0f;   // of a length row, to clamp what comes back
    };

    void selectionChanged();
    void propertiesChanged();
    void clearRows();
    // The first shape's value of the row, a length in the display unit.
    PropertyValue firstValue(const Editor &e) const;
    bool shared(const Editor &e, const PropertyValue &v) const;
    void showValue(Editor &e, const PropertyValue &v);
    void showMixed(Editor &e);
    void apply(int index, const PropertyValue &value);
    void changed(int kindGroup);

    std::unique_ptr<Ui::ShapePropertiesWidget> ui;
    QVector<Shape *> m_shapes;
    QVector<Editor> m_editors;
    bool m_several = false;
    bool m_sameKind = true;
    bool m_busy = false;
};
