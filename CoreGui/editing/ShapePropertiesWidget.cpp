/*
 * Builds a grid of property editors for the selected shapes and turns edits into undo steps. A
 * selection event makes selectionChanged copy the selection, sort it into one shape, several or
 * mixed kinds, and call rebuild, which makes the rows from what the first shape publishes. An edit
 * signal goes to changed, which compares the editors with the shapes and calls apply; a properties
 * event brings the shapes' values back into the rows through propertiesChanged. m_busy marks the
 * times when code fills the editors, so that their signals are not taken for edits.
 */
#include "ShapePropertiesWidget.h"
#include "ui_ShapePropertiesWidget.h"

#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "Shape.h"
#include "ShapeList.h"
#include "UndoChangeShapeProperties.h"
#include "UndoManager.h"
#include "UndoShapeLEEvents.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {

const QString &multiText()
{
    static const QString text = QStringLiteral("multi");
    return text;
}

} // namespace

ShapePropertiesWidget::ShapePropertiesWidget(QWidget *parent)
    : QDockWidget(parent), ui(std::make_unique<Ui::ShapePropertiesWidget>())
{
    ui->setupUi(this);
}

ShapePropertiesWidget::~ShapePropertiesWidget() = default;

void ShapePropertiesWidget::retranslate()
{
    setWindowTitle(tr("Shape Properties"));
}

QWidget *ShapePropertiesWidget::editorFor(int index) const
{
    // Rows are looked up by property index, not by position: rebuild skips a property without
    // info, so the two can differ.
    for (const Editor &e : m_editors)
        if (e.index == index)
            return e.editor;
    return nullptr;
}

bool ShapePropertiesWidget::event(QEvent *ev)
{
    if (ev->type() == QEvent::Type(LE_SelectionChanged))
        selectionChanged();
    else if (ev->type() == QEvent::Type(LE_ShapePropertiesChanged))
        propertiesChanged();
    return QDockWidget::event(ev);
}

void ShapePropertiesWidget::selectionChanged()
{
    const QVector<Shape *> current = CurrentSelection ? CurrentSelection->shapes : QVector<Shape *>();
    if (current != m_shapes)
        m_shapes = current;
    if (m_shapes.size() == 1) {
        m_several = false;
        // A single group counts as several shapes of mixed kind: it gets at most three rows, and
        // apply writes to it the way it does for several shapes.
        if (m_shapes.first()->type() == Shape::Kind_Group) {
            m_several = true;
            m_sameKind = false;
        }
    } else if (m_shapes.isEmpty()) {
        m_sameKind = true;
        m_several = false;
    } else {
        m_several = true;
        m_sameKind = true;
        // The first shape's kind is the measure; a path together with a rectangle ends with
        // m_sameKind false.
        const int kind = m_shapes.first()->type();
        for (Shape *s : qAsConst(m_shapes))
            if (s->type() != kind)
                m_sameKind = false;
    }
    rebuild();
}

void ShapePropertiesWidget::clearRows()
{
    // The widgets are deleted at once rather than later, so no pointer in m_editors may be used
    // after this; the list is emptied with them.
    for (const Editor &e : qAsConst(m_editors)) {
        ui->gridLayout->removeWidget(e.label);
        ui->gridLayout->removeWidget(e.editor);
        delete e.label;
        delete e.editor;
    }
    m_editors.clear();
}

PropertyValue ShapePropertiesWidget::firstValue(const Editor &e) const
{
    // Needs a non-empty m_shapes; rebuild and propertiesChanged return earlier otherwise. A length
    // comes back as the shape holds it, and showValue applies the display scale. The zeros stand
    // when the shape does not fill in a value.
    Shape *first = m_shapes.first();
    if (e.kind == ShapePropertyInfo::Kind_Bool || e.kind == ShapePropertyInfo::Kind_Int) {
        int v = 0;
        first->getIntProperty(e.index, &v);
        return PropertyValue::fromInt(e.kind, v);
    }
    float f = 0.0f;
    first->getFloatProperty(e.index, &f);
    return PropertyValue::fromFloat(e.kind, f);
}

