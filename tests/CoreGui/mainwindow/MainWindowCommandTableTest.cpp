// The window's command table as a user meets it: each action of the menus, the tool bars and the
// canvas menu is triggered on the real window (fresh preferences, the device through the window's
// own device list) and one effect of its row is checked.
#include "DeviceWindowFixture.h"
#include "PathFixtures.h"

#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "BridgeDiscoveryWizard.h"
#include "Core_MachineControl.h"
#include "DeviceControlTable.h"
#include "DeviceInWindow.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "EditWindow.h"
#include "EllipseShape.h"
#include "FakeJobProtocol.h"
#include "GridArrayDialog.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "NextModal.h"
#include "QNumEntry.h"
#include "Prefs.h"
#include "PreviewDialog.h"
#include "Profiles.h"
#include "ProtocolDescriptor.h"
#include "TestFiles.h"
#include "TextShape.h"
#include "UndoChangeTextString.h"
#include "UndoNode.h"
#include "UrlRecorder.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

namespace {

// The device of these tests: answers as set and records the moves and questions that reach it.
class TableMachine : public FakeJobProtocol
{
public:
    // Counts constructions over the whole test program. The rescan test reads the counter before
    // and after an action and compares the two values, since the absolute number depends on which
    // tests ran earlier.
    TableMachine() { ++made; }
    // The move is written down as text, and the tests look for that exact entry in the list.
    // QString::arg prints a double without trailing zeros, so a target of 95 and 50 becomes
    // "MoveTo 95,50". A relative move gets a suffix and so cannot pass for an absolute one.
    bool MoveTo(float x, float y, float, float, bool absolute) override
    {
        calls << QStringLiteral("MoveTo %1,%2%3").arg(double(x)).arg(double(y)).arg(absolute ? "" : " relative");
        return true;
    }
    bool HasControllerInfo() override { return reportsInfo; }
    bool SupportsGoToOrigin() override { return true; }
    // Passing the bool to arg yields a digit, so switching on is recorded as "Rotary 1". The state
    // is also kept in rotary, which a test can set directly to put the machine in rotary mode
    // without going through this call.
    bool SetRotaryEnabled(bool on) override
    {
        calls << QStringLiteral("Rotary %1").arg(on);
        rotary = on;
        return true;
    }
    bool SupportsCylinderCorrection() override { return true; }
    bool IsCylinderCorrectionOn(bool &on) override
    {
        on = cylinder;
        return true;
    }
    // Any nonzero value counts as on. The stored flag is what IsCylinderCorrectionOn reports back,
    // so the window reads the state it last set.
    bool SetCylinderCorrectionOn(int on) override
    {
        calls << QStringLiteral("Cylinder %1").arg(on);
        cylinder = on != 0;
        return true;
    }
    bool cylinder = false;
    // The text is filled in even when the read is set to fail. The return value alone tells the
    // caller whether the report can be used, which lets a test play a failed read.
    bool ControllerInfo(QString &text) override
    {
        calls << QStringLiteral("ControllerInfo");
        text = info;
        return infoRead;
    }

    // These members are static because the window creates the device through the descriptor's
    // factory, so a test can set the answers without regard to which instance is in use. They also
    // outlive the test, so one that changes reportsInfo or infoRead has to set them back to true.
    static inline int made = 0;
    static inline bool reportsInfo = true;
    static inline bool infoRead = true;
    static inline QString info;
};

// The name given here is the one connectMachine looks up, so the two strings must stay equal. The
// factory builds a new machine on each call, which is what TableMachine::made counts.
const ProtocolDescriptor tableMachineType(QStringLiteral("Command Table Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new TableMachine; });

// The uncompressed content streams of a PDF file, one after the other.
QByteArray pdfContent(const QString &path)
{
    // Tests compare the uncompressed content instead of the files themselves: a PDF file also
    // carries data such as its creation time, so two prints of the same page can differ as files.
    QFile file(path);
    // A file that cannot be opened gives an empty array. The callers assert that the content is
    // not empty before they compare it, so two failed prints do not count as equal pages.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    QByteArray out;
    for (int at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        // Seven is the length of "stream" and its newline, so start is the first byte of the
        // packed data.
        const int start = at + 7;
        const int end = pdf.indexOf("endstream", start);
        if (end < 0)
            break;
        // qUncompress wants the zlib data behind a big-endian size hint.
        QByteArray packed(4, '\0');
        // The size is an estimate of twenty times the packed length, 6000 bytes for a stream of
        // 300. qUncompress uses it for its first buffer and enlarges that when the data needs
        // more, so the estimate need not be exact.
        qToBigEndian<quint32>(quint32((end - start) * 20), packed.data());
        packed += pdf.mid(start, end - start);
        // Data that is not valid zlib uncompresses to an empty array and so adds nothing to the
        // result.
        out += qUncompress(packed);
        at = end;
    }
    return out;
}

// Fixture for the tests of the window's actions. The base class supplies the window, the scripted
// answers to dialogs and the selection helpers; this class adds ways to trigger an action as the
// user would, to build small designs, and to read back the undo history and the questions asked.
// The shapes go into the global CurrentDocument, so tests that reuse it for several rows clean up
// between them.
class CommandTableTest : public DeviceWindowTest
{
protected:
    // The order matters: a tool dialog still open refers to the design, so it is closed and
    // deleted before the base class takes the window and the document down. The instance launcher
    // is global and a test's launcher captures a list local to that test, so it is cleared here
    // and cannot be called after the list is gone.
    void TearDown() override
    {
        closeModeless();
        DeviceWindowTest::TearDown();
        SetInstanceLauncher(nullptr);
    }

    QAction *action(const char *name) { return child<QAction>(name); }
    // QAction::trigger does nothing on a disabled action, so the availability is checked first and
    // a failure names the cause instead of just a missing effect. The ASSERT leaves this helper,
    // not the calling test.
    void trigger(const char *name)
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << name << " is not available to the user";
        a->trigger();
    }
    // The canvas menu as a right click builds it, for its array and image entries.
    void triggerFromCanvasMenu(const char *name)
    {
        // The unique_ptr owns the menu until the helper returns, so an action that belongs to the
        // menu is still alive while it is triggered. Entries are matched by object name, which
        // does not depend on their caption.
        std::unique_ptr<QMenu> menu(window->buildCanvasContextMenu(QPoint(5, 5)));
        ASSERT_NE(menu, nullptr);
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                found = a;
        ASSERT_NE(found, nullptr) << name << " is not in the canvas menu";
        EXPECT_TRUE(found->isEnabled()) << name;
        found->trigger();
    }
    // The name of the step that Undo would take back next, or an empty string when the history is
    // empty.
    QString newestUndoName() const
    {
        UndoNode *step = GlobalUndoManager.newestUndo();
        return step ? step->name() : QString();
    }
    // Adds a rectangle on layer 2 whose box has its smallest x and y at the given point. The box
    // is measured after construction and the shape moved by the difference, so it does not matter
    // where a new RectShape puts its origin: a box starting at -5 that is wanted at 30 moves by
    // 35. No undo step is recorded.
    RectShape *rectAt(float x, float y, float w = 10.0f, float h = 10.0f)
    {
        auto *r = new RectShape(w, h);
        r->cutSetting = layerCutSetting(2, false);
        CurrentDocument->addShape(r, true);
        const Rect2 b = r->boundingBox();
        r->translate(Point2(x - b.x, y - b.y));
        return r;
    }
    // Makes an array of three columns from shapes that rectAt has already put in the document. The
    // sources stay in the document as shapes of their own beside the array, so an array of one
    // rectangle counts as one Kind_VirtualArray and one Kind_Rect in documentCount.
    ArrayShape *arrayOf(const QVector<Shape *> &sources)
    {
        auto *array = new ArrayShape;
        array->params.numCols = 3;
        CurrentDocument->addShape(array, true);
        array->addSources(sources);
        return array;
    }
    int documentCount(int kind) const
    {
        int n = 0;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            n += s->type() == kind ? 1 : 0;
        return n;
    }
    QString lastTitle() const
    {
        return script.questions().isEmpty() ? QString() : script.questions().last().title;
    }
    // Joins the titles of all questions since the start of the test. Comparing the result with a
    // single title therefore also proves that no other question was asked, which lastTitle would
    // not show.
    QString titlesAsked() const
    {
        QStringList titles;
        for (const DialogScript::Question &q : script.questions())
            titles << q.title;
        return titles.join(QLatin1Char('|'));
    }
    // The class of the modal dialog the action runs; it is closed at once.
    QString modalOf(const char *name)
    {
        // The handler has to be set before the action is triggered, because a modal dialog keeps
        // the trigger call from returning until it is closed. If no dialog comes up, the name
        // stays empty and the comparison in the test fails.
        QString shown;
        onNextModal<QDialog>([&shown](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            d->reject();
        });
        trigger(name);
        return shown;
    }
    // Finds the visible grid array dialogs among the application's top-level windows and rejects
    // them. Their deletion is only queued by that, and sendPostedEvents with the DeferredDelete
    // type carries it out here rather than at some later turn of the event loop.
    void closeModeless()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<GridArrayDialog *>(w))
                if (dialog->isVisible())
                    dialog->reject();
        // A closed tool dialog goes in the event loop, before the document does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A device of the test type chosen in the window's device list, connected.
    TableMachine *connectMachine(int connectionKind)
    {
        // Tests assert that the result is not null before they use it. The kind goes into the
        // device profile: in this file 3 stands for a TCP device and 4 for a bridge.
        return chooseDeviceInWindow<TableMachine>(*window, QStringLiteral("Command Table Machine"),
                                                  QStringLiteral("Table"), connectionKind);
    }
};

} // namespace

