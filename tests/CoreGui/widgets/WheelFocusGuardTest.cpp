#include "WheelFocusGuard.h"

#include "QNumEntry.h"
#include "WheelTurn.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct BoxKind
{
    const char *name;
    std::function<QWidget *()> make;
    std::function<QString(QWidget *)> shown;
};

QComboBox *choice(bool editable)
{
    auto *box = new QComboBox;
    box->addItems({"Line", "Fill", "Offset Fill"});
    box->setEditable(editable);
    box->setCurrentIndex(1);
    return box;
}

QString spinText(QWidget *w)
{
    return static_cast<QAbstractSpinBox *>(w)->text();
}

QString choiceIndex(QWidget *w)
{
    return QString::number(static_cast<QComboBox *>(w)->currentIndex());
}

const BoxKind kinds[] = {
    {"QSpinBox",
     [] {
         auto *b = new QSpinBox;
         b->setRange(0, 100);
         b->setValue(50);
         return b;
     },
     spinText},
    {"QDoubleSpinBox",
     [] {
         auto *b = new QDoubleSpinBox;
         b->setRange(0, 100);
         b->setValue(3);
         return b;
     },
     spinText},
    {"QNumEntry",
     [] {
         auto *b = new QNumEntry;
         b->setRange(0.0f, 300.0f, 1.0f, 2, QNumEntry::Units_Millimetres);
         b->setValueInUnits(3.0f, QNumEntry::Units_Millimetres);
         return b;
     },
     spinText},
    {"QDateEdit", [] { return new QDateEdit(QDate(2024, 6, 15)); }, spinText},
    {"QComboBox", [] { return choice(false); }, choiceIndex},
    {"editable QComboBox", [] { return choice(true); }, choiceIndex},
    {"QSlider",
     [] {
         auto *s = new QSlider(Qt::Horizontal);
         s->setRange(0, 100);
         s->setValue(50);
         return s;
     },
     [](QWidget *w) { return QString::number(static_cast<QSlider *>(w)->value()); }},
};

// A panel taller than its scrolling area with the box at its top and a text field that holds the
// focus, shown and active; the program's guard installed before the box is made, as the main
// window installs it before the boxes of its dialogs are made.
class WheelFocusGuardTest : public testing::Test
{
protected:
    void SetUp() override { WheelFocusGuard::guardProgram(&owner); }

    QWidget *build(const BoxKind &kind)
    {
        area = std::make_unique<QScrollArea>();
        area->resize(300, 200);
        auto *panel = new QWidget;
        auto *layout = new QVBoxLayout(panel);
        box = kind.make();
        text = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(text);
        layout->addSpacing(2000);
        area->setWidget(panel);
        area->show();
        QApplication::setActiveWindow(area.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(area.get()));
        text->setFocus();
        return box;
    }

    QObject owner;
    std::unique_ptr<QScrollArea> area;
    QWidget *box = nullptr;
    QLineEdit *text = nullptr;
};

} // namespace

// Over a box without the focus two notches scroll the panel and leave the box as it was, and no
// turn would hand it the focus; with the focus the box steps. No box needs a call of its own.
TEST_F(WheelFocusGuardTest, ABoxStepsOnlyWithTheFocusAndElseThePanelScrolls)
{
    for (const BoxKind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        build(kind);
        ASSERT_TRUE(text->hasFocus());
        EXPECT_TRUE(WheelFocusGuard::isGuarded(box));
        EXPECT_NE(box->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << "a wheel turn would give it the focus";
        const QString before = kind.shown(box);
        QScrollBar *bar = area->verticalScrollBar();
        ASSERT_EQ(bar->value(), 0);
        turnWheel(box, -1);
        turnWheel(box, -1);
        EXPECT_EQ(kind.shown(box).toStdString(), before.toStdString());
        EXPECT_GT(bar->value(), 0) << "the panel scrolls";
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        turnWheel(box, -1);
        EXPECT_NE(kind.shown(box).toStdString(), before.toStdString()) << "the focused box steps";
    }
}

// Outside any scrolling area the turn is left to the box's parents (a view that zooms), and a
// scroll bar is no box: its turn scrolls.
TEST_F(WheelFocusGuardTest, TheTurnGoesOnWithoutAScrollAreaAndScrollBarsScroll)
{
    build(kinds[0]);
    QWidget plain;
    auto *spin = new QSpinBox(&plain);
    spin->setValue(5);
    QWheelEvent turn(QPointF(2, 2), spin->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &turn);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_FALSE(turn.isAccepted()) << "the parents get the turn";

    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_FALSE(bar->hasFocus());
    turnWheel(bar, -1);
    EXPECT_GT(bar->value(), 0);
}
