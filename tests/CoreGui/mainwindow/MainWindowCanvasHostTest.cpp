// The window's side of the canvas: a dragged-out bar code becomes one undo entry, and a font
// given to texts is recorded as recent once its timer runs out.
#include "MainWindow.h"

#include "BarCodeShape.h"
#include "EditWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "UndoChangeTextProperty.h"
#include "UndoManager.h"
#include "ZTFont.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowCanvasHost, ADraggedBarCodeIsOneCreateBarCodeEntry)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(CurrentDocument, nullptr);
    const int before = CurrentDocument->shapeCount();
    window.on_actionCreate_BarCode_triggered();
    auto at = [&](Point2 w) {
        const Point2 s = canvas->worldToScreen(w);
        return QPoint(qRound(s.x), qRound(s.y));
    };
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(Point2(100, 100)));
    const QPoint end = at(Point2(140, 130));
    QMouseEvent move(QEvent::MouseMove, QPointF(end), canvas->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);

    ASSERT_EQ(CurrentDocument->shapeCount(), before + 1);
    Shape *code = CurrentDocument->lastShape();
    ASSERT_EQ(code->type(), Shape::Kind_BarCode);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Bar Code"));
    ASSERT_NE(CurrentSelection, nullptr);
    EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{code});
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), before);
    GlobalUndoManager.clear();
}

TEST(MainWindowCanvasHost, AFontGivenToTextsBecomesRecentWhenItsTimerRunsOut)
{
    MainWindow window;
    ASSERT_NE(GlobalPrefs, nullptr);
    GlobalPrefs->fontRecents.clear();
    TextShape text;
    text.setText(QStringLiteral("A"));
    ZTFont font;
    font.name = QStringLiteral("dejavu sans");
    font.family = QStringLiteral("DejaVu Sans");
    delete new UndoChangeTextProperty(QList<TextShape *>{&text}, font);
    // Only once the font stayed in use: nothing yet.
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty());
    window.recent_font_timer();
    ASSERT_EQ(GlobalPrefs->fontRecents.size(), 1);
    EXPECT_EQ(GlobalPrefs->fontRecents.first().name, QStringLiteral("dejavu sans"));

    // A font without a name records nothing.
    GlobalPrefs->fontRecents.clear();
    window.noteFontUsed(ZTFont());
    window.recent_font_timer();
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty());
}

} // namespace