bool ShapePropertiesWidget::shared(const Editor &e, const PropertyValue &v) const
{
    return Shape::shapesShareProperty(e.index, v, m_shapes);
}

void ShapePropertiesWidget::showValue(Editor &e, const PropertyValue &v)
{
    // The mixed flag and the special text have to go before the value is shown: with the text left
    // on, a real value equal to the minimum would still read as "multi".
    e.mixed = false;
    switch (e.kind) {
    case ShapePropertyInfo::Kind_Bool: {
        auto *box = static_cast<QCheckBox *>(e.editor);
        box->setTristate(false);
        box->setChecked(v.value.i != 0);
        break;
    }
    case ShapePropertyInfo::Kind_Int: {
        auto *box = static_cast<QSpinBox *>(e.editor);
        box->setSpecialValueText(QString());
        box->setValue(v.value.i);
        break;
    }
    default: {
        auto *box = static_cast<QDoubleSpinBox *>(e.editor);
        box->setSpecialValueText(QString());
        const float scale = e.kind == ShapePropertyInfo::Kind_Length ? DistanceScale : 1.0f;
        box->setValue(double(v.value.f * scale));
        break;
    }
    }
}

// "multi" stands at the minimum only while the shapes differ, so that the real minimum can
// still be chosen for them afterwards.
void ShapePropertiesWidget::showMixed(Editor &e)
{
    if (e.kind == ShapePropertyInfo::Kind_Bool) {
        auto *box = static_cast<QCheckBox *>(e.editor);
        // A check box does not use e.mixed: the partial state itself marks it, and changed skips
        // the box while that state stands.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // Qt shows the special text while the value equals the minimum, so the box is moved there. The
    // flag tells changed that this minimum is no value the user chose.
    e.mixed = true;
    if (e.kind == ShapePropertyInfo::Kind_Int) {
        auto *box = static_cast<QSpinBox *>(e.editor);
        box->setSpecialValueText(multiText());
        box->setValue(box->minimum());
    } else {
        auto *box = static_cast<QDoubleSpinBox *>(e.editor);
        box->setSpecialValueText(multiText());
        box->setValue(box->minimum());
    }
}

void ShapePropertiesWidget::rebuild()
{
    clearRows();
    if (m_shapes.isEmpty())
        return;
    m_busy = true;
    Shape *first = m_shapes.first();
    // Shapes of unlike kind are given no more than the first three property indexes; otherwise the
    // first shape decides, as the others are of its kind.
    const int rows = m_several && !m_sameKind ? 3 : first->propertyCount();
    for (int i = 0; i < rows; ++i) {
        ShapePropertyInfo info;
        if (!first->propertyInfo(i, &info))
            continue;
        Editor e;
        e.kind = info.kind;
        e.index = i;
        e.label = new QLabel(info.name, ui->dwContents);
        e.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (info.kind == ShapePropertyInfo::Kind_Bool) {
            e.editor = new QCheckBox(ui->dwContents);
        } else if (info.kind == ShapePropertyInfo::Kind_Int) {
            auto *box = new QSpinBox(ui->dwContents);
            // Without keyboard tracking the value changes when typing ends, so typing 125 makes
            // one undo step and not three.
            box->setKeyboardTracking(false);
            box->setRange(info.minimum.i, info.maximum.i);
            box->setSingleStep(info.step.i);
            e.editor = box;
        } else {
            auto *box = new QDoubleSpinBox(ui->dwContents);
            box->setKeyboardTracking(false);
            // Decimals are set before the range because QDoubleSpinBox rounds its limits to them.
            // A range of 0 to 10 gets four places, 0 to 100 three.
            box->setDecimals(double(info.maximum.f) - double(info.minimum.f) <= 10.0 ? 4 : 3);
            float minimum = info.minimum.f;
            float scale = 1.0f;
            if (info.kind == ShapePropertyInfo::Kind_Length) {
                // A length without a minimum of its own (sizes) never reaches 0.
                if (minimum == 0.0f)
                    minimum = SmallestLength;
                // Kept in millimetres because the box can round its own limit away: 0.001 mm is
                // about 0.00004 inch, which three decimals make 0.
                e.minimumMm = minimum;
                scale = DistanceScale;
            }
            box->setRange(double(minimum) * scale, double(info.maximum.f) * scale);
            box->setSingleStep(double(info.step.f) * scale);
            e.editor = box;
        }
        e.editor->setMinimumWidth(50);
        if (!info.description.isEmpty()) {
            e.label->setToolTip(info.description);
            e.editor->setToolTip(info.description);
        }
        ui->gridLayout->addWidget(e.label, i, 0);
        ui->gridLayout->addWidget(e.editor, i, 1);
        const PropertyValue v = firstValue(e);
        // Filled in before the connect calls below, so that the starting values reach no slot.
        showValue(e, v);
        if (m_several && !shared(e, v))
            showMixed(e);
        // clicked comes from the user and not from setChecked, unlike valueChanged of the spin
        // boxes, which m_busy has to hold back.
        if (auto *box = qobject_cast<QCheckBox *>(e.editor))
            connect(box, &QCheckBox::clicked, this, &ShapePropertiesWidget::boolCheckbox_valueChanged);
        else if (auto *spin = qobject_cast<QSpinBox *>(e.editor))
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    &ShapePropertiesWidget::spinBox_valueChanged);
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(e.editor))
            connect(dspin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &ShapePropertiesWidget::doubleSpinBox_valueChanged);
        m_editors.append(e);
    }
    ui->gridLayout->setColumnStretch(0, 3);
    ui->gridLayout->setColumnStretch(1, 1);
    m_busy = false;
}

