/*
 * Checks a manager that holds typed property values, a factory that makes editor widgets for them,
 * and a tree browser that shows them as rows. The browser tests tie manager and factory together
 * with setFactoryForManager before they add a row, then fetch the editor from the row. Values are
 * followed in both directions, from manager to widget and back, while signal spies count how often
 * a change is announced. The switch icon drawn for bool values is checked alone and then inside
 * its editor.
 */
#include "PropertyBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(PropertyManager, ValuesKeepToTheirLimitsAndChangesAreSignalledOnce)
{
    QtVariantPropertyManager m;
    QSignalSpy spy(&m, &QtVariantPropertyManager::valueChanged);
    QtVariantProperty *p = m.addProperty(QVariant::Int, QStringLiteral("Count"));
    ASSERT_NE(p, nullptr);
    p->setValue(50);
    p->setValue(50);
    EXPECT_EQ(spy.count(), 1) << "setting the same value again is no change";
    p->setAttribute(QStringLiteral("maximum"), 10);
    EXPECT_EQ(p->value().toInt(), 10) << "a new limit holds the value at once";
    // The clamp from 50 to 10 changes the value, so it is announced like a set: one signal for
    // setting 50 and one for the new maximum.
    EXPECT_EQ(spy.count(), 2);
    p->setAttribute(QStringLiteral("minimum"), 2);
    p->setValue(-5);
    EXPECT_EQ(p->value().toInt(), 2);

    QtVariantProperty *e = m.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Mode"));
    e->setAttribute(QStringLiteral("enumNames"), QStringList{"a", "b"});
    e->setValue(7);
    EXPECT_EQ(e->value().toInt(), 1) << "a position past the names is the last one";

    EXPECT_EQ(m.addProperty(QVariant::Rect), nullptr) << "unknown types are refused";
    QtVariantProperty *g = m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("G"));
    // The order matters here: g goes under p first, so putting p under g afterwards would close a
    // loop of two. Adding g to itself is the loop of one.
    g->addSubProperty(g);
    p->addSubProperty(g);
    g->addSubProperty(p);
    EXPECT_TRUE(g->subProperties().isEmpty()) << "no property is its own ancestor";
}

TEST(PropertyBrowser, RowsFollowTheManagerAndEditorsWriteBack)
{
    QtVariantPropertyManager m;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browser;
    browser.setFactoryForManager(&m, &factory);

    QtVariantProperty *group = m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Axis"));
    QtBrowserItem *top = browser.addProperty(group);
    // The row is closed before it has a child, so the check below can tell whether adding the
    // child opens it again.
    browser.setExpanded(top, false);
    // A row added to a shown group appears under it, and the closed group stays closed.
    QtVariantProperty *flag = m.addProperty(QVariant::Bool, QStringLiteral("Enabled"));
    group->addSubProperty(flag);
    ASSERT_EQ(top->children().size(), 1);
    EXPECT_FALSE(browser.isExpanded(top));
    EXPECT_EQ(browser.treeWidget()->topLevelItem(0)->childCount(), 1);

    QtVariantProperty *count = m.addProperty(QVariant::Int, QStringLiteral("Count"));
    count->setAttribute(QStringLiteral("minimum"), 0);
    count->setAttribute(QStringLiteral("maximum"), 9);
    QtBrowserItem *countItem = browser.addProperty(count);
    // The limits were set before the row existed, so the editor has to take them over when it is
    // made, not only when they change later.
    auto *spin = qobject_cast<QSpinBox *>(browser.editorOf(countItem));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 9);

    // The spy starts after the limits are in place, so the counts below cover just the two value
    // changes.
    QSignalSpy spy(&m, &QtVariantPropertyManager::valueChanged);
    spin->setValue(4);
    EXPECT_EQ(count->value().toInt(), 4);
    ASSERT_EQ(spy.count(), 1);
    // A value set in the manager shows without echoing back as a second change.
    count->setValue(6);
    EXPECT_EQ(spin->value(), 6);
    EXPECT_EQ(spy.count(), 2);

    auto *check = qobject_cast<QCheckBox *>(browser.editorOf(top->children().first()));
    ASSERT_NE(check, nullptr);
    check->setChecked(true);
    EXPECT_TRUE(flag->value().toBool());

    // Clearing the manager empties the browser before the properties go.
    m.clear();
    EXPECT_TRUE(browser.topLevelItems().isEmpty());
    EXPECT_EQ(browser.treeWidget()->topLevelItemCount(), 0);
}

TEST(PropertyBrowser, OnlyTheUserExpandingARowIsSignalled)
{
    QtVariantPropertyManager m;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browser;
    browser.setFactoryForManager(&m, &factory);
    QSignalSpy spy(&browser, &QtTreePropertyBrowser::expanded);
    QtVariantProperty *group = m.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("G"));
    QtBrowserItem *item = browser.addProperty(group);
    group->addSubProperty(m.addProperty(QVariant::Int, QStringLiteral("n")));
    EXPECT_EQ(spy.count(), 0) << "new rows open quietly";
    browser.setExpanded(item, false);
    // Opening the tree widget's own item, past the browser's setExpanded, stands for the user's
    // action.
    browser.treeWidget()->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<QtBrowserItem *>(), item);
}

// This program links none of the main program's pictures, so the switch pictures are missing.
TEST(SwitchIcon, AMissingPictureGivesAWhollyTransparentIcon)
{
    for (bool value : {true, false}) {
        const QIcon icon = drawSwitchIcon(value);
        ASSERT_FALSE(icon.isNull()) << value;
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // The size must hold before the loop, which reads pixels up to 15, 15 by position. The
        // loop then counts a pixel with any alpha above 0, however faint.
        ASSERT_EQ(image.size(), QSize(16, 16)) << value;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image.pixel(x, y)) != 0;
        EXPECT_EQ(opaque, 0) << value;
    }
}

TEST(SwitchIcon, TheBoolEditorShowsTheSwitchAndStillToggles)
{
    QtVariantPropertyManager m;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browser;
    browser.setFactoryForManager(&m, &factory);
    QtVariantProperty *flag = m.addProperty(QVariant::Bool, QStringLiteral("Enabled"));
    auto *check = qobject_cast<QCheckBox *>(browser.editorOf(browser.addProperty(flag)));
    ASSERT_NE(check, nullptr);
    browser.resize(300, 200);
    browser.show();
    // The click below is aimed with the check box's real geometry, so the window has to be laid
    // out and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    EXPECT_FALSE(check->icon().isNull());
    EXPECT_EQ(check->iconSize(), QSize(16, 16));
    QStyleOptionButton option;
    option.initFrom(check);
    EXPECT_EQ(check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).width(), 0)
        << "the check box's own indicator is not drawn";

    // A click on the switch toggles the value, and a value set elsewhere shows.
    const QPoint onSwitch(check->contentsRect().left() + 8, check->height() / 2);
    // The point lies 8 pixels in from the left edge, half of the 16 pixel icon. It hits the switch
    // because the hidden indicator takes up no width before it.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, onSwitch);
    EXPECT_TRUE(flag->value().toBool());
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, onSwitch);
    EXPECT_FALSE(flag->value().toBool());
    flag->setValue(true);
    EXPECT_TRUE(check->isChecked());
}