// Rows of the editing and arrangement groups: each makes its one undo step, with its result.
TEST_F(CommandTableTest, EditingRowsMakeTheirStep)
{
    // One case of the table. The loop below runs arrange, clears the history, triggers the action,
    // compares the newest undo name and then runs check. A null step leaves the name unchecked,
    // for actions such as a selection or a copy. As check comes last, it may trigger further
    // actions without disturbing the name comparison.
    struct Row
    {
        const char *name;
        const char *action;
        bool fromCanvasMenu;
        const char *step; // the newest undo entry afterwards
        std::function<void()> arrange;
        std::function<void()> check;
    };
    // The lambdas of all rows capture this one object by reference: arrange stores the shapes it
    // makes and check reads them. The loop assigns a new value before each row, so no pointer to a
    // shape deleted after the previous row is left.
    struct Shared
    {
        Shape *a = nullptr, *b = nullptr;
        ArrayShape *array = nullptr;
        BitmapShape *bitmap = nullptr;
        Rect2 before;
    } s;
    const Row rows[] = {
        {"Duplicate copies the selection and selects the copies", "actionDuplicate", false, "Duplicate selection",
         [&] {
             s.a = rectAt(0, 0);
             s.b = rectAt(30, 0);
             select({s.a, s.b});
         },
         [&] {
             // Two shapes and their two copies make four. The selection must hold the copies
             // alone, hence the two checks that neither source is in it.
             EXPECT_EQ(CurrentDocument->shapeCount(), 4);
             ASSERT_EQ(CurrentSelection->count(), 2);
             EXPECT_FALSE(CurrentSelection->shapes.contains(s.a));
             EXPECT_FALSE(CurrentSelection->shapes.contains(s.b));
         }},
        {"Crop Image applies the mask and flattens it in one entry", "actionCrop_Image", true, "Crop Image",
         [&] {
             s.bitmap = addBitmap(0);
             const Rect2 box = s.bitmap->boundingBox();
             // The mask covers a quarter of the picture: it starts at the corner of the bitmap's
             // box and has half its width and height. Deriving it from the box keeps it on the
             // picture whatever size addBitmap gives it.
             s.a = rectAt(box.x, box.y, box.width / 2, box.height / 2);
             select({s.bitmap, s.a});
         },
         [&] {
             EXPECT_EQ(s.bitmap->mask, nullptr) << "the mask is flattened into the picture";
             EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
         }},
        {"Add To Array makes the plain shape a source of the array", "actionAdd_To_Array", true, "Add Array Shapes",
         [&] {
             // Just the first rectangle belongs to the array. The selection mixes that member with
             // a plain shape, and the member is what tells the action which array should take the
             // other one in.
             s.a = rectAt(0, 0);
             s.b = rectAt(0, 40);
             s.array = arrayOf({s.a});
             select({s.a, s.b});
         },
         [&] {
             EXPECT_EQ(s.b->ownerArray, s.array);
             EXPECT_TRUE(s.array->hasSource(s.b));
         }},
        {"Remove From Array takes the selected member out", "actionRemove_From_Array", true, "Remove Array Shapes",
         [&] {
             s.a = rectAt(0, 0);
             s.b = rectAt(0, 40);
             s.array = arrayOf({s.a, s.b});
             select({s.b});
         },
         [&] {
             EXPECT_EQ(s.b->ownerArray, nullptr);
             EXPECT_EQ(s.a->ownerArray, s.array);
             EXPECT_TRUE(CurrentDocument->indexOfShape(s.array));
         }},
        {"Duplicate Array adds a second array of copies", "actionDuplicate_Array", true, "Duplicate Array",
         [&] {
             // The selection holds a source and not the array itself, so the row also shows that a
             // member is enough to name the array. One array with one source becomes two arrays
             // with two rectangles.
             s.a = rectAt(0, 0);
             s.array = arrayOf({s.a});
             select({s.a});
         },
         [&] {
             EXPECT_EQ(documentCount(Shape::Kind_VirtualArray), 2);
             EXPECT_EQ(documentCount(Shape::Kind_Rect), 2);
         }},
        {"Exit Array leaves every source plain and the array out", "actionExit_Array", true, "Remove Array Shapes",
         [&] {
             // One member is selected, yet both have to be released, because the action works on
             // the whole array. This is the difference from Remove From Array, which shares the
             // undo name but takes out the selected members.
             s.a = rectAt(0, 0);
             s.b = rectAt(0, 40);
             s.array = arrayOf({s.a, s.b});
             select({s.a});
         },
         [&] {
             EXPECT_EQ(s.a->ownerArray, nullptr);
             EXPECT_EQ(s.b->ownerArray, nullptr);
             EXPECT_EQ(documentCount(Shape::Kind_VirtualArray), 0);
             EXPECT_EQ(documentCount(Shape::Kind_Rect), 2);
         }},
        // One shape moved: the dock group of one move is recorded as that move.
        {"Dock Left slides the shape against its neighbour", "actionDock_Left", false, "Move selection",
         [&] {
             // The still shape spans x 100 to 110 and the moving one starts at 150. Going left,
             // its left edge stops at 110 plus the padding, and its y must not change.
             s.a = rectAt(100, 100);
             s.b = rectAt(150, 100);
             select({s.b});
         },
         [&] {
             EXPECT_NEAR(s.b->boundingBox().x, 110.0f + GlobalPrefs->dockPadding, 0.01f);
             EXPECT_NEAR(s.b->boundingBox().y, 100.0f, 0.01f);
         }},
        {"Dock Up slides the shape against its neighbour above", "actionDock_Up", false, "Move selection",
         [&] {
             // The moving shape's top starts at 110 and the neighbour's bottom lies at 150, so the
             // shape rises until its top is at 150 less the padding.
             s.a = rectAt(100, 150);
             s.b = rectAt(100, 100);
             select({s.b});
         },
         [&] {
             // y runs up: above is a larger y; the moving shape's top meets the other's bottom.
             EXPECT_NEAR(s.b->boundingBox().y + 10.0f, 150.0f - GlobalPrefs->dockPadding, 0.01f);
         }},
        {"Copy and Paste add a copy", "actionCopy", false, nullptr,
         [&] {
             // Copying alone shows no effect in the document, so the row proves it by pasting: one
             // shape becomes two.
             s.a = rectAt(0, 0);
             select({s.a});
         },
         [&] {
             trigger("actionPaste");
             EXPECT_EQ(CurrentDocument->shapeCount(), 2);
         }},
        {"Delete takes the selection out", "actionDelete", false, nullptr,
         [&] {
             s.a = rectAt(0, 0);
             rectAt(40, 0);
             select({s.a});
         },
         [&] { EXPECT_EQ(CurrentDocument->shapeCount(), 1); }},
        {"Union merges two overlapping shapes", "actionUnion", false, "Weld shapes",
         [&] {
             // The boxes span x 0 to 10 and 5 to 15, so the merged shape runs from 0 to 15 and is
             // 15 wide.
             s.a = rectAt(0, 0);
             s.b = rectAt(5, 0);
             select({s.a, s.b});
         },
         [&] {
             ASSERT_EQ(CurrentDocument->shapeCount(), 1);
             EXPECT_NEAR(CurrentDocument->firstShape()->boundingBox().width, 15.0f, 0.01f);
         }},
        {"Intersection keeps the overlap", "actionIntersection", false, "Weld shapes",
         [&] {
             // The same two boxes share the stretch from x 5 to 10, which leaves a shape 5 wide.
             s.a = rectAt(0, 0);
             s.b = rectAt(5, 0);
             select({s.a, s.b});
         },
         [&] {
             ASSERT_EQ(CurrentDocument->shapeCount(), 1);
             EXPECT_NEAR(CurrentDocument->firstShape()->boundingBox().width, 5.0f, 0.01f);
         }},
        {"Subtract takes the second shape from the first", "actionSubtract", false, "Weld shapes",
         [&] {
             // The order of the selection decides the result: the shape selected second is cut out
             // of the one selected first.
             s.a = rectAt(0, 0);
             s.b = rectAt(5, 0);
             select({s.a, s.b});
         },
         [&] {
             ASSERT_EQ(CurrentDocument->shapeCount(), 1);
             // The width alone would not tell the operands apart. Taking the second from the first
             // leaves x 0 to 5, the other way round leaves 10 to 15, and both are 5 wide; the left
             // edge at 0 settles it.
             const Rect2 left = CurrentDocument->firstShape()->boundingBox();
             EXPECT_NEAR(left.x, 0.0f, 0.01f);
             EXPECT_NEAR(left.width, 5.0f, 0.01f);
         }},
        {"Cut takes the selection to the clipboard", "actionCut", false, nullptr,
         [&] {
             // After the cut the document is empty, so the paste that follows can draw on nothing
             // but the clipboard.
             s.a = rectAt(0, 0);
             select({s.a});
         },
         [&] {
             EXPECT_EQ(CurrentDocument->shapeCount(), 0);
             trigger("actionPaste");
             EXPECT_EQ(CurrentDocument->shapeCount(), 1);
         }},
        {"Paste in place puts the copy where the shape is", "actionCopy", false, nullptr,
         [&] {
             // The shape lies away from the origin, so that a paste at some default place would be
             // noticed. The paste selects the copy, which is how the check gets hold of it.
             s.a = rectAt(20, 30);
             select({s.a});
         },
         [&] {
             trigger("actionPaste_in_place");
             ASSERT_EQ(CurrentDocument->shapeCount(), 2);
             ASSERT_EQ(CurrentSelection->count(), 1);
             Shape *copy = CurrentSelection->shapes.first();
             EXPECT_NE(copy, s.a);
             EXPECT_NEAR(copy->boundingBox().x, 20.0f, 0.01f);
             EXPECT_NEAR(copy->boundingBox().y, 30.0f, 0.01f);
         }},
        {"Undo and Redo walk the history", "actionDuplicate", false, "Duplicate selection",
         [&] {
             s.a = rectAt(0, 0);
             select({s.a});
         },
         [&] {
             trigger("actionUndo");
             EXPECT_EQ(CurrentDocument->shapeCount(), 1);
             trigger("actionRedo");
             EXPECT_EQ(CurrentDocument->shapeCount(), 2);
         }},
        {"Select open shapes selects the open path only", "actionSelect_open_vectors", false, nullptr,
         [&] {
             s.a = rectAt(0, 0);
             // Three points joined by two lines leave the ends at (30, 0) and (40, 10) apart, so
             // the path is open. release() gives up the smart pointer's ownership because the
             // shape now goes into the document, and the loop's cleanup deletes it from there.
             PathShape *open = makePath({{30, 0}, {40, 0}, {40, 10}}, {line(0, 1), line(1, 2)}).release();
             open->cutSetting = layerCutSetting(2, false);
             CurrentDocument->addShape(open, true);
             s.b = open;
         },
         [&] {
             ASSERT_EQ(CurrentSelection->count(), 1);
             EXPECT_EQ(CurrentSelection->shapes.first(), s.b);
         }},
        {"Select open shapes set to fill leaves the cut layer's open path", "actionSelect_open_shapes_set_to_scan",
         false, nullptr,
         [&] {
             // Two identical open paths are made on layers 2 and 3, and the layer of the second is
             // then set to fill. The paths differ in nothing but their layer's type, so the
             // selection can depend on that alone.
             for (int slot : {2, 3}) {
                 PathShape *open = makePath({{30, 0}, {40, 0}, {40, 10}}, {line(0, 1), line(1, 2)}).release();
                 open->cutSetting = layerCutSetting(slot, false);
                 CurrentDocument->addShape(open, true);
                 (slot == 2 ? s.a : s.b) = open;
             }
             s.b->cutSetting->subLayers.first().type = 1; // fill
         },
         [&] {
             // The type was written straight to the layer's setting without an undo step, so the
             // cleanup of the loop would not bring it back. It is reset before the assertions,
             // because a failed ASSERT would leave the lambda early and the later rows would find
             // a fill layer.
             s.b->cutSetting->subLayers.first().type = 0;
             ASSERT_EQ(CurrentSelection->count(), 1);
             EXPECT_EQ(CurrentSelection->shapes.first(), s.b);
         }},
        {"Dock Right slides the shape against its neighbour", "actionDock_Right", false, "Move selection",
         [&] {
             // Here the left shape moves: its right edge goes from 110 to 150 less the padding,
             // against the left edge of its neighbour.
             s.a = rectAt(100, 100);
             s.b = rectAt(150, 100);
             select({s.a});
         },
         [&] { EXPECT_NEAR(s.a->boundingBox().x + 10.0f, 150.0f - GlobalPrefs->dockPadding, 0.01f); }},
        {"Dock Down slides the shape against its neighbour below", "actionDock_Down", false, "Move selection",
         [&] {
             // The upper shape comes down from y 150 until its bottom is at 110, the top of the
             // lower one, plus the padding.
             s.a = rectAt(100, 150);
             s.b = rectAt(100, 100);
             select({s.a});
         },
         [&] { EXPECT_NEAR(s.a->boundingBox().y, 110.0f + GlobalPrefs->dockPadding, 0.01f); }},
        {"Dock Left on a mirrored machine docks to the machine's right", "actionDock_Left", false, "Move selection",
         [&] {
             // With the x axis mirrored, left on the screen means a larger x. The shape at 100
             // therefore travels towards the one at 200, and its right edge stops at 200 less the
             // padding. The preference has to be set before the action runs, and check resets it
             // before it compares anything.
             GlobalPrefs->mirrorX = true;
             s.a = rectAt(200, 100);
             s.b = rectAt(100, 100);
             select({s.b});
         },
         [&] {
             GlobalPrefs->mirrorX = false;
             EXPECT_NEAR(s.b->boundingBox().x + 10.0f, 200.0f - GlobalPrefs->dockPadding, 0.01f);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        s = Shared();
        row.arrange();
        // The window adapts its actions to the selection when it hears of this event. Without it
        // the state could still be that of the previous row, and trigger would report the action
        // as unavailable.
        SendLaserEvent(LE_SelectionChanged);
        // Cleared after arrange, so that whatever is recorded from here on comes from the action.
        // The crop row relies on this when it expects exactly one entry.
        GlobalUndoManager.clear();
        if (row.fromCanvasMenu)
            triggerFromCanvasMenu(row.action);
        else
            trigger(row.action);
        if (row.step)
            EXPECT_EQ(newestUndoName(), QLatin1String(row.step));
        row.check();
        // Undo takes the row's whole work back.
        CurrentSelection->clear();
        // Undoes until nothing is left, because check may have added steps of its own, for example
        // by pasting.
        while (GlobalUndoManager.canUndo())
            GlobalUndoManager.undo();
        // The history and the selection both refer to shapes by pointer, so both are emptied
        // before the shapes are deleted below.
        GlobalUndoManager.clear();
        CurrentSelection->clear();
        // Removing a shape from the document does not delete it; after the removal this test owns
        // it. Since the first shape is taken out in each round, the loop ends when firstShape
        // returns null.
        while (Shape *first = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(first, true);
            delete first;
        }
    }
}

// The array rows refuse a selection that is not one array's: nothing is recorded.
TEST_F(CommandTableTest, ArrayRowsOutsideOneArrayDoNothing)
{
    // Both rectangles are plain shapes, so there is no array that the selection could stand for.
    Shape *a = rectAt(0, 0), *b = rectAt(0, 40);
    select({a, b});
    // The slots are called directly through member pointers, which reaches them whether or not the
    // canvas menu would offer the action for this selection.
    for (void (MainWindow::*slot)() : {&MainWindow::on_actionExit_Array_triggered, &MainWindow::on_actionAdd_To_Array_triggered,
                                       &MainWindow::on_actionRemove_From_Array_triggered,
                                       &MainWindow::on_actionDuplicate_Array_triggered,
                                       &MainWindow::on_actionEdit_Array_triggered}) {
        (window.get()->*slot)();
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The grid dialog is modeless, so the check for an active modal widget inside the loop cannot
    // see it. Here the top-level windows are searched for a visible one instead.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<GridArrayDialog *>(w) && w->isVisible());
}

// Edit Array opens the grid array dialog on the selected array, the canvas panning meanwhile.
TEST_F(CommandTableTest, EditArrayOpensTheGridDialogOnThatArray)
{
    Shape *a = rectAt(0, 0);
    ArrayShape *array = arrayOf({a});
    select({a});
    SendLaserEvent(LE_SelectionChanged);
    triggerFromCanvasMenu("actionEdit_Array");
    GridArrayDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<GridArrayDialog *>(w))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isEditing());
    EXPECT_EQ(dialog->editedArray(), array);
    // Tool 10 is the one that actionPan_Drag_View chooses, and tool 1 that of actionSelect, as the
    // table of the next test shows.
    EXPECT_EQ(window->currentTool(), 10);
    dialog->reject();
    // Rejecting the dialog queues its deletion; this carries it out at once, while the document
    // and the array it was editing still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->currentTool(), 1) << "the tool in use before comes back";
}

// Each tool action chooses its canvas tool.
TEST_F(CommandTableTest, ToolRowsChooseTheirTool)
{
    // Pairs each action with the number of the tool it must choose. The numbers are not
    // consecutive: 17 and 22 are reached through their slots after the loop, and a new tool action
    // needs a row of its own here.
    const struct
    {
        const char *action;
        int tool;
    } rows[] = {{"actionDraw_Lines", 2},     {"actionRectangle", 3},           {"actionEllipse", 4},
                {"actionPolygon", 5},        {"actionEditText", 6},            {"actionPosition_Laser", 7},
                {"actionRound_Corners", 8},  {"actionCreate_BarCode", 9},      {"actionPan_Drag_View", 10},
                {"actionEditNodes", 11},     {"actionStart_Points", 13},       {"actionTwo_Point_Rotate_Scale", 14},
                {"actionWarp_Selection", 15}, {"actionDeform_Selection", 16},  {"actionScissors", 18},
                {"actionAddTabs", 19},       {"actionMeasure", 20},            {"actionSelect", 1}};
    // Some tools work on a selection: they are offered only with one.
    select({rectAt(0, 0)});
    SendLaserEvent(LE_SelectionChanged);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        // From the idle select tool: a tool busy with the selection keeps the others unavailable.
        window->setTool(1);
        trigger(row.action);
        EXPECT_EQ(window->currentTool(), row.tool);
        // The window and the canvas both report a tool, and the two have to agree. Checking one
        // alone would miss a tool that the window has noted but not passed on.
        EXPECT_EQ(child<EditWindow>("ewEdit")->toolId(), row.tool);
        // A tool may leave the grid array dialog open, which would still be there for the next
        // row.
        closeModeless();
    }
    // Hidden at start, so only their slots reach them.
    window->on_actionShape_Maker_triggered();
    EXPECT_EQ(window->currentTool(), 17);
    window->on_actionPathTree_Debug_triggered();
    EXPECT_EQ(window->currentTool(), 22);
}

