// The window's side of the canvas: a dragged-out bar code becomes one undo entry when its dialog
// is accepted, editing one is an entry only when something changed, and a font given to texts is
// recorded as recent once its timer runs out; closing the window with a tool dialog open.
#include "MainWindow.h"

#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "EditWindow.h"
#include "GridArrayDialog.h"
#include "RadialArrayDialog.h"
#include "Palette.h"
#include "RectShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "UndoChangeTextProperty.h"
#include "UndoManager.h"
#include "ZTFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drags out a bar code on the window's canvas; its dialog is then open.
BarCodeWidget *dragBarCode(MainWindow &window)
{
    auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    EXPECT_NE(canvas, nullptr);
    if (!canvas)
        return nullptr;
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
    return window.findChild<BarCodeWidget *>();
}

void closeWith(BarCodeWidget *dialog, QDialogButtonBox::StandardButton button)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(button)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainWindowCanvasHost, ADraggedBarCodeIsOneCreateBarCodeEntryAfterItsDialog)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    ASSERT_NE(CurrentDocument, nullptr);
    GlobalUndoManager.clear();
    const int before = CurrentDocument->shapeCount();
    BarCodeWidget *dialog = dragBarCode(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The canvas shows the code being edited; nothing is recorded yet.
    ASSERT_EQ(CurrentDocument->shapeCount(), before + 1);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->setPlainText(QStringLiteral("Zentrel"));
    closeWith(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(window.findChild<BarCodeWidget *>(), nullptr);

    ASSERT_EQ(CurrentDocument->shapeCount(), before + 1);
    Shape *code = CurrentDocument->lastShape();
    ASSERT_EQ(code->type(), Shape::Kind_BarCode);
    EXPECT_EQ(static_cast<BarCodeShape *>(code)->content, QByteArray("Zentrel"));
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Bar Code"));
    ASSERT_NE(CurrentSelection, nullptr);
    EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{code});
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), before);
    GlobalUndoManager.redo();
    ASSERT_EQ(CurrentDocument->shapeCount(), before + 1);
    EXPECT_EQ(static_cast<BarCodeShape *>(CurrentDocument->lastShape())->content, QByteArray("Zentrel"));

    // Cancelled, a new code leaves neither a shape nor an entry.
    dialog = dragBarCode(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(CurrentDocument->shapeCount(), before + 2);
    closeWith(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(CurrentDocument->shapeCount(), before + 1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    GlobalUndoManager.clear();
}

TEST(MainWindowCanvasHost, EditingABarCodeIsOneEntryOnlyWhenSomethingChanged)
{
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    GlobalUndoManager.clear();
    BarCodeWidget *dialog = dragBarCode(window);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->setPlainText(QStringLiteral("one"));
    closeWith(dialog, QDialogButtonBox::Ok);
    auto *code = static_cast<BarCodeShape *>(CurrentDocument->lastShape());
    ASSERT_EQ(code->type(), Shape::Kind_BarCode);
    const int entries = GlobalUndoManager.undoList.count;

    // Accepted without a change, or cancelled after changes: nothing recorded, the code as it was.
    for (const bool accept : {true, false}) {
        window.on_actionEdit_BarCode_triggered();
        dialog = window.findChild<BarCodeWidget *>();
        ASSERT_NE(dialog, nullptr);
        if (!accept) {
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("teContent"))->setPlainText(QStringLiteral("two"));
            EXPECT_EQ(code->content, QByteArray("two"));
        }
        closeWith(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        EXPECT_EQ(GlobalUndoManager.undoList.count, entries);
        EXPECT_EQ(code->content, QByteArray("one"));
    }

    // Only the control characters switched on is a change.
    window.on_actionEdit_BarCode_triggered();
    dialog = window.findChild<BarCodeWidget *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbProcessControlChars"))->setChecked(true);
    closeWith(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(GlobalUndoManager.undoList.count, entries + 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit BarCode Settings"));
    EXPECT_TRUE(code->processControlChars);
    GlobalUndoManager.undo();
    EXPECT_FALSE(code->processControlChars);
    GlobalUndoManager.redo();
    EXPECT_TRUE(code->processControlChars);

    // Nothing but one bar code selected: no dialog.
    CurrentSelection->clear();
    window.on_actionEdit_BarCode_triggered();
    EXPECT_EQ(window.findChild<BarCodeWidget *>(), nullptr);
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

namespace {

// A shown window whose document holds one selected rectangle.
void showWindowWithASelectedRect(std::unique_ptr<MainWindow> &window)
{
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_NE(CurrentDocument, nullptr);
    ASSERT_NE(CurrentSelection, nullptr);
    auto *rect = new RectShape(10, 10);
    rect->cutSetting = currentLayerCutSetting(false);
    CurrentDocument->addShape(rect, true);
    CurrentSelection->add(rect);
}

// The window closed while the grid array dialog shows preview copies: the dialog takes them out
// of the document before the document goes.
TEST(MainWindowCanvasHost, ClosingTheWindowWithAGridArrayPreviewOpen)
{
    std::unique_ptr<MainWindow> window;
    ASSERT_NO_FATAL_FAILURE(showWindowWithASelectedRect(window));
    window->on_actionGrid_Array_triggered();
    auto *dialog = window->findChild<GridArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(4);
    EXPECT_EQ(dialog->copyParams().instances.size(), 3);
    window.reset();
    GlobalUndoManager.clear();
}

// The same for the circular array dialog's preview copies.
TEST(MainWindowCanvasHost, ClosingTheWindowWithACircularArrayPreviewOpen)
{
    std::unique_ptr<MainWindow> window;
    ASSERT_NO_FATAL_FAILURE(showWindowWithASelectedRect(window));
    window->on_actionCircularArray_triggered();
    auto *dialog = window->findChild<RadialArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(4);
    EXPECT_EQ(dialog->params().copies.size(), 3);
    EXPECT_EQ(CurrentDocument->shapeCount(), 4);
    window.reset();
    GlobalUndoManager.clear();
}

} // namespace