void ShapePropertiesWidget::doubleSpinBox_valueChanged(double) { changed(ShapePropertyInfo::Kind_Decimal); }
void ShapePropertiesWidget::spinBox_valueChanged(int) { changed(ShapePropertyInfo::Kind_Int); }
void ShapePropertiesWidget::boolCheckbox_valueChanged(bool) { changed(ShapePropertyInfo::Kind_Bool); }

// Every editor of the kind is looked at, not only the one that spoke; each is applied at most
// once, and only when some shape holds another value.
void ShapePropertiesWidget::changed(int kindGroup)
{
    if (m_busy || m_shapes.isEmpty())
        return;
    for (Editor &e : m_editors) {
        const bool isFloat = e.kind == ShapePropertyInfo::Kind_Decimal || e.kind == ShapePropertyInfo::Kind_Length;
        // Decimal and length rows share one signal and one group, so both answer to Kind_Decimal.
        if ((kindGroup == ShapePropertyInfo::Kind_Decimal) != isFloat)
            continue;
        if (!isFloat && e.kind != kindGroup)
            continue;
        if (e.kind == ShapePropertyInfo::Kind_Bool) {
            auto *box = static_cast<QCheckBox *>(e.editor);
            if (box->checkState() == Qt::PartiallyChecked)
                continue;
            const bool checked = box->isChecked();
            for (Shape *s : qAsConst(m_shapes)) {
                int current = 0;
                s->getIntProperty(e.index, &current);
                // One differing shape is enough, since apply writes to the whole selection; the
                // break keeps a single edit to one undo step.
                if ((current != 0) != checked) {
                    box->setTristate(false);
                    // From now on propertiesChanged shows the first shape's value in this row
                    // instead of testing for "multi".
                    e.edited = true;
                    apply(e.index, PropertyValue::fromInt(ShapePropertyInfo::Kind_Bool, checked ? 1 : 0));
                    break;
                }
            }
        } else if (e.kind == ShapePropertyInfo::Kind_Int) {
            auto *box = static_cast<QSpinBox *>(e.editor);
            // Still at the minimum, the box shows "multi" and holds no choice. Another value ends
            // the mixed state, after which the minimum can be picked as a real value.
            if (e.mixed && box->value() == box->minimum())
                continue;
            if (e.mixed) {
                e.mixed = false;
                box->setSpecialValueText(QString());
            }
            const int value = box->value();
            for (Shape *s : qAsConst(m_shapes)) {
                int current = 0;
                s->getIntProperty(e.index, &current);
                if (current != value) {
                    e.edited = true;
                    apply(e.index, PropertyValue::fromInt(ShapePropertyInfo::Kind_Int, value));
                    break;
                }
            }
        } else {
            auto *box = static_cast<QDoubleSpinBox *>(e.editor);
            if (e.mixed && box->value() == box->minimum())
                continue;
            if (e.mixed) {
                e.mixed = false;
                box->setSpecialValueText(QString());
            }
            float value = float(box->value());
            // Back to millimetres, with the floor put on again: a 0 left by the box's rounding
            // becomes 0.001 mm in a row whose minimum is SmallestLength.
            if (e.kind == ShapePropertyInfo::Kind_Length)
                value = std::max(value / DistanceScale, e.minimumMm);
            // Texts of four decimals are compared rather than floats, so that 25.400002, coming
            // back from a unit conversion, does not count as an edit of 25.4.
            const QString text = QString::number(double(value), 'f', 4);
            for (Shape *s : qAsConst(m_shapes)) {
                float current = 0.0f;
                s->getFloatProperty(e.index, &current);
                if (QString::number(double(current), 'f', 4) != text) {
                    e.edited = true;
                    apply(e.index, PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, value));
                    break;
                }
            }
        }
    }
}

