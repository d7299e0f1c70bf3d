// The shape properties dock: the rows a selection brings, shared and mixed values, edits as undo
// steps over one shape, several shapes and whole groups, and lengths in the display unit.
#include "ShapePropertiesWidget.h"

#include "DisplayUnits.h"
#include "EllipseShape.h"
#include "ShapeStepFixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>
#include <utility>

namespace {

// Stands in for the main window: passes the selection and property notices to the dock.
class DockForwarder : public EventRecorder
{
public:
    bool event(QEvent *e) override
    {
        if (dock && (e->type() == QEvent::Type(LE_SelectionChanged)
                     || e->type() == QEvent::Type(LE_ShapePropertiesChanged)))
            dock->event(e);
        return EventRecorder::event(e);
    }
    ShapePropertiesWidget *dock = nullptr;
};

class ShapePropertiesWidgetTest : public ShapeStepFixture
{
protected:
    ShapePropertiesWidgetTest() { forwarder.dock = &dock; }
    ~ShapePropertiesWidgetTest() override { SetDisplayUnits(0); }

    void select(std::initializer_list<Shape *> shapes)
    {
        selection.clear();
        for (Shape *s : shapes)
            selection.add(s);
        SendLaserEvent(LE_SelectionChanged);
    }
    QStringList rowNames() const
    {
        QStringList out;
        for (QLabel *l : dock.findChildren<QLabel *>())
            out << l->text();
        return out;
    }
    QDoubleSpinBox *decimal(int index) { return qobject_cast<QDoubleSpinBox *>(dock.editorFor(index)); }
    // A value entered in the box (it does not track the keyboard, so each entry is one change).
    static void type(QDoubleSpinBox *box, double value)
    {
        box->setValue(value);
    }
    Shape *rect(float x, float w = 10, float h = 10)
    {
        Shape *s = rectOn(&layer, x, 0, w, h);
        doc.addShape(s, true);
        return s;
    }
    Shape *ellipse()
    {
        auto *e = new EllipseShape(5, 5);
        e->cutSetting = &layer.setting;
        doc.addShape(e, true);
        return e;
    }
    // Two rectangles of the power scales given, both selected.
    std::pair<Shape *, Shape *> selectPowers(float first, float second)
    {
        Shape *a = rect(0);
        Shape *b = rect(20);
        a->setFloatProperty(1, first);
        b->setFloatProperty(1, second);
        select({a, b});
        return {a, b};
    }
    static float powerOf(Shape *s)
    {
        float f = 0;
        s->getFloatProperty(1, &f);
        return f;
    }

    DockForwarder forwarder;
    ShapePropertiesWidget dock;
};

TEST_F(ShapePropertiesWidgetTest, TheSelectionDecidesTheRows)
{
    const QStringList common{"Cut Order Priority", "Power Scale", "Locked"};
    select({});
    EXPECT_TRUE(rowNames().isEmpty());
    Shape *a = rect(0);
    select({a});
    EXPECT_EQ(rowNames(), (common + QStringList{"Width", "Height", "Corner Radius"}));
    Shape *e = ellipse();
    select({a, e});
    EXPECT_EQ(rowNames(), common);
    select({a, rect(20)});
    EXPECT_EQ(rowNames().size(), 6);
    select({});
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(dock.editedShapes().isEmpty());
}

TEST_F(ShapePropertiesWidgetTest, MixedValuesShowMultiAndOneEditSetsBoth)
{
    auto [a, b] = selectPowers(50, 80);
    QDoubleSpinBox *power = decimal(1);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->text(), QStringLiteral("multi"));
    type(power, 60);
    EXPECT_FLOAT_EQ(powerOf(a), 60);
    EXPECT_FLOAT_EQ(powerOf(b), 60);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Shape Properties"));
    EXPECT_DOUBLE_EQ(power->value(), 60.0);
    EXPECT_NE(power->text(), QStringLiteral("multi"));

    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(powerOf(a), 50);
    EXPECT_FLOAT_EQ(powerOf(b), 80);
    EXPECT_FALSE(GlobalUndoManager.canUndo()) << "one step for both";
}

// "multi" sits at the minimum; once the user moves off it the minimum is a value like any.
TEST_F(ShapePropertiesWidgetTest, TheMinimumCanBeChosenForMixedShapes)
{
    auto [a, b] = selectPowers(50, 80);
    QDoubleSpinBox *power = decimal(1);
    ASSERT_DOUBLE_EQ(power->minimum(), -1.0);
    type(power, 10);
    type(power, -1);
    EXPECT_FLOAT_EQ(powerOf(a), -1);
    EXPECT_FLOAT_EQ(powerOf(b), -1);
    EXPECT_EQ(power->text(), QStringLiteral("-1.000"));
}

