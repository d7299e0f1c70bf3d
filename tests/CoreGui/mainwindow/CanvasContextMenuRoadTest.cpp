// The canvas context menu of the real window: a right click on the canvas shows the window's
// own actions for the shapes the user selected, in the menu's order.
#include "EditWindow.h"
#include "LayerWindowFixture.h"
#include "TextShape.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// A text whose font "gone" is not installed, with the outline it was saved with, at x 0 to 3.
const char MissingFontProject[] =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
    "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"gone\" FontFlags=\"130\" Str=\"XX\" H=\"10\" LS=\"0\" LnS=\"0\""
    " Ah=\"0\" Av=\"0\" Weld=\"1\" HasBackupPath=\"1\">"
    "<BackupPath Type=\"Path\"><VertList>V0 0c0x1c0y0c1x1c1y0V3 4c0x1c0y0c1x1c1y0</VertList>"
    "<PrimList>L0 1</PrimList></BackupPath><XForm>1 0 0 1 0 0</XForm></Shape></ZentrelProject>\n";

} // namespace

class CanvasMenuTest : public LayerWindowTest
{
protected:
    // Right-clicks the canvas and returns the menu's entries as the user sees them, one line:
    // object names, "(off)" after a disabled one of those the menu enables itself (the others
    // follow the selection everywhere), "-" for a separator, the submenu by its title; or
    // nothing when no menu opened.
    std::string rightClick(const std::function<void(QMenu *)> &whileOpen = {})
    {
        static const QStringList ownState{"actionApply_Path_to_Text", "actionEdit_Text", "actionRemove_Backup_Path",
                                          "actionApply_Crop_Path_to_Image", "actionCrop_Image",
                                          "actionRemove_Crop_from_Image", "actionFlatten_Image_Crop"};
        QStringList shown;
        bool opened = false;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu && ++tries < 50)
                return;
            poll.stop();
            if (!menu)
                return;
            opened = true;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    shown << QStringLiteral("-");
                else if (a->menu())
                    shown << a->text() + QStringLiteral("[%1]").arg(a->menu()->actions().size());
                else
                    shown << a->objectName()
                                 + (a->isEnabled() || !ownState.contains(a->objectName()) ? QString() : QStringLiteral("(off)"));
            }
            if (whileOpen)
                whileOpen(menu);
            menu->close();
        });
        poll.start(10);
        auto *canvas = child<EditWindow>("ewEdit");
        emit canvas->customContextMenuRequested(canvas->mapFromGlobal(QCursor::pos()));
        poll.stop();
        return opened ? shown.join(' ').toStdString() : std::string();
    }
};

TEST_F(CanvasMenuTest, EntriesFollowTheSelectedShapes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Missing.ztrl2"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MissingFontProject);
    }
    script.onUnexpected = nullptr; // the missing font is named when the project opens
    script.answerFiles({path});
    window->findChild<QAction *>(QStringLiteral("action_Open"))->trigger();
    ASSERT_NE(CurrentDocument, nullptr);
    ASSERT_EQ(CurrentDocument->filePath, path);
    Shape *text = CurrentDocument->firstShape();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->type(), Shape::Kind_Text);
    ASSERT_NE(static_cast<TextShape *>(text)->backupOutline, nullptr);
    Shape *rect = addRect(0);
    Shape *other = addRect(1);
    Shape *bitmap = addBitmap(2);
    // One rectangle locked through the window's own command.
    select({other});
    window->findChild<QAction *>(QStringLiteral("actionLock_Selected_Shapes"))->trigger();
    ASSERT_TRUE(other->testUser(Shape::locked));

    // The entries every selection has, around the ones that depend on it.
    const QStringList head{"Windows[20]", "actionCut", "actionCopy", "actionPaste", "actionDuplicate", "-",
                           "actionDelete", "-", "actionSelect_All", "actionGroup", "actionUngroup"};
    const QStringList convert{"-", "actionConvert_to_Path", "actionConvert_to_Bitmap"};
    const QStringList preview{"-", "actionPreview"};
    const QStringList tail{"-", "actionShow_Properties"};
    const struct Row
    {
        const char *name;
        QVector<Shape *> selection;
        QStringList middle; // after the lock entries and the convert entries, before the preview
        QStringList lock;
        QStringList image; // after the preview
    } rows[] = {
        {"a text kept as its saved outline: no editing, Convert to Text", {text}, {"actionEdit_Text(off)", "actionRemove_Backup_Path"},
         {"actionLock_Selected_Shapes"}, {}},
        {"that text and a rectangle: Apply Path to Text, off while the text is an outline", {text, rect},
         {"actionApply_Path_to_Text(off)", "actionRemove_Backup_Path"}, {"actionLock_Selected_Shapes"}, {}},
        {"a locked and an unlocked rectangle: both Lock and Unlock", {rect, other}, {},
         {"actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes"}, {}},
        {"only the locked one: Unlock alone", {other}, {}, {"actionUnlock_Selected_Shapes"}, {}},
        {"one picture: its image commands", {bitmap}, {}, {"actionLock_Selected_Shapes"},
         {"actionTrace_Image", "actionAdjust_Image", "actionSave_Processed_Bitmap"}},
        {"a picture and a rectangle: the crop commands, no image commands", {bitmap, rect},
         {"actionApply_Crop_Path_to_Image", "actionCrop_Image"}, {"actionLock_Selected_Shapes"}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        select(row.selection);
        EXPECT_EQ(rightClick(), (head + row.lock + convert + row.middle + preview + row.image + tail).join(' ').toStdString());
    }

    // Another tool than the select tool: no menu.
    window->findChild<QAction *>(QStringLiteral("actionRectangle"))->trigger();
    EXPECT_TRUE(rightClick().empty());
    window->findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
    EXPECT_FALSE(rightClick().empty());
}

// Paste chosen in the menu puts the copy's centre where the menu was opened, even when the
// pointer has moved on; Paste from the main menu uses the pointer as usual.
TEST_F(CanvasMenuTest, PasteFromTheMenuLandsWhereTheMenuOpened)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    ASSERT_GT(canvas->width(), 300);
    ASSERT_GT(canvas->height(), 200);
    Shape *rect = addRect(0);
    select({rect});
    window->findChild<QAction *>(QStringLiteral("actionCopy"))->trigger();
    const QPoint opened(100, 100), movedTo(300, 200);
    const Point2 atMenu = canvas->screenToWorld(opened);
    const Point2 atPointer = canvas->screenToWorld(movedTo);
    ASSERT_GT(std::abs(atMenu.x - atPointer.x), 0.1f);

    QCursor::setPos(canvas->mapToGlobal(opened));
    bool pasted = false;
    rightClick([&](QMenu *menu) {
        QCursor::setPos(canvas->mapToGlobal(movedTo));
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("actionPaste")) {
                a->trigger();
                pasted = true;
            }
    });
    ASSERT_TRUE(pasted);
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    ASSERT_EQ(CurrentSelection->count(), 1);
    const Point2 fromMenu = CurrentSelection->shapes.first()->boundingBox().center();
    EXPECT_NEAR(fromMenu.x, atMenu.x, 0.001f);
    EXPECT_NEAR(fromMenu.y, atMenu.y, 0.001f);

    window->findChild<QAction *>(QStringLiteral("actionPaste"))->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), 3);
    const Point2 fromMainMenu = CurrentSelection->shapes.first()->boundingBox().center();
    EXPECT_NEAR(fromMainMenu.x, atPointer.x, 0.001f);
    EXPECT_NEAR(fromMainMenu.y, atPointer.y, 0.001f);
}