void ShapePropertiesWidget::apply(int index, const PropertyValue &value)
{
    if (!m_several) {
        GlobalUndoManager.addUndo(new UndoChangeShapeProperties(m_shapes.first(), index, value, true));
        return;
    }
    // Each step also sets the members of a group, at any depth.
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(tr("Edit Shape Properties"));
    for (Shape *s : qAsConst(m_shapes))
        GlobalUndoManager.addUndo(new UndoChangeShapeProperties(s, index, value, false));
    GlobalUndoManager.addUndo(new UndoShapeLEEvents);
    GlobalUndoManager.endGroup();
}

void ShapePropertiesWidget::propertiesChanged()
{
    // The shapes held may be gone when the selection changed without telling the dock first.
    if (CurrentSelection && CurrentSelection->shapes != m_shapes) {
        selectionChanged();
        return;
    }
    if (m_shapes.isEmpty())
        return;
    // Held because setValue on the spin boxes sends the same signal as an edit and would record
    // new undo steps.
    m_busy = true;
    for (Editor &e : m_editors) {
        const PropertyValue v = firstValue(e);
        if (!m_several || e.edited) {
            bool differs = false;
            if (e.kind == ShapePropertyInfo::Kind_Bool) {
                auto *box = static_cast<QCheckBox *>(e.editor);
                differs = box->checkState() == Qt::PartiallyChecked || box->isChecked() != (v.value.i != 0);
            } else if (e.kind == ShapePropertyInfo::Kind_Int) {
                differs = e.mixed || static_cast<QSpinBox *>(e.editor)->value() != v.value.i;
            } else {
                const float scale = e.kind == ShapePropertyInfo::Kind_Length ? DistanceScale : 1.0f;
                const double shown = static_cast<QDoubleSpinBox *>(e.editor)->value();
                // Compared at two decimals, coarser than the box's three or four, so that rounding
                // in the box causes no rewrite: 3.1416 shown for 3.14159 gives 3.14 on both sides.
                differs = e.mixed
                        || QString::number(double(v.value.f * scale), 'f', 2) != QString::number(shown, 'f', 2);
            }
            if (differs)
                showValue(e, v);
        } else if (!shared(e, v)) {
            showMixed(e);
        }
    }
    m_busy = false;
}