// Edit Bar Code opens the bar-code dialog on the one selected bar code, beside the canvas.
TEST_F(CommandTableTest, EditBarCodeOpensItsDialog)
{
    auto *code = new BarCodeShape;
    code->cutSetting = layerCutSetting(0, false);
    CurrentDocument->addShape(code, true);
    select({code});
    SendLaserEvent(LE_SelectionChanged);
    triggerFromCanvasMenu("actionEdit_BarCode");
    // Dialogs that exist but are hidden are passed over, so a result that is not null means that
    // the dialog is really open on the screen.
    BarCodeWidget *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<BarCodeWidget *>(w))
            dialog = d->isVisible() ? d : dialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shape(), code);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The view rows: zoom, view style preferences, the debug overlays and the properties dock.
TEST_F(CommandTableTest, ViewRowsChangeTheView)
{
    EditWindow *canvas = child<EditWindow>("ewEdit");
    const float zoom = canvas->zoom();
    // Zooming in multiplies the scale by 1.25 and zooming out has to undo exactly that. The
    // tolerance is a fraction of the zoom, so it fits whatever scale the canvas starts with.
    trigger("actionZoom_In");
    EXPECT_NEAR(canvas->zoom(), zoom * 1.25f, zoom * 1e-4f);
    trigger("actionZoom_Out");
    EXPECT_NEAR(canvas->zoom(), zoom, zoom * 1e-4f);
    // The view is moved away first; otherwise it might already be centred on the page and the next
    // check would pass without the action doing anything.
    canvas->panByPixels(Point2(40, 40));
    trigger("actionZoom_to_Page");
    EXPECT_NEAR(canvas->viewCentre().x, WorkArea::instance().width / 2, 0.5f);
    EXPECT_NEAR(canvas->viewCentre().y, WorkArea::instance().height / 2, 0.5f);

    // The order of the rows matters: the last one leaves the view as a smooth wireframe, so the
    // first toggle below must turn filling on and the second must turn it off again.
    const struct
    {
        const char *action;
        bool antialiasing, filled;
    } styles[] = {{"actionView_Filled_Smooth", true, true}, {"actionView_Wireframe_Coarse", false, false},
                  {"actionView_Filled_Coarse", false, true}, {"actionView_Wireframe_Smooth", true, false}};
    for (const auto &row : styles) {
        SCOPED_TRACE(row.action);
        trigger(row.action);
        EXPECT_EQ(GlobalPrefs->antialiasing, row.antialiasing);
        EXPECT_EQ(GlobalPrefs->filledView, row.filled);
    }
    trigger("actionToggle_Wireframe_Filled");
    EXPECT_TRUE(GlobalPrefs->filledView);
    trigger("actionToggle_Wireframe_Filled");
    EXPECT_FALSE(GlobalPrefs->filledView);

    trigger("actionShow_Properties");
    // The window is not shown in this test, so isVisible would be false for everything in it.
    // isVisibleTo answers whether the dock would be visible once its window is.
    EXPECT_TRUE(child<QDockWidget>("dwShapeProperties")->isVisibleTo(window.get()));
}

