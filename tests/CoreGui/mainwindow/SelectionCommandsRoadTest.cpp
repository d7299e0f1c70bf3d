// Selection and editing commands from the window's actions, keys and tool buttons:
// walking the selection, deleting by menu and by keys, and the tool a command leaves.
#include "WindowStepsFixture.h"

// Each tool button sets its tool on the canvas and is the only tool checked; the radius entry of
// the round-corners tool is usable only with that tool, the position-laser tool alone arms the
// return to the selection tool, and the line and node tools give the canvas the keyboard at once.
TEST_F(WindowStepsTest, ToolButtonsSetTheCanvasToolAndCheckOnlyTheirButton)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    window->activateWindow();
    const struct
    {
        const char *action;
        int id;
    } tools[] = {{"actionSelect", 1},         {"actionDraw_Lines", 2},    {"actionRectangle", 3},
                 {"actionEllipse", 4},        {"actionPolygon", 5},       {"actionEditText", 6},
                 {"actionPosition_Laser", 7}, {"actionRound_Corners", 8}, {"actionPan_Drag_View", 10},
                 {"actionEditNodes", 11},     {"actionStart_Points", 13}, {"actionScissors", 18},
                 {"actionAddTabs", 19},       {"actionSelect", 1}};
    auto *canvas = child<EditWindow>("ewEdit");
    ASSERT_NE(canvas, nullptr);
    QWidget *radiusEntry = nullptr;
    for (QWidget *w : child<QToolBar>("tbBoolTools")->findChildren<QWidget *>())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("QNumEntry"))
            radiusEntry = w;
    ASSERT_NE(radiusEntry, nullptr);
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.action);
        tree()->setFocus(); // the keys elsewhere before the tool is chosen
        action(tool.action)->trigger();
        EXPECT_EQ(canvas->toolId(), tool.id);
        QStringList checked;
        for (const auto &other : tools)
            if (action(other.action)->isChecked() && !checked.contains(QLatin1String(other.action)))
                checked << QLatin1String(other.action);
        EXPECT_EQ(checked, QStringList{QLatin1String(tool.action)});
        EXPECT_EQ(radiusEntry->isEnabled(), tool.id == 8);
        // Only the position-laser tool arms the 15 s return to the selection tool.
        EXPECT_EQ(window->toolReturn().timeoutMs(), tool.id == 7 ? 15000 : 0);
        if (tool.id == 2 || tool.id == 11)
            EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->hasFocus(); }, 30000)) << "the canvas takes the keys";
    }
}

// Select Next and Previous (Tab, Shift+Tab) walk the document's top-level order and wrap; the
// selection's own order does not count.
TEST_F(WindowStepsTest, SelectNextAndPreviousWalkTheDocumentFromTheWindow)
{
    window->action_selectNext();
    EXPECT_EQ(undoCount(), 0) << "an empty document adds nothing";
    Shape *a = rect("A", 0, 0), *b = rect("B", 20, 0), *c = rect("C", 40, 0);
    const struct
    {
        const char *what;
        QVector<Shape *> before;
        bool next;
        Shape *after;
    } rows[] = {
        {"next of nothing is the first", {}, true, a},
        {"previous of nothing is the last", {}, false, c},
        {"next of the last wraps", {c}, true, a},
        {"previous of the first wraps", {a}, false, c},
        {"next starts after the last selected in document order", {b, a}, true, c},
        {"previous starts before the first selected", {c, b}, false, a},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select(row.before);
        GlobalUndoManager.clear();
        row.next ? window->action_selectNext() : window->action_selectPrev();
        EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{row.after});
        EXPECT_EQ(undoCount(), 1);
    }

    // Only a member of a group selected: no top-level shape to start from, nothing happens.
    auto *member = new RectShape(5, 5);
    member->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(groupOf({member}), true);
    select({member});
    GlobalUndoManager.clear();
    window->action_selectNext();
    window->action_selectPrev();
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{member});
}

// Select Open Shapes looks inside groups too; an open member is taken out of its group so that
// it can be worked on, in the same undo entry, and undo puts it back.
TEST_F(WindowStepsTest, SelectOpenShapesTakesOpenMembersOutOfTheirGroups)
{
    PathShape *loose = makePolyline({{0, 50}, {10, 50}});
    loose->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(loose, true);
    PathShape *member = makePolyline({{0, 80}, {10, 80}});
    member->cutSetting = layerCutSetting(1, false);
    auto *closedMember = new RectShape(10, 10);
    closedMember->cutSetting = layerCutSetting(1, false);
    GroupShape *group = groupOf({member, closedMember});
    CurrentDocument->addShape(group, true);
    rect("R", 40, 0);
    GlobalUndoManager.clear();
    action("actionSelect_open_vectors")->trigger();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select open shapes"));
    EXPECT_EQ(CurrentSelection->shapes, (QVector<Shape *>{loose, member}));
    EXPECT_EQ(member->parent, nullptr) << "out of its group";
    EXPECT_EQ(closedMember->parent, group);
    action("actionUndo")->trigger();
    EXPECT_EQ(member->parent, group);
    EXPECT_TRUE(CurrentSelection->shapes.isEmpty());
}

