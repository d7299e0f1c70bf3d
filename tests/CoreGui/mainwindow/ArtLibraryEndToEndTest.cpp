// As a new user: a new art library, a polygon drawn and added to it as "Star"; after a restart
// the library and its icon are back, and the graphic dragged onto the canvas is one paste.
#include "AppFolders.h"
#include "ArtBrowser.h"
#include "ArtContentList.h"
#include "ArtLibrary.h"
#include "CanvasDrag.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "MainWindow.h"
#include "NamedChild.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A null document counts as having no shapes.
int topLevelShapes(const ProjectDocument *doc)
{
    int n = 0;
    for (Shape *s = doc ? doc->firstShape() : nullptr; s; s = s->nextShape())
        ++n;
    return n;
}

} // namespace

TEST(ArtLibraryEndToEnd, AGraphicAddedFromTheCanvasIsBackAfterARestartAndDropsAsOnePaste)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file's base name is what the library tree shows after the restart.
    const QString libraryPath = dir.path() + QStringLiteral("/Shapes.ztart");
    DialogScript script;
    // A dialog that the test did not prepare for is reported as a failure with its kind and title.
    script.onUnexpected = [](const DialogScript::Question &q) {
        ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
    };
    // A user who has run the program before: a first run saves only once.
    QDir().mkpath(CachedPrefsDir());
    QFile prefsFile(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(prefsFile.open(QIODevice::WriteOnly));
    prefsFile.write(R"({"AutoSaveSeconds": 30})");
    // Closed before the first window is built, so the text is on disk when the preferences are
    // read.
    prefsFile.close();
    // Loaded libraries are held outside any window, so leftovers from earlier tests are dropped
    // first.
    ArtLibrary::unloadAll();
    ShapeList selection{ShapeList::Kind_Selection};
    // The global selection is replaced only if there is none. The flag remembers that, so the end
    // of the test resets just what was set here.
    const bool ownSelection = !CurrentSelection;
    if (ownSelection)
        CurrentSelection = &selection;
    {
        // The inner scope is the first run of the program: its closing brace destroys the window.
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *dock = namedChild<ArtBrowser>(&window, "dwArtBrowser");
        ASSERT_TRUE(dock);
        dock->show();
        // The answer has to be ready before the click, because the file dialog is asked for while
        // click() is still running. The name given further down works the same way.
        script.answerFiles({libraryPath});
        namedChild<QPushButton>(dock, "pbNewLibrary")->click();
        ASSERT_TRUE(QFile::exists(libraryPath));

        auto *canvas = namedChild<EditWindow>(&window, "ewEdit");
        window.findChild<QAction *>(QStringLiteral("actionPolygon"))->trigger();
        dragOnCanvas(canvas, Point2(40, 40), Point2(90, 90));
        // Back from the drawing tool to the selection tool, then Select All picks up the one
        // polygon.
        window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        ASSERT_EQ(CurrentSelection->count(), 1);
        auto *add = namedChild<QPushButton>(dock, "pbImportFromProject");
        ASSERT_TRUE(add->isEnabled()) << "a library is selected and so is a shape";
        script.answerText(QStringLiteral("Star"));
        add->click();
        auto *list = namedChild<QListWidget>(dock, "lwContent");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Star"));
        // The selection list outlives this window, so it lets go of the polygon before the window
        // is destroyed.
        CurrentSelection->clear();
    }

    // A fresh run: nothing of the library is left in memory.
    ArtLibrary::unloadAll();
    // With memory emptied, what this second window shows of the library has to come from disk.
    MainWindow again;
    again.resize(1200, 800);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto *dock = namedChild<ArtBrowser>(&again, "dwArtBrowser");
    ASSERT_TRUE(dock);
    dock->show();
    auto *tree = namedChild<QTreeWidget>(dock, "twLibs");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Shapes"));
    // Selecting the library is what fills the content list checked below.
    tree->topLevelItem(0)->setSelected(true);
    auto *list = namedChild<ArtContentList>(dock, "lwContent");
    ASSERT_EQ(list->count(), 1);
    EXPECT_FALSE(list->item(0)->icon().isNull());

    // Dragged onto the canvas: the window pastes what the list's drag carries.
    std::unique_ptr<QMimeData> data(list->dragData({list->item(0)}));
    auto *canvas = namedChild<EditWindow>(&again, "ewEdit");
    const int before = topLevelShapes(CurrentDocument);
    // The history is global, so the test compares with its state before the drop and does not
    // assume that it is empty.
    const bool hadUndo = GlobalUndoManager.canUndo();
    const QPoint at = canvas->mapTo(&again, canvas->rect().center());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected while QObject::event is public and virtual, so the cast reaches
    // the window's own handler. The drop point is therefore given in window coordinates.
    static_cast<QObject *>(&again)->event(&drop);
    EXPECT_EQ(topLevelShapes(CurrentDocument), before + 1);
    ASSERT_TRUE(GlobalUndoManager.canUndo());
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Paste selection"));
    GlobalUndoManager.undo();
    EXPECT_EQ(topLevelShapes(CurrentDocument), before);
    EXPECT_EQ(GlobalUndoManager.canUndo(), hadUndo);

    // Another program adds a graphic; the window notices when it is activated again.
    {
        // A second object on the same file changes it behind the window's back: the one entry is
        // renamed and saved.
        ArtLibrary other;
        ASSERT_TRUE(other.load(libraryPath));
        ASSERT_TRUE(other.renameEntry(0, QStringLiteral("Moon")));
        ASSERT_TRUE(other.save());
        QFile touched(libraryPath);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // Set after the save, which would otherwise overwrite it. A minute ahead makes the file
        // time differ from the earlier one even where the two writes fall close together.
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    QEvent activate(QEvent::WindowActivate);
    static_cast<QObject *>(&again)->event(&activate);
    // Still one entry, now under the new name: the list was read again and not added to.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Moon"));

    if (CurrentSelection)
        CurrentSelection->clear();
    ArtLibrary::unloadAll();
    // The global would otherwise keep pointing at the local list after the test returns.
    if (ownSelection)
        CurrentSelection = nullptr;
}