// The Window menu marks the view style in use with a check mark, as its other checked entries
// are marked, not with a pressed blank picture.
TEST_F(CommandTableTest, TheViewStyleInUseShowsACheckMark)
{
    auto *menu = child<QMenu>("menuWindow");
    ASSERT_NE(menu, nullptr);
    trigger("actionView_Wireframe_Smooth");
    ASSERT_TRUE(action("actionView_Wireframe_Smooth")->isChecked());
    ASSERT_FALSE(action("actionView_Filled_Coarse")->isChecked());
    // The menu was not popped up, so it is given its proper size before the entries are measured
    // and painted. grab renders it without showing it.
    menu->adjustSize();
    const QImage shot = menu->grab().toImage();
    // Near-black pixels in the entry's left part, where the mark stands.
    const auto markPixels = [&](const char *name) {
        // The strip searched is as wide as the entry is high, plus 4 pixels: an entry 22 pixels
        // high is searched over its first 26 columns.
        const QRect entry = menu->actionGeometry(action(name));
        int dark = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = entry.left(); x < entry.left() + entry.height() + 4; ++x)
                if (qGray(shot.pixel(x, y)) < 110)
                    ++dark;
        return dark;
    };
    // The two entries are compared with each other because both strips may hold some dark pixels
    // in any style. The margin of 8 asks for a real mark and not a stray pixel.
    EXPECT_GT(markPixels("actionView_Wireframe_Smooth"), markPixels("actionView_Filled_Coarse") + 8);
}