// The window's editing commands follow the selection as it changes: what a selection allows is
// enabled, the rest disabled; while a canvas tool is in the middle of an edit only Copy, the lock
// commands and the laser moves stay usable.
TEST_F(WindowStepsTest, EditingCommandsFollowTheSelectionAndABusyTool)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 20, 0);
    Shape *c = rect("C", 40, 0);
    Shape *locked = rect("L", 60, 0);
    locked->setUser(Shape::locked, true);
    auto *bitmap = new BitmapShape;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    bitmap->setImage(image, false, false, false);
    bitmap->cutSetting = layerCutSetting(1, true);
    CurrentDocument->addShape(bitmap, true);

    const struct
    {
        const char *what;
        QVector<Shape *> selected;
        QStringList enabled;
        QStringList disabled;
    } rows[] = {
        {"nothing", {}, {"actionFrame_Selection"}, {"actionCopy", "actionDelete", "actionFlip_Horizontal", "actionGroup"}},
        {"one shape",
         {a},
         {"actionCopy", "actionDelete", "actionFlip_Horizontal", "actionOffset", "actionMove_to_Page_Center",
          "actionConvert_to_Path"},
         {"actionAlign_Left", "actionGroup", "actionTrace_Image", "actionUnlock_Selected_Shapes"}},
        {"two shapes",
         {a, b},
         {"actionAlign_Left", "actionGroup", "actionBoolean_Tools", "actionUnion", "actionMake_same_width"},
         {"actionDistribute_Horizontal_Centered", "actionSet_First_Target_Position"}},
        {"three shapes", {a, b, c}, {"actionDistribute_Horizontal_Centered"}, {"actionBoolean_Tools"}},
        {"only a locked shape",
         {locked},
         {"actionCopy", "actionDelete", "actionUnlock_Selected_Shapes"},
         {"actionFlip_Horizontal", "actionRotate_90_Clockwise", "actionDock_Left", "actionMove_to_Page_Center",
          "actionLock_Selected_Shapes"}},
        {"a bitmap",
         {bitmap},
         {"actionTrace_Image", "actionAdjust_Image", "actionRefresh_Image"},
         {"actionOffset", "actionConvert_to_Path", "actionResize_Slots"}},
    };
    const auto states = [&](const QStringList &names, bool on) {
        QStringList wrong;
        for (const QString &n : names)
            if (QAction *act = child<QAction>(n.toLatin1().constData()); !act || act->isEnabled() != on)
                wrong << n;
        return wrong;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select(row.selected);
        QCoreApplication::processEvents();
        EXPECT_EQ(states(row.enabled, true), QStringList()) << "should be enabled";
        EXPECT_EQ(states(row.disabled, false), QStringList()) << "should be disabled";
    }

    // The line tool holds the button down: a selection changed meanwhile leaves only the
    // commands that cannot disturb the edit.
    action("actionDraw_Lines")->trigger();
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint p = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
    select({a, b});
    QCoreApplication::processEvents();
    EXPECT_EQ(states({"actionCopy", "actionLock_Selected_Shapes", "actionMove_Laser_to_Selection_Center",
                      "actionFrame_Selection"},
                     true),
              QStringList());
    EXPECT_EQ(states({"actionDelete", "actionDuplicate", "actionAlign_Left", "actionGroup", "actionFlip_Horizontal",
                      "actionOffset"},
                     false),
              QStringList());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
}

// Delete leaves locked shapes where they are and says so once, and waits while a canvas tool is
// in the middle of an edit.
TEST_F(WindowStepsTest, DeleteKeepsLockedShapesWarnsOnceAndWaitsForABusyTool)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *a = rect("A", 0, 0);
    Shape *locked = rect("L", 20, 0);
    locked->setUser(Shape::locked, true);
    const auto warnings = [&] {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            if (q.title == QLatin1String("Locked shapes")) {
                EXPECT_EQ(q.text, QStringLiteral("Some shapes in your selection are locked.\nTo delete, select the "
                                                 "shapes, right-click, choose 'Unlock Selected Shapes'\nThen you "
                                                 "can delete them as usual."));
                ++n;
            }
        return n;
    };
    ASSERT_TRUE(GlobalPrefs->showLockedShapesWarning);

    select({a, locked});
    QCoreApplication::processEvents();
    action("actionDelete")->trigger();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(topLevel(), QStringList{"L"});
    EXPECT_EQ(warnings(), 1);
    EXPECT_FALSE(GlobalPrefs->showLockedShapesWarning) << "shown once";

    select({locked});
    QCoreApplication::processEvents();
    action("actionDelete")->trigger();
    EXPECT_EQ(undoCount(), 2) << "an entry that removes nothing";
    EXPECT_EQ(topLevel(), QStringList{"L"});
    EXPECT_EQ(warnings(), 1);

    // Busy: the line tool holds its button down over the canvas.
    action("actionUndo")->trigger();
    action("actionUndo")->trigger();
    ASSERT_EQ(topLevel(), (QStringList{"A", "L"})) << "back in its place";
    action("actionDraw_Lines")->trigger();
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint p = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
    select({a});
    const int steps = undoCount();
    window->deleteSelection(false);
    EXPECT_EQ(undoCount(), steps) << "the tool keeps the key";
    EXPECT_TRUE(topLevel().contains(QStringLiteral("A")));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
}