TEST_F(ShapePropertiesWidgetTest, AnEqualValueMakesNoStep)
{
    Shape *a = rect(0);
    select({a});
    QDoubleSpinBox *width = decimal(3);
    ASSERT_NE(width, nullptr);
    // The slot looks at every editor of its kind; none differs from the shape.
    dock.doubleSpinBox_valueChanged(width->value());
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    Shape *b = rect(20);
    select({a, b});
    dock.spinBox_valueChanged(0);
    dock.boolCheckbox_valueChanged(false);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(ShapePropertiesWidgetTest, OneShapeIsOneEditValueStep)
{
    Shape *a = rect(0);
    select({a});
    auto *locked = qobject_cast<QCheckBox *>(dock.editorFor(2));
    ASSERT_NE(locked, nullptr);
    forwarder.take();
    locked->click();
    int value = 0;
    a->getIntProperty(2, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Value"));
    // The step's own notices come first; the undo history adds its own.
    EXPECT_EQ(forwarder.take().mid(0, 2), (QVector<int>{LE_ShapePropertiesChanged, LE_DocumentModified}));
}

TEST_F(ShapePropertiesWidgetTest, AGroupEditReachesEveryNestedShapeInOneStep)
{
    Shape *inner = rectOn(&layer, 0, 0);
    Shape *deep = rectOn(&layer, 20, 0);
    Shape *outer = rectOn(&layer, 40, 0);
    Shape *group = groupOf({outer, groupOf({inner, deep})});
    doc.addShape(group, true);
    select({group});
    EXPECT_EQ(rowNames().size(), 3);
    type(decimal(1), 25);
    for (Shape *s : {group, outer, inner, deep})
        EXPECT_FLOAT_EQ(powerOf(s), 25);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Shape Properties"));
    GlobalUndoManager.undo();
    for (Shape *s : {outer, inner, deep})
        EXPECT_FLOAT_EQ(powerOf(s), 100);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(ShapePropertiesWidgetTest, LengthsShowAndStoreInTheDisplayUnit)
{
    SetDisplayUnits(2);
    Shape *a = rect(0, 25.4f, 10);
    select({a});
    QDoubleSpinBox *width = decimal(3);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text(), QStringLiteral("1.000"));
    // The range is the millimetre one converted, so a width under 25.4 mm can be typed.
    EXPECT_LT(width->minimum(), 0.001);
    type(width, 0.5);
    float mm = 0;
    a->getFloatProperty(3, &mm);
    EXPECT_NEAR(mm, 12.7f, 1e-4f);
    type(width, 2);
    a->getFloatProperty(3, &mm);
    EXPECT_NEAR(mm, 50.8f, 1e-4f);
    EXPECT_EQ(width->text(), QStringLiteral("2.000"));
}

TEST_F(ShapePropertiesWidgetTest, ASizeNeverReachesZero)
{
    Shape *a = rect(0);
    select({a});
    QDoubleSpinBox *width = decimal(3);
    EXPECT_DOUBLE_EQ(width->minimum(), 0.001);
    type(width, 0);
    float mm = 0;
    a->getFloatProperty(3, &mm);
    EXPECT_FLOAT_EQ(mm, 0.001f);

    // In inches the box rounds its minimum to nothing; what is stored still is not.
    SetDisplayUnits(2);
    dock.rebuild();
    width = decimal(3);
    type(width, 1);
    type(width, 0);
    a->getFloatProperty(3, &mm);
    EXPECT_FLOAT_EQ(mm, 0.001f);
}

TEST_F(ShapePropertiesWidgetTest, AWideDecimalRangeStillShowsMulti)
{
    Shape *a = rect(0);
    Shape *b = rect(20);
    a->setFloatProperty(5, 1);
    b->setFloatProperty(5, 2);
    select({a, b});
    ASSERT_NE(decimal(5), nullptr);
    EXPECT_EQ(decimal(5)->text(), QStringLiteral("multi"));
}

// A property notice that comes before the selection notice never reads a shape that went.
TEST_F(ShapePropertiesWidgetTest, APropertyNoticeAfterTheShapeWentFollowsTheSelection)
{
    Shape *gone = rect(0);
    select({gone});
    Shape *e = ellipse();
    selection.clear();
    selection.add(e);
    doc.removeShape(gone, true);
    delete gone;
    SendLaserEvent(LE_ShapePropertiesChanged);
    EXPECT_EQ(dock.editedShapes(), QVector<Shape *>{e});
    EXPECT_EQ(rowNames().size(), 5);
}

TEST_F(ShapePropertiesWidgetTest, RetranslateKeepsTheTitle)
{
    dock.setWindowTitle(QStringLiteral("x"));
    dock.retranslate();
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Shape Properties"));
}

} // namespace