// The Help menu's debug drawing: the master shows the three overlays, and the overlays reach the
// painted canvas only while it is on.
TEST_F(CommandTableTest, DebugDrawingRowsReachThePaintedCanvas)
{
    const char *overlays[] = {"actionDebug_BezierPoints", "actionDebug_BoundingBox", "actionDebug_ClosingPrim"};
    for (const char *name : overlays) {
        EXPECT_TRUE(action(name)->isChecked()) << name;
        EXPECT_FALSE(action(name)->isVisible()) << name;
    }
    EXPECT_FALSE(action("actionDebug_Drawing")->isChecked());

    window->resize(1200, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // This style has no antialiasing and no fill, so the colours near the corner are not blended
    // with smoothed edges and the shape itself puts no surface there.
    trigger("actionView_Wireframe_Coarse");
    auto *ellipse = new EllipseShape(20.0f, 20.0f);
    ellipse->cutSetting = layerCutSetting(0, false);
    CurrentDocument->addShape(ellipse, true);
    const Rect2 box = ellipse->boundingBox();
    EditWindow *canvas = child<EditWindow>("ewEdit");
    // The margin of 10 on each side keeps the corner of the box away from the edge of the canvas,
    // so the pixels around it can be read.
    canvas->zoomToRect(Point2(box.x - 10, box.y - 10), Point2(box.x + box.width + 10, box.y + box.height + 10));
    // The box's corner lies off the circle: only the bounding-box overlay paints there.
    const auto cornerPixel = [&] {
        canvas->repaint();
        const Point2 corner = canvas->worldToScreen(Point2(box.x, box.y));
        const QImage shot = canvas->grab().toImage();
        // The most coloured pixel next to the corner: the pen may fall on either side of it.
        QColor best = shot.pixelColor(qRound(corner.x), qRound(corner.y));
        // Looks at the 5 by 5 pixels around the corner and keeps the one where red exceeds green
        // the most. Grey scores 0 and the overlay's colour scores high. With nothing coloured
        // nearby the corner pixel itself is returned, which is what makes the exact comparison
        // with the plain colour possible.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = shot.pixelColor(qRound(corner.x) + dx, qRound(corner.y) + dy);
                if (c.red() - c.green() > best.red() - best.green())
                    best = c;
            }
        return best;
    };
    const QColor plain = cornerPixel();
    EXPECT_EQ(plain.red(), plain.blue());
    EXPECT_EQ(plain.red(), plain.green()) << "a grey background without the overlay";

    trigger("actionDebug_Drawing");
    EXPECT_TRUE(canvas->debugDrawing);
    for (const char *name : overlays)
        EXPECT_TRUE(action(name)->isVisible()) << name;
    // At half opacity the grey contributes equally to the three channels, so red and blue should
    // lie about 96 above green whatever the grey is. The limit of 40 leaves ample room.
    const QColor marked = cornerPixel();
    // (192, 0, 192) at half opacity over the grey: red and blue above green.
    EXPECT_GT(marked.red(), marked.green() + 40);
    EXPECT_GT(marked.blue(), marked.green() + 40);

    // The master stays on while this one overlay is switched off. That the corner returns to
    // exactly the plain colour shows that the mark there came from the bounding box and from no
    // other overlay.
    trigger("actionDebug_BoundingBox");
    EXPECT_FALSE(canvas->debugBoundingBox);
    EXPECT_EQ(cornerPixel(), plain);
    // The box overlay is switched on again so that it is still on when the master goes off below.
    // The unmarked corner at the end is then due to the master and not to the overlay's own
    // switch.
    trigger("actionDebug_BoundingBox");
    EXPECT_TRUE(canvas->debugBoundingBox);
    trigger("actionDebug_BezierPoints");
    EXPECT_FALSE(canvas->debugBezierPoints);
    trigger("actionDebug_ClosingPrim");
    EXPECT_FALSE(canvas->debugClosingPrim);
    trigger("actionDebug_Drawing");
    EXPECT_FALSE(canvas->debugDrawing);
    EXPECT_EQ(cornerPixel(), plain) << "the overlays act only under the master switch";
    for (const char *name : overlays)
        EXPECT_FALSE(action(name)->isVisible()) << name;
}

// Under the debug master the canvas writes its counters, "Points:" and "Shapes:", in black at its
// top left corner.
TEST_F(CommandTableTest, DebugDrawingShowsTheCountersAtTheTopLeft)
{
    window->resize(1200, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    rectAt(100, 100, 20, 20);
    EditWindow *canvas = child<EditWindow>("ewEdit");
    // The rectangle spans 100 to 120 in both directions and so lies within the view. That makes
    // shapesDrawn above zero a fair demand once the canvas has been painted.
    canvas->zoomToRect(Point2(80, 80), Point2(140, 140));
    // Near-black pixels where the two lines stand; the rulers are grey and the work area lies
    // off this corner.
    const auto darkPixels = [&] {
        canvas->repaint();
        const QImage shot = canvas->grab().toImage();
        int dark = 0;
        // A fixed area of 100 by 42 pixels is counted before and after the switch. The comparison
        // needs no knowledge of the font: the counters must add more than 40 dark pixels, and
        // switching off must give back the same count.
        for (int y = 4; y < 46; ++y)
            for (int x = 20; x < 120; ++x)
                if (qGray(shot.pixel(x, y)) < 80)
                    ++dark;
        return dark;
    };
    const int plain = darkPixels();
    trigger("actionDebug_Drawing");
    ASSERT_TRUE(canvas->debugDrawing);
    EXPECT_GT(darkPixels(), plain + 40);
    EXPECT_GT(canvas->shapesDrawn(), 0);
    trigger("actionDebug_Drawing");
    EXPECT_EQ(darkPixels(), plain);
}

// The preview opens over the window, as a window of its own.
TEST_F(CommandTableTest, PreviewOpensAsAWindowOverTheMainWindow)
{
    ASSERT_NE(connectMachine(3), nullptr);
    rectAt(10, 10, 20, 20);
    // Both start with values that differ from the expected ones, so the checks fail if no preview
    // opens. They are read inside the handler, while the dialog still exists.
    QWidget *parent = nullptr;
    Qt::WindowType type = Qt::Widget;
    onNextModal<PreviewDialog>([&](PreviewDialog *d) {
        parent = d->parentWidget();
        type = d->windowType();
        d->reject();
    });
    trigger("actionPreview");
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(type, Qt::Window);
}

// Print and Print Color hand the design to the printer, in black or in its layer colours.
TEST_F(CommandTableTest, PrintRowsPrintInBlackOrInColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rectAt(0, 0, 50, 30); // layer 2 is red
    EditWindow *canvas = child<EditWindow>("ewEdit");
    QString file;
    // Stands in for the user in the printer dialog: it directs the printer to a PDF file and
    // returns true for an accepted dialog. The file name is captured by reference, so the name
    // that each row assigns before its trigger is the one used.
    canvas->printDialog = [&file](QPrinter &printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    const struct
    {
        const char *action;
        bool red;
    } rows[] = {{"actionPrint", false}, {"actionPrint_Color", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        file = dir.filePath(QLatin1String(row.action) + QStringLiteral(".pdf"));
        trigger(row.action);
        ASSERT_TRUE(QFileInfo(file).size() > 0);
        const QByteArray content = pdfContent(file);
        ASSERT_FALSE(content.isEmpty());
        // In a PDF content stream this operator sets the stroking colour to pure red. It has to
        // appear in the coloured print and must be absent from the black one; on a failure the
        // start of the content is shown.
        EXPECT_EQ(content.contains("1 0 0 SC"), row.red) << content.left(600).constData();
    }
}

// File rows that hand something to the desktop or to another instance, or export a file.
TEST_F(CommandTableTest, FileRowsReachTheDesktopAndTheNewInstance)
{
    UrlRecorder urls;
    trigger("actionOpen_prefs_folder");
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl::fromLocalFile(CachedPrefsDir()));

    QList<QStringList> launches;
    // The launcher notes the program and its arguments and returns true as if the start had
    // worked, so no second program runs during the test.
    SetInstanceLauncher([&launches](const QString &program, const QStringList &args) {
        launches.append(QStringList{program} + args);
        return true;
    });
    trigger("actionNew_Window");
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first(), (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--forcenew"),
                                             QStringLiteral("--prefsdir"), CachedPrefsDir()}))
        << "the same preferences, no file";

    // With a design open the backup of the preferences is refused.
    rectAt(0, 0);
    trigger("actionLoad_Prefs_Backup");
    EXPECT_EQ(titlesAsked(), QStringLiteral("Load Preferences Backup"));

    // Export Prefs asks for a file in the documents folder under its own title (spelled so) and
    // copies the stored preferences there; a cancel writes nothing.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString exported = out.filePath(QStringLiteral("shop.ztprefs"));
    // The refusal above has already asked one question, so the export is measured by how much the
    // number grows: one file question for the cancelled run and one more for the good one.
    const int asked = script.questions().size();
    // An empty list of files stands for a cancelled file dialog.
    script.answerFiles({});
    trigger("actionExport_Prefs");
    ASSERT_EQ(script.questions().size(), asked + 1);
    EXPECT_EQ(script.questions().last().kind, QStringLiteral("file"));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export Prefences"));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Zentrel Preferences (*.ztprefs)")});
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_FALSE(QFile::exists(exported));
    script.answerFiles({exported});
    trigger("actionExport_Prefs");
    ASSERT_EQ(script.questions().size(), asked + 2) << "no box after a good export";
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export Prefences"));
    // The stored file is read after the export and compared byte by byte. The check that it is not
    // empty comes first, because two unreadable files would also compare as equal.
    const QByteArray stored = readFileBytes(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(readFileBytes(exported), stored);
}