// Delete and Backspace take the selection out wherever the focus is, keys only, unless a box
// that takes typed text holds the focus: the key is then the box's. They once did nothing
// unless the canvas had the focus, and no key gave it the focus.
TEST_F(WindowStepsTest, DeleteKeysActOnTheSelectionUnlessABoxTakesTheText)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    rect("A", 0, 0);
    rect("B", 20, 0);
    const struct
    {
        const char *focus;
        Qt::Key key;
        bool deletes;
    } rows[] = {
        {"tvCutSettings", Qt::Key_Delete, true},
        {"pbDevices", Qt::Key_Backspace, true},
        {"ewEdit", Qt::Key_Delete, true},
        {"sbCurrent", Qt::Key_Delete, false}, // the variable text's number
        {"sbCurrent", Qt::Key_Backspace, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus) + (row.key == Qt::Key_Delete ? " Delete" : " Backspace"));
        auto *holder = window->findChild<QWidget *>(QLatin1String(row.focus));
        ASSERT_NE(holder, nullptr);
        holder->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == holder; }, 30000));
        // Select All by its key, then the delete key, both to whatever holds the focus; in a
        // box that takes text, Ctrl+A selects the box's text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(CurrentSelection->count(), row.deletes ? 2 : 0);
        if (!row.deletes)
            select({CurrentDocument->firstShape()});
        QTest::keyClick(QApplication::focusWidget(), row.key);
        EXPECT_EQ(CurrentDocument->shapeCount(), row.deletes ? 0 : 2);
        EXPECT_EQ(QApplication::focusWidget(), holder) << "the focus stays where it was";
        if (row.deletes) {
            action("actionUndo")->trigger();
            ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        }
        SetCurrentSelection({});
        QCoreApplication::processEvents();
    }
}

// The arrows nudge the selection, keys only, also while the focus is not on the canvas, and Escape
// with no focus deselects it; an arrow the cut-layer list steps with, or lets pass at its last row,
// stays the list's, Escape there gives the canvas the keys and keeps the selection, and a box that
// takes text keeps Escape.
TEST_F(WindowStepsTest, ArrowsAndEscapeActOnTheSelectionUnlessTheFocusUsesThem)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    GlobalPrefs->normalMoveIncrement = 3.0f;
    Shape *a = rect("A", 0, 0);
    const struct
    {
        const char *focus; // none: no widget holds the focus
        Qt::Key key;
        float x, y;    // the shape's lower-left corner after the key
        bool selected; // after the key
    } rows[] = {
        {nullptr, Qt::Key_Right, 3.0f, 0.0f, true},
        {nullptr, Qt::Key_Up, 0.0f, 3.0f, true},
        {"ewEdit", Qt::Key_Left, -3.0f, 0.0f, true},
        {"tvCutSettings", Qt::Key_Down, 0.0f, 0.0f, true}, // after End: past the list's last row
        {"tvCutSettings", Qt::Key_Escape, 0.0f, 0.0f, true},
        {nullptr, Qt::Key_Escape, 0.0f, 0.0f, false},
        {"sbCurrent", Qt::Key_Escape, 0.0f, 0.0f, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus ? row.focus : "no focus") + " key " + std::to_string(row.key));
        if (row.focus) {
            auto *holder = window->findChild<QWidget *>(QLatin1String(row.focus));
            ASSERT_NE(holder, nullptr);
            holder->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == holder; }, 30000));
        } else if (QWidget *had = QApplication::focusWidget()) {
            had->clearFocus();
            ASSERT_EQ(QApplication::focusWidget(), nullptr);
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (!CurrentSelection->contains(a)) // a box that takes text keeps Ctrl+A
            select({a});
        if (row.key == Qt::Key_Down)
            QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, row.key);
        EXPECT_NEAR(a->boundingBox().x, row.x, 1e-3f);
        EXPECT_NEAR(a->boundingBox().y, row.y, 1e-3f);
        EXPECT_EQ(CurrentSelection->contains(a), row.selected);
        if (row.x != 0.0f || row.y != 0.0f)
            action("actionUndo")->trigger();
        ASSERT_NEAR(a->boundingBox().x, 0.0f, 1e-3f);
        ASSERT_NEAR(a->boundingBox().y, 0.0f, 1e-3f);
        SetCurrentSelection({});
        QCoreApplication::processEvents();
    }
}
