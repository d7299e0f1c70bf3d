// As a new user would: a PNG logo imported, selected and traced with Trace Image (Alt+T), a
// boundary dragged round part of it in the dialog's preview, OK: one undo step adds a group of
// the paths inside the boundary, placed on the picture; undo leaves the picture alone.
#include "LayerWindowFixture.h"

#include "DocumentFixtures.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PreviewWidget.h"
#include "TraceImageDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

TEST_F(LayerWindowTest, TraceALogoInsideADraggedBoundaryAsOneStep)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Three black squares side by side on white, 90 x 30 pixels.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage logo(90, 30, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int i = 0; i < 3; ++i)
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x)
                logo.setPixel(30 * i + x, y, qRgb(0, 0, 0));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png));
    script.answerFiles({png});
    child<QAction>("actionImport")->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    Shape *picture = CurrentDocument->firstShape();
    ASSERT_EQ(picture->type(), Shape::Kind_Bitmap);
    child<QAction>("actionSelect_All")->trigger();
    QCoreApplication::processEvents();
    const QStringList imported = documentState(*CurrentDocument);
    const int steps = undoCount();

    QAction *trace = child<QAction>("actionTrace_Image");
    EXPECT_EQ(trace->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
    ASSERT_TRUE(trace->isEnabled());

    // The dialog runs modally: answered from the event loop it starts, once its first trace ran.
    int tracedBefore = -1, tracedAfter = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *dialog = qobject_cast<TraceImageDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->tracesRun() < 1)
            return;
        answer.stop();
        tracedBefore = dialog->currentTracer().results.size();
        auto *preview = dialog->findChild<PreviewWidget *>(QStringLiteral("pwPreview"));
        // Round the first two squares, in the picture's pixels.
        const QPoint a = preview->toWidget(Point2(2, 2)).toPoint();
        const QPoint b = preview->toWidget(Point2(58, 28)).toPoint();
        QTest::mousePress(preview, Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), preview->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, {}, b);
        const int runs = dialog->tracesRun();
        for (int i = 0; i < 200 && dialog->tracesRun() == runs; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        tracedAfter = dialog->currentTracer().results.size();
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    answer.start(20);
    trace->trigger();
    EXPECT_EQ(tracedBefore, 3);
    EXPECT_EQ(tracedAfter, 2);

    EXPECT_EQ(undoCount(), steps + 1);
    int topLevel = 0;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        ++topLevel;
    ASSERT_EQ(topLevel, 2) << "the picture stays unless asked to go";
    ASSERT_EQ(CurrentSelection->count(), 1);
    auto *group = static_cast<GroupShape *>(CurrentSelection->shapes.first());
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    EXPECT_EQ(group->leafShapes().size(), 2);
    // The traced squares lie on the picture's left two thirds.
    const Rect2 onPicture = picture->boundingBox();
    const Rect2 traced = group->boundingBox();
    EXPECT_GT(traced.x, onPicture.x);
    EXPECT_LT(traced.right(), onPicture.x + onPicture.width * 2 / 3);
    EXPECT_GT(traced.y, onPicture.y);
    EXPECT_LT(traced.top(), onPicture.top());

    GlobalUndoManager.undo();
    EXPECT_EQ(documentState(*CurrentDocument), imported);
}