// The image rows on a bitmap loaded from a file.
TEST_F(CommandTableTest, ImageRowsReadAndWriteTheirFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    auto *bitmap = new BitmapShape;
    ASSERT_TRUE(bitmap->loadFromFile(picture));
    bitmap->cutSetting = layerCutSetting(0, true);
    CurrentDocument->addShape(bitmap, true);
    select({bitmap});
    SendLaserEvent(LE_SelectionChanged);
    const float width = bitmap->boundingBox().width;
    ASSERT_NE(bitmap->sourceImage, nullptr);
    // qGray weighs red, green and blue with 11, 16 and 5 parts of 32, so pure red is 255 * 11 =
    // 2805 / 32 = 87 after rounding down. The three colours of this test give three different
    // greys, so the pixel tells which file was read.
    EXPECT_EQ(qGray(bitmap->sourceImage->pixel(3, 3)), 87);

    // Refresh reads the changed file again, size and place kept.
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(picture));
    trigger("actionRefresh_Image");
    EXPECT_EQ(newestUndoName(), QStringLiteral("Refresh Image"));
    ASSERT_NE(bitmap->sourceImage, nullptr);
    // Pictures are kept as grey levels: blue is qGray(0, 0, 255) = 1275 / 32 = 39, red was 87.
    EXPECT_EQ(qGray(bitmap->sourceImage->pixel(3, 3)), 39);
    EXPECT_FLOAT_EQ(bitmap->boundingBox().width, width);

    // A file that is gone is said so; the picture stays.
    ASSERT_TRUE(QFile::remove(picture));
    trigger("actionRefresh_Image");
    EXPECT_EQ(titlesAsked(), QStringLiteral("Refresh Image"));
    // The one step is that of the successful refresh before; the failed one must not add another.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(qGray(bitmap->sourceImage->pixel(3, 3)), 39);

    // Replace takes another picture into the same bitmap: green is qGray(0, 255, 0) = 4080 / 32 = 127.
    const QString other = dir.filePath(QStringLiteral("other.png"));
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(other));
    for (const char *name : {"actionReplace_Image", "actionReplace_Image_To_Fit"}) {
        SCOPED_TRACE(name);
        script.answerFiles({other});
        // Clearing the history makes the newest name belong to this row. The undo at the end
        // brings the blue picture back, so the second action also starts from grey level 39.
        GlobalUndoManager.clear();
        trigger(name);
        EXPECT_EQ(newestUndoName(), QStringLiteral("Replace Image"));
        EXPECT_EQ(qGray(bitmap->sourceImage->pixel(3, 3)), 127);
        GlobalUndoManager.undo();
        EXPECT_EQ(qGray(bitmap->sourceImage->pixel(3, 3)), 39);
    }

    // The processed picture: one pixel per scan line of the layer's interval.
    const QString saved = dir.filePath(QStringLiteral("processed.png"));
    script.answerFiles({saved});
    trigger("actionSave_Processed_Bitmap");
    QImage written;
    ASSERT_TRUE(written.load(saved));
    // A box 20 high with an interval of 0.1 would give 200 lines. The tolerance of 1.5 allows for
    // rounding at the two ends.
    const float interval = bitmap->cutSetting->subLayers.first().interval;
    EXPECT_NEAR(written.height(), bitmap->boundingBox().height / interval, 1.5);
}

// A refresh never reads a pipe or a device that a project names: it would never end.
TEST_F(CommandTableTest, RefreshImageRefusesWhatIsNotAFile)
{
    auto *bitmap = addBitmap(0);
    // Reading this device yields bytes without end, so a refresh that opened it would hang the
    // test. The refusal must come as a message and leave no undo step.
    bitmap->fileName = QStringLiteral("/dev/zero");
    select({bitmap});
    SendLaserEvent(LE_SelectionChanged);
    trigger("actionRefresh_Image");
    EXPECT_EQ(titlesAsked(), QStringLiteral("Refresh Image"));
    EXPECT_EQ(undoCount(), 0);
}

// The status bar's handle switches and the docking bar's options are preferences.
TEST_F(CommandTableTest, HandleAndDockingSwitchesStoreTheirPreference)
{
    // Each row ties a check box to its preference through a pointer to the member, so one loop can
    // read the right field with the ->* operator.
    const struct
    {
        const char *box;
        bool Prefs::*pref;
    } switches[] = {{"showMoveBox", &Prefs::showMoveHandles},
                    {"showSizeBox", &Prefs::showScaleHandles},
                    {"showRotateBox", &Prefs::showRotateHandles},
                    {"showShearBox", &Prefs::showShearHandles}};
    for (const auto &row : switches) {
        SCOPED_TRACE(row.box);
        auto *box = child<QCheckBox>(row.box);
        ASSERT_TRUE(box->isChecked());
        // The boxes start checked with fresh preferences. The first click must clear the
        // preference and the second must set it again, which also leaves the defaults in place.
        box->click();
        EXPECT_FALSE(GlobalPrefs->*row.pref);
        box->click();
        EXPECT_TRUE(GlobalPrefs->*row.pref);
    }
    const struct
    {
        const char *text;
        bool Prefs::*pref;
    } docking[] = {{"Move as group", &Prefs::dockMoveAsGroup}, {"Lock inner objects", &Prefs::dockLockInner}};
    // These boxes are found by their caption. Their starting state is not assumed: after each of
    // two clicks the preference has to equal what the box shows, so both values are covered.
    for (const auto &row : docking) {
        SCOPED_TRACE(row.text);
        QCheckBox *box = nullptr;
        for (QCheckBox *b : child<QToolBar>("tbDocking")->findChildren<QCheckBox *>())
            if (b->text() == QLatin1String(row.text))
                box = b;
        ASSERT_NE(box, nullptr);
        box->click();
        EXPECT_EQ(GlobalPrefs->*row.pref, box->isChecked());
        box->click();
        EXPECT_EQ(GlobalPrefs->*row.pref, box->isChecked());
    }
    QNumEntry *padding = child<QToolBar>("tbDocking")->findChild<QNumEntry *>();
    ASSERT_NE(padding, nullptr);
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    // No Enter follows, so the preference has to take the value while it is being typed.
    padding->editor()->selectAll();
    QTest::keyClicks(padding->editor(), QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(GlobalPrefs->dockPadding, 2.5f) << "millimetres as typed";
}

// The laser position marker and the unit switch.
TEST_F(CommandTableTest, MarkerAndUnitRowsChangeTheView)
{
    // The Laser panel offers the button with a machine connected; each click switches the marker.
    ASSERT_NE(connectMachine(3), nullptr);
    auto *marker = child<QPushButton>("pbShowLaserPos");
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->isVisibleTo(window.get()));
    ASSERT_TRUE(marker->isEnabled());
    const bool shown = GlobalPrefs->showLaserPosition;
    // The first click goes to the opposite of the starting state and the second goes back, so the
    // preference ends as it began.
    for (const bool now : {!shown, shown}) {
        QTest::mouseClick(marker, Qt::LeftButton);
        EXPECT_EQ(marker->isChecked(), now);
        EXPECT_EQ(GlobalPrefs->showLaserPosition, now);
        EXPECT_EQ(child<EditWindow>("ewEdit")->laserMarkerShown(), now);
    }

    ASSERT_EQ(GlobalPrefs->units(), 0);
    window->pbUnits_clicked(true);
    EXPECT_EQ(GlobalPrefs->units(), 0) << "the switch waits for the click to end";
    // The change comes later through the event loop, so the test waits for it for up to 10
    // seconds. In units(), 0 stands for millimetres and 4 for inches.
    EXPECT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() == 4; }, 10000)) << "millimetres become inches";
    // The display units are the program's: back to millimetres for the tests after this one.
    window->SwitchUnits();
    EXPECT_EQ(GlobalPrefs->units(), 0);
}

