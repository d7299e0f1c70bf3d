/*
 * Drives the shown window with real mouse and key events and checks each result in the layer data.
 * Palette clicks recolour the selected rectangles, a click on a row chooses the layer that the
 * number boxes then edit, and the widgets inside the rows change layers directly. Each step relies
 * on the selection left by the one before it, so their order matters. At the end the whole history
 * is undone and every layer is compared with a copy taken at the start.
 */
#include "LayerWindowFixture.h"

#include "CutCheckBox.h"
#include "CutComboBox.h"
#include "CutLayerList.h"
#include "LaserEvent.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

// As a user would: three rectangles, colours from the palette bar, edits in the list and the
// quick settings, then undo to the start.
TEST_F(LayerWindowTest, PaletteAndListEditsUndoToTheStartFieldByField)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Copies by value: the lists hold pointers, and the edits below change the objects behind
    // them, so saved pointers would only compare each layer with itself.
    QVector<CutSetting> before;
    for (CutSetting *s : vectorLayers + imageLayers)
        before.append(*s);

    RectShape *a = addRect(0);
    RectShape *b = addRect(0);
    RectShape *c = addRect(0);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C00"});

    auto *bar = child<QToolBar>("tbCutPalette");
    auto clickSlot = [&](const char *action) {
        QWidget *button = bar->widgetForAction(child<QAction>(action));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    select({b});
    clickSlot("actionCut_5");
    select({c});
    clickSlot("actionToolCut_1");
    EXPECT_EQ(b->cutSetting, vectorLayers[5]);
    EXPECT_EQ(c->cutSetting, vectorLayers[30]);
    EXPECT_EQ(rowNames(), (QStringList{"C00", "C05", "T1"}));

    // Select the C05 row by a click on it.
    QTreeWidget *list = tree();
    // Rows stand in slot order, C00, C05, T1, so index 1 is C05.
    const QRect rowRect = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect.center());
    ASSERT_EQ(window->selectedCutSetting(), vectorLayers[5]);

    auto *speed = child<QDoubleSpinBox>("sbSpeed");
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("42"));
    QTest::keyClick(speed, Qt::Key_Return);
    EXPECT_FLOAT_EQ(vectorLayers[5]->subLayers.first().speed, 42.0f);
    auto *passes = child<QSpinBox>("sbNumberOfPasses");
    passes->setFocus();
    passes->selectAll();
    QTest::keyClicks(passes, QStringLiteral("3"));
    QTest::keyClick(passes, Qt::Key_Return);
    EXPECT_EQ(vectorLayers[5]->subLayers.first().numPasses, 3);

    // This box is in row 0, so it changes C00 although C05 is selected. Unticking show sets hide,
    // the opposite sense.
    auto *show = CutCheckBox::inCell(list->itemWidget(list->topLevelItem(0), 5));
    ASSERT_NE(show, nullptr);
    QTest::mouseClick(show, Qt::LeftButton, Qt::NoModifier, QPoint(show->width() / 2, show->height() / 2));
    EXPECT_TRUE(vectorLayers[0]->hide);
    auto *mode = qobject_cast<CutComboBox *>(list->itemWidget(list->topLevelItem(1), 2));
    ASSERT_NE(mode, nullptr);
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(vectorLayers[5]->subLayers.first().type, 1);
    // Two colour changes, speed, passes, show and mode make six; further steps would not fail
    // this.
    EXPECT_GE(undoCount(), 6);

    while (GlobalUndoManager.canUndo())
        GlobalUndoManager.undo();
    EXPECT_EQ(a->cutSetting, vectorLayers[0]);
    EXPECT_EQ(b->cutSetting, vectorLayers[0]);
    EXPECT_EQ(c->cutSetting, vectorLayers[0]);
    EXPECT_EQ(CurrentPaletteIndex, 0);
    const QVector<CutSetting *> now = vectorLayers + imageLayers;
    // Must hold before the loop, which indexes both lists with the same k.
    ASSERT_EQ(now.size(), before.size());
    for (int k = 0; k < now.size(); ++k) {
        SCOPED_TRACE(now[k]->name.toStdString());
        const QVector<int> fields = now[k]->diff(before[k]);
        EXPECT_TRUE(fields.isEmpty()) << "first differing field " << (fields.isEmpty() ? -1 : fields.first());
        EXPECT_EQ(now[k]->name, before[k].name);
        EXPECT_EQ(now[k]->hide, before[k].hide);
        EXPECT_EQ(now[k]->doOutput, before[k].doOutput);
    }
    // The rectangles outlast the undo and are all back on slot 0, so C05 and T1 have lost their
    // rows.
    EXPECT_EQ(rowNames(), QStringList{"C00"});
}