// The project rows: save, new, open again from the recent list, and the exit.
TEST_F(CommandTableTest, ProjectRowsSaveCloseAndReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    rectAt(0, 0);
    // Set by hand so that there is a change to save. The check after the save can then see that
    // the flag was cleared.
    CurrentDocument->modified = true;
    const QString path = dir.filePath(QStringLiteral("design.ztrl2"));
    script.answerFiles({path});
    trigger("action_Save");
    ASSERT_TRUE(QFileInfo(path).size() > 0);
    EXPECT_FALSE(CurrentDocument->modified);

    const QString copy = dir.filePath(QStringLiteral("copy.ztrl2"));
    script.answerFiles({copy});
    trigger("actionSave_As");
    EXPECT_TRUE(QFileInfo(copy).size() > 0);

    CurrentDocument->modified = true;
    // The answer has to be ready before the trigger, since the question is asked while the action
    // runs.
    script.answerChoice(1); // Discard
    trigger("action_New");
    EXPECT_EQ(lastTitle(), QStringLiteral("Save Project?"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 0);

    QAction *recent = nullptr;
    // The title is compared with its ampersand, which marks the shortcut letter. The entries carry
    // the full path as their data, and the first visible one that names the copy is taken.
    for (QMenu *menu : window->findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Recent Projects"))
            for (QAction *a : menu->actions())
                if (!recent && a->isVisible() && a->data().toString() == copy)
                    recent = a;
    ASSERT_NE(recent, nullptr) << "the saved project is listed";
    recent->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(CurrentDocument->filePath, copy);

    const QString exported = dir.filePath(QStringLiteral("design.svg"));
    script.answerFiles({exported});
    // The export works here on the reopened design: its one shape is selected and the window is
    // told of it before the action is triggered.
    select({CurrentDocument->firstShape()});
    SendLaserEvent(LE_SelectionChanged);
    trigger("actionExport");
    EXPECT_TRUE(QFileInfo(exported).size() > 0);

    // The window is shown first, because a window that was hidden from the start would pass the
    // last check without the exit having done anything.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    trigger("actionExit");
    EXPECT_FALSE(window->isVisible());
}

// Import Prefs asks for the file first; a cancel changes nothing.
TEST_F(CommandTableTest, ImportPrefsAsksForTheFile)
{
    script.answerFiles({});
    const bool filled = GlobalPrefs->filledView;
    trigger("actionImport_Prefs");
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().kind, QStringLiteral("file"));
    EXPECT_EQ(GlobalPrefs->filledView, filled);
}

// Print with an empty design asks for no printer.
// A printed label carries what a job would burn: the data file is read again, dates and serial
// numbers are evaluated; afterwards the design shows its own text again.
TEST_F(CommandTableTest, PrintShowsVariableTextAsAJobWouldBurnIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("names.csv"));
    // The variable text settings are global and every row rewrites them, so a copy is kept here
    // and put back at the end of the test.
    const VariableTextSettings saved = GlobalVariableText;
    QString file;
    child<EditWindow>("ewEdit")->printDialog = [&file](QPrinter &printer, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    // Prints under the given name and returns the page content. The file name is set before the
    // trigger because the printer callback reads it by reference.
    const auto print = [&](const QString &name) {
        file = dir.filePath(name + QStringLiteral(".pdf"));
        trigger("actionPrint");
        return pdfContent(file);
    };
    // The text means something different for each evalType. With type 3, "No. 0ddd" and a current
    // value of 42 give "No. 042". With type 2, "%0" takes the first column of the current row;
    // rows count from 0, so current 1 is the second line of the file.
    const struct
    {
        const char *name;
        int evalType;
        const char *text;
        int current;
        const char *dataFileBefore; // read before the print; null for no data file
        const char *dataFileAtPrint;
        QString burnt;
    } rows[] = {
        {"a date", 1, "yyyy", 0, nullptr, nullptr, QString::number(QDate::currentDate().year())},
        {"a serial number", 3, "No. 0ddd", 42, nullptr, nullptr, QStringLiteral("No. 042")},
        {"a data file row, as the file is at the print", 2, "%0", 1, "Anna\nBen\n", "Yann\nZoe\n",
         QStringLiteral("Zoe")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        GlobalVariableText.reset();
        GlobalVariableText.fileName.clear();
        GlobalVariableText.rows.clear();
        GlobalVariableText.current = row.current;
        GlobalVariableText.publishCurrent();
        if (row.dataFileBefore) {
            writeFileBytes(csv, row.dataFileBefore);
            GlobalVariableText.fileName = csv;
            // The old file is read into memory first and then overwritten. A print that used the
            // rows already loaded would show Ben; only one that reads the file again shows Zoe.
            ASSERT_EQ(GlobalVariableText.loadFile(false), int(VariableTextSettings::LoadOk));
            writeFileBytes(csv, row.dataFileAtPrint);
        }
        auto *text = new TextShape;
        text->height = 10.0f;
        text->setText(QString::fromUtf8(row.text));
        text->evalType = row.evalType;
        text->cutSetting = layerCutSetting(2, false);
        CurrentDocument->addShape(text, true);
        // Kept to compare with the box after the print. The outlines are evaluated for printing,
        // so the box shows whether they were put back along with the text.
        const Rect2 designBox = text->boundingBox();

        const QByteArray printed = print(QStringLiteral("variable"));
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(text->evaluatedText(), QString::fromUtf8(row.text)) << "the design text is back";
        EXPECT_TRUE(text->boundingBox() == designBox) << "the outline is the design text's again";

        // The same shape with the burnt text as its plain text prints the same page.
        text->evalType = 0;
        // The undo step itself changes the text as it is added. With evalType 0 the text is
        // printed as it stands, so this page shows what the evaluated print should look like. The
        // next step puts the design text back for the third print.
        GlobalUndoManager.addUndo(new UndoChangeTextString(text, row.burnt));
        const QByteArray burnt = print(QStringLiteral("burnt"));
        GlobalUndoManager.addUndo(new UndoChangeTextString(text, QString::fromUtf8(row.text)));
        const QByteArray design = print(QStringLiteral("design"));
        EXPECT_EQ(printed, burnt);
        // Without this check the test would also pass if the text did not reach the page at all,
        // since the three prints would then be equal.
        EXPECT_NE(printed, design) << "the design text alone would print otherwise";

        // The recorded steps point at the text shape, so they are dropped before the shape is
        // deleted.
        GlobalUndoManager.clear();
        CurrentDocument->removeShape(text, true);
        delete text;
    }
    GlobalVariableText = saved;
}

// The callback counts how often a printer is asked for and would accept it. As the design has no
// shapes, both print actions have to stop before that point and the count stays 0.
TEST_F(CommandTableTest, PrintingNothingAsksForNoPrinter)
{
    int asked = 0;
    child<EditWindow>("ewEdit")->printDialog = [&asked](QPrinter &, bool) { return bool(++asked); };
    trigger("actionPrint");
    trigger("actionPrint_Color");
    EXPECT_EQ(asked, 0);
}

// The jog shortcuts move the head one Move dock step, clamped to the bed.
TEST_F(CommandTableTest, JogRowsMoveTheMachineOneStep)
{
    TableMachine *machine = connectMachine(3);
    ASSERT_NE(machine, nullptr);
    auto *dock = child<QDockWidget>("dwMove");
    // The jog actions take their distance from this box of the Move dock, so 5 is the step that
    // the rows below expect.
    dock->findChild<QDoubleSpinBox *>(QStringLiteral("sbJogDistance"))->setValue(5.0);
    ASSERT_EQ(GlobalPrefs->units(), 0) << "fresh preferences show millimetres";
    // The first four rows go one step in each direction. The last two would leave the bed: 2 - 5
    // is -3 and becomes 0, and 398 + 5 is 403 and becomes 400.
    const struct
    {
        const char *action;
        Point2 from;
        const char *move;
    } rows[] = {{"actionJog_Laser_Left", {100, 50}, "MoveTo 95,50"},
                {"actionJog_Laser_Right", {100, 50}, "MoveTo 105,50"},
                {"actionJog_Laser_Down", {100, 50}, "MoveTo 100,45"},
                {"actionJog_Laser_Up", {100, 50}, "MoveTo 100,55"},
                {"actionJog_Laser_Left", {2, 50}, "MoveTo 0,50"},
                {"actionJog_Laser_Up", {100, 398}, "MoveTo 100,400"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        // The position is set for each row, so that a row does not depend on where the previous
        // jog ended. The expected entry has no suffix, so the move must be sent as an absolute
        // target.
        machine->position = row.from;
        machine->calls.clear();
        trigger(row.action);
        EXPECT_TRUE(machine->calls.contains(QLatin1String(row.move))) << machine->calls.join(' ').toStdString();
    }
}

// Get Controller Info shows what the controller reports, or that it could not be read.
TEST_F(CommandTableTest, ControllerInfoRowShowsTheReport)
{
    TableMachine *machine = connectMachine(3);
    ASSERT_NE(machine, nullptr);
    // The three cases are a report that is read, a report that fails to be read, and a controller
    // that offers none. The last one has text ready, yet no message may appear, because
    // HasControllerInfo already says no.
    const struct
    {
        bool reports, read;
        const char *info;
        const char *shown; // null: no message
    } rows[] = {{true, true, "Board: RDC6445\nFirmware 1.2", "Board: RDC6445\nFirmware 1.2"},
                {true, false, "", "There was an error reading the status information from the controller."},
                {false, true, "x", nullptr}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shown ? row.shown : "none");
        TableMachine::reportsInfo = row.reports;
        TableMachine::infoRead = row.read;
        TableMachine::info = QLatin1String(row.info);
        const int asked = script.questions().size();
        window->on_actionGet_Controller_Info_triggered();
        if (!row.shown) {
            EXPECT_EQ(script.questions().size(), asked);
            continue;
        }
        ASSERT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Controller Status Info"));
        EXPECT_EQ(script.questions().last().text, QLatin1String(row.shown));
    }
    TableMachine::reportsInfo = true;
    TableMachine::infoRead = true;
}

// Re-scan shows only for a bridge connection and gives the device the address found.
TEST_F(CommandTableTest, RescanFindsTheBridgeAgain)
{
    auto *rescan = child<QPushButton>("pbRescan");
    EXPECT_FALSE(rescan->isVisibleTo(window.get())) << "no device";
    ASSERT_NE(connectMachine(3), nullptr);
    EXPECT_FALSE(rescan->isVisibleTo(window.get())) << "a TCP device";
    ASSERT_NE(connectMachine(4), nullptr);
    EXPECT_TRUE(rescan->isVisibleTo(window.get())) << "a bridge device";

    // The profile that connectMachine added last is the bridge device, the one whose address the
    // wizard is to change.
    DeviceProfile *profile = GlobalPrefs->deviceList.last();
    const int made = TableMachine::made;
    int page = -1;
    // Page 1 comes before the scan: nothing goes on the network.
    onNextModal<BridgeDiscoveryWizard>([&page](BridgeDiscoveryWizard *wizard) {
        // The handler reads the page and then plays a successful search by filling in the result
        // and accepting. The address must afterwards stand in the profile's Info field.
        page = wizard->currentId();
        wizard->resultAddress = QStringLiteral("127.0.0.9");
        wizard->accept();
    });
    rescan->click();
    EXPECT_EQ(page, 1);
    EXPECT_EQ(profile->Info, QStringLiteral("127.0.0.9"));
    EXPECT_GT(TableMachine::made, made) << "the device is made again on the new address";
    EXPECT_EQ(CurrentDevice, profile);

    // Cancel keeps the address and the device as it is.
    const int remade = TableMachine::made;
    onNextModal<BridgeDiscoveryWizard>([](BridgeDiscoveryWizard *wizard) { wizard->reject(); });
    rescan->click();
    EXPECT_EQ(profile->Info, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(TableMachine::made, remade);
}

// The rows of the laser group that reach the machine, and those that open a dialog of their own.
TEST_F(CommandTableTest, MachineRowsReachTheMachineOrTheirDialog)
{
    TableMachine *machine = connectMachine(3);
    ASSERT_NE(machine, nullptr);
    // Each button is matched with the call the machine must receive. The user origin button is
    // recognised by the question it asks, since the origin has to be read before the head can go
    // there.
    const struct
    {
        const char *button;
        const char *call;
    } buttons[] = {{"pbHome", "Home"}, {"pbHomeAlternate", "Home"}, {"pbGotoUserOrigin", "GetUserOrigin"}};
    for (const auto &row : buttons) {
        SCOPED_TRACE(row.button);
        machine->calls.clear();
        child<QPushButton>(row.button)->click();
        EXPECT_TRUE(machine->calls.contains(QLatin1String(row.call))) << machine->calls.join(' ').toStdString();
    }
    machine->calls.clear();
    trigger("actionHome_Laser");
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Home")));

    machine->calls.clear();
    // Checking the box sends the switch to the machine as a click would. It is unchecked again
    // afterwards, so the steps that follow start with the rotary off.
    child<QCheckBox>("cbRotaryEnabled")->setChecked(true);
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Rotary 1"))) << machine->calls.join(' ').toStdString();
    child<QCheckBox>("cbRotaryEnabled")->setChecked(false);
    machine->calls.clear();
    child<QCheckBox>("cbCylCorEnabled")->setChecked(true);
    EXPECT_TRUE(machine->calls.contains(QStringLiteral("Cylinder 1"))) << machine->calls.join(' ').toStdString();
    child<QCheckBox>("cbCylCorEnabled")->setChecked(false);

    // Two shapes cannot be one print-and-cut target.
    select({rectAt(0, 0), rectAt(40, 0)});
    SendLaserEvent(LE_SelectionChanged);
    window->on_actionSet_First_Target_Position_triggered();
    EXPECT_EQ(lastTitle(), QStringLiteral("Print and Cut"));
    EXPECT_FALSE(action("actionSet_First_Target_Position")->isChecked());
    // Aligning the output needs both targets: without them the mode stays off.
    for (const char *name : {"actionAlign_Output_to_Targets", "actionAlign_Output_to_Targets_no_scaling"}) {
        trigger(name);
        EXPECT_FALSE(action(name)->isChecked()) << name;
    }
    EXPECT_EQ(modalOf("actionTaper_Warp"), QStringLiteral("TaperWarpDialog"));

    // Set straight on the fake machine, so that the action meets a machine already in rotary mode
    // and answers with its message. It is reset before the dialogs below are opened.
    machine->rotary = true;
    window->on_actionRepeat_Marking_triggered();
    EXPECT_EQ(lastTitle(), QStringLiteral("Rotary mode enabled"));
    machine->rotary = false;

    EXPECT_EQ(modalOf("actionSettings"), QStringLiteral("SettingsDialog"));
    EXPECT_EQ(modalOf("actionSettingsMenu"), QStringLiteral("SettingsDialog"));
    EXPECT_EQ(modalOf("actionSettingsTool"), QStringLiteral("SettingsDialog"));
    EXPECT_EQ(modalOf("actionProfile_Manager"), QStringLiteral("ProfileManager"));

    // Logging is global to the program, so the second trigger both checks the way back and leaves
    // it switched off for other tests.
    trigger("actionEnable_Debug_Log");
    EXPECT_TRUE(DebugLogging());
    trigger("actionEnable_Debug_Log");
    EXPECT_FALSE(DebugLogging());
}

// The galvo calibration rows run their dialog on a galvo machine only.
TEST_F(CommandTableTest, NinePointCorrectionRunsOnAGalvoMachine)
{
    TableMachine *machine = connectMachine(3);
    ASSERT_NE(machine, nullptr);
    window->on_action9_Point_Correction_triggered();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "not a galvo: nothing opens";
    // The same machine now reports itself as a galvo, so the different outcome of the second call
    // comes from this property alone.
    machine->galvo = true;
    QString shown;
    onNextModal<QDialog>([&shown](QDialog *d) {
        shown = QLatin1String(d->metaObject()->className());
        d->reject();
    });
    window->on_action9_Point_Correction_triggered();
    EXPECT_EQ(shown, QStringLiteral("GalvoCorrectionWizard"));
    machine->galvo = false;
}

// Rows the table gives no work: they change nothing and ask nothing.
TEST_F(CommandTableTest, RowsThatDoNothing)
{
    // A selected shape gives the calls below something they could alter; its position, the number
    // of shapes, the undo history and the questions are compared afterwards.
    Shape *a = rectAt(0, 0);
    select({a});
    const Rect2 before = a->boundingBox();
    window->CheckLinuxArch();
    window->action_measureToolClosed(0);
    window->on_actionEdit_GameControllers_triggered();
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(a->boundingBox().x, before.x);
}

// The device controls: the bridge's rescan button follows the connection kind.
TEST(CommandTableControls, RescanButtonFollowsTheConnectionKind)
{
    FakeJobProtocol p;
    for (int kind : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(kind);
        DeviceProfile profile;
        profile.connectionKind = kind;
        const ControlStates rows = DeviceControlTable::fit(p, profile, DeviceControlTable::Options());
        // The value -1 means that no row of that name was found. It equals neither 0 nor 1, so a
        // table without the button fails instead of passing as hidden.
        int visible = -1;
        for (const ControlState &s : rows)
            if (s.name == QLatin1String("pbRescan"))
                visible = s.visible;
        EXPECT_EQ(visible, kind == 4 ? 1 : 0);
    }
    // Without a device the button must still have a row that hides it, and -1 again tells a hidden
    // button from an absent row.
    int hidden = -1;
    for (const ControlState &s : DeviceControlTable::noDevice())
        if (s.name == QLatin1String("pbRescan"))
            hidden = s.visible;
    EXPECT_EQ(hidden, 0);
}
