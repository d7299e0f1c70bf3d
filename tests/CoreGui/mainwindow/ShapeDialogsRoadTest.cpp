// The shape dialogs the window opens: arrays, offset, copy along path, optimise, measure, text,
// bar codes and fonts, each checked at the document and its undo history.
#include "WindowStepsFixture.h"

// While Optimize Selected Shapes is open the canvas shows the selection's nodes (the node
// highlight tool); afterwards the tool the user had returns.
TEST_F(WindowStepsTest, OptimizeShowsTheNodesWhileItsDialogIsOpen)
{
    Shape *r = rect("R", 0, 0);
    action("actionRectangle")->trigger();
    select({r});
    QCoreApplication::processEvents();
    auto *canvas = child<EditWindow>("ewEdit");
    int toolDuring = -1;
    onNextModal<QDialog>([&](QDialog *d) {
        toolDuring = canvas->toolId();
        d->reject();
    });
    QAction *optimize = action("actionOptimize_selected_shapes");
    ASSERT_TRUE(optimize->isEnabled());
    optimize->trigger();
    EXPECT_EQ(toolDuring, 12);
    EXPECT_EQ(canvas->toolId(), 3);
    EXPECT_TRUE(action("actionRectangle")->isChecked());
}

// The four tool dialogs that stay open beside the canvas: while one is open the canvas has the
// pan tool (the slot resizer for Resize Slots), the auto-save waits and the rest of the window is
// disabled but for the canvas (and the laser dock for the arrays); closing it gives back the
// tool, the auto-save and each widget's own state (a dock disabled for want of a machine stays so).
TEST_F(WindowStepsTest, ModelessToolDialogsKeepOnlyTheCanvasUsableUntilTheyClose)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *r = rect("R", 0, 0, 20, 20);
    auto *canvas = child<EditWindow>("ewEdit");
    const struct
    {
        const char *action;
        int toolWhileOpen;
        bool laserDockKept;
    } rows[] = {{"actionOffset", 10, false},
                {"actionCircularArray", 10, true},
                {"actionGrid_Array", 10, true},
                {"actionResize_Slots", 21, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        action("actionRectangle")->trigger();
        select({r});
        QCoreApplication::processEvents();
        // Docks that wait for a machine are disabled before; closing keeps them so.
        QHash<QWidget *, bool> before;
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            before.insert(w, w->isEnabled());
        QAction *command = action(row.action);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        QDialog *dialog = nullptr;
        for (QDialog *d : window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr) << "the dialog shows at once, without a modal loop";
        EXPECT_EQ(canvas->toolId(), row.toolWhileOpen);
        EXPECT_FALSE(window->isAutoSaveRunning());
        QStringList enabled;
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != dialog && w->isEnabled() && !w->isWindow() && !w->objectName().isEmpty())
                enabled << w->objectName();
        enabled.sort();
        QStringList kept{window->centralWidget()->objectName()};
        if (row.laserDockKept)
            kept << QStringLiteral("dwLaser");
        kept.sort();
        EXPECT_EQ(enabled, kept);
        QPointer<QDialog> gone(dialog);
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        EXPECT_EQ(canvas->toolId(), 3) << "the tool before the dialog";
        EXPECT_TRUE(window->isAutoSaveRunning());
        for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (before.contains(w))
                EXPECT_EQ(w->isEnabled(), before.value(w)) << w->objectName().toStdString();
        EXPECT_EQ(undoCount(), 0) << "a cancel records nothing";
        EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "no preview left behind";
    }
}

// The array dialogs accepted from the window: copies of a grid are one "Create Grid Array" entry
// that groups and selects them, a circular array's copies one "Create Circular Array" entry that
// selects the source with its copies, a virtual grid puts one array round its source; each undoes
// in one step. A selection that is all of one virtual array opens the grid dialog to edit it,
// from the circular array command too.
TEST_F(WindowStepsTest, ArrayDialogsAcceptedFromTheWindowAreOneEntryEach)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *r = rect("R", 0, 0);
    const auto openDialog = [&](const char *command) -> QDialog * {
        select({r});
        QCoreApplication::processEvents();
        action(command)->trigger();
        for (QDialog *d : window->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto topLevel = [] {
        QVector<Shape *> out;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            out << s;
        return out;
    };
    const auto finish = [](QDialog *d) {
        d->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    {
        SCOPED_TRACE("grid of copies");
        QDialog *d = openDialog("actionGrid_Array");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(d));
        d->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbColSpacing"))->setValue(5);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Grid Array"));
        const QVector<Shape *> shapes = topLevel();
        ASSERT_EQ(shapes.size(), 1);
        ASSERT_EQ(shapes.first()->type(), Shape::Kind_Group);
        QList<float> xs;
        for (Shape *c = static_cast<GroupShape *>(shapes.first())->firstChild(); c; c = c->nextShape())
            xs << c->boundingBox().x;
        std::sort(xs.begin(), xs.end());
        // 10 mm wide with 5 mm between: 0, 15 and 30.
        ASSERT_EQ(xs.size(), 3);
        EXPECT_NEAR(xs[0], 0.0f, 1e-3f);
        EXPECT_NEAR(xs[1], 15.0f, 1e-3f);
        EXPECT_NEAR(xs[2], 30.0f, 1e-3f);
        EXPECT_EQ(CurrentSelection->shapes, shapes);
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), QVector<Shape *>{r});
    }
    {
        SCOPED_TRACE("circular copies");
        GlobalUndoManager.clear();
        QDialog *d = openDialog("actionCircularArray");
        ASSERT_TRUE(qobject_cast<RadialArrayDialog *>(d));
        d->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(4);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Circular Array"));
        const QVector<Shape *> shapes = topLevel();
        EXPECT_EQ(shapes.size(), 4) << "the source and three copies, not grouped";
        ASSERT_EQ(CurrentSelection->count(), 4);
        EXPECT_EQ(CurrentSelection->shapes.first(), r) << "the source, then its copies";
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), QVector<Shape *>{r});
    }
    {
        SCOPED_TRACE("virtual grid, then edited");
        GlobalUndoManager.clear();
        QDialog *d = openDialog("actionGrid_Array");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(d));
        d->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click();
        d->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
        finish(d);
        ASSERT_EQ(undoCount(), 1);
        // A group of one step is that step alone, under the step's own name.
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Array"));
        ASSERT_NE(r->ownerArray, nullptr);
        EXPECT_EQ(r->ownerArray->type(), Shape::Kind_VirtualArray);
        EXPECT_EQ(static_cast<ArrayShape *>(r->ownerArray)->sources(), QVector<Shape *>{r});

        QDialog *edit = openDialog("actionCircularArray");
        ASSERT_TRUE(qobject_cast<GridArrayDialog *>(edit)) << "the array's own dialog, to edit it";
        edit->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(undoCount(), 1) << "a cancelled edit records nothing";
        ASSERT_NE(r->ownerArray, nullptr);
        action("actionUndo")->trigger();
        EXPECT_EQ(r->ownerArray, nullptr);
    }
}

// A bar code dragged out with the bar code tool opens its dialog beside the canvas: OK keeps it
// as one "Create Bar Code" step that selects it, Cancel leaves no shape and no step. Editing it
// again records one step only when something changed, and undo gives the old content back.
TEST_F(WindowStepsTest, BarCodesFromTheToolAndTheirEditsAreOneStepEach)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    GlobalPrefs->setObjSnapEnabled(false);
    GlobalPrefs->setGridSnapEnabled(false);
    const auto openDialog = [&]() -> BarCodeWidget * {
        for (BarCodeWidget *d : window->findChildren<BarCodeWidget *>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto typeContent = [](BarCodeWidget *d, const QString &text) {
        auto *line = d->findChild<QLineEdit *>(QStringLiteral("teLine"));
        auto *plain = d->findChild<QPlainTextEdit *>(QStringLiteral("teContent"));
        if (line && line->isVisible())
            line->setText(text);
        else if (plain)
            plain->setPlainText(text);
    };
    const auto close = [](BarCodeWidget *d, bool ok) {
        ok ? d->accept() : d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "kept" : "cancelled");
        action("actionCreate_BarCode")->trigger();
        dragOnCanvas(canvas, Point2(10, 10), Point2(40, 40));
        BarCodeWidget *dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "the dialog opens after the drag";
        typeContent(dialog, QStringLiteral("ZENTREL-1"));
        close(dialog, ok);
        if (!ok) {
            EXPECT_EQ(CurrentDocument->shapeCount(), 0);
            EXPECT_EQ(undoCount(), 0);
            continue;
        }
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Bar Code"));
        ASSERT_EQ(CurrentDocument->shapeCount(), 1);
        Shape *code = CurrentDocument->firstShape();
        ASSERT_EQ(code->type(), Shape::Kind_BarCode);
        EXPECT_EQ(static_cast<BarCodeShape *>(code)->content, QByteArray("ZENTREL-1"));
        EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{code});
    }
    auto *code = static_cast<BarCodeShape *>(CurrentDocument->firstShape());
    ASSERT_NE(code, nullptr);
    action("actionSelect")->trigger();
    select({code});

    // Unchanged: no step. Changed: one step, undone back to the old content.
    action("actionEdit_BarCode")->trigger();
    BarCodeWidget *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    close(dialog, true);
    EXPECT_EQ(undoCount(), 1) << "nothing changed, nothing recorded";
    action("actionEdit_BarCode")->trigger();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    typeContent(dialog, QStringLiteral("ZENTREL-2"));
    close(dialog, true);
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit BarCode Settings"));
    EXPECT_EQ(code->content, QByteArray("ZENTREL-2"));
    action("actionUndo")->trigger();
    EXPECT_EQ(code->content, QByteArray("ZENTREL-1"));
}

// Edit Text beside the canvas: while it is open the pointer only pans; Cancel gives the text back
// exactly as it was, records nothing, and the tool before the dialog returns.
TEST_F(WindowStepsTest, CancelledTextDialogRestoresTheTextAndTheTool)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto *canvas = child<EditWindow>("ewEdit");
    action("actionEditText")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    action("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->text, QStringLiteral("Hi"));
    const float height = text->height;
    const Rect2 box = text->boundingBox();
    select({text});
    const int steps = undoCount();

    action("actionEdit_Text")->trigger();
    auto *dialog = window->findChild<EditTextDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(canvas->toolId(), 10) << "the pointer pans while the text is edited";
    dialog->textEdit->selectAll();
    QTest::keyClicks(dialog->textEdit, QStringLiteral("longer text"));
    ASSERT_EQ(text->text, QStringLiteral("longer text")) << "edited live";
    dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    EXPECT_FLOAT_EQ(text->height, height);
    const Rect2 after = text->boundingBox();
    EXPECT_NEAR(after.x, box.x, 1e-4f);
    EXPECT_NEAR(after.width, box.width, 1e-4f);
    EXPECT_EQ(undoCount(), steps) << "a cancel records nothing";
    EXPECT_EQ(canvas->toolId(), 1);
    EXPECT_TRUE(action("actionSelect")->isChecked());
}

// The measure tool comes with its dialog beside the canvas: choosing another tool closes it and
// gives the window back; choosing the measure tool again makes a new one.
TEST_F(WindowStepsTest, LeavingTheMeasureToolClosesItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto shownDialog = [&]() -> MeasureToolDialog * {
        for (MeasureToolDialog *d : window->findChildren<MeasureToolDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    };
    action("actionMeasure")->trigger();
    QPointer<MeasureToolDialog> first = shownDialog();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(child<QWidget>("dwCuts")->isEnabled()) << "the window waits for the dialog";
    action("actionRectangle")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(child<EditWindow>("ewEdit")->toolId(), 3);
    EXPECT_TRUE(child<QWidget>("dwCuts")->isEnabled());

    action("actionMeasure")->trigger();
    MeasureToolDialog *second = shownDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    action("actionSelect")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownDialog(), nullptr);
}

// A font chosen for a text becomes a recent font only once it stayed in use for 3 seconds: two
// quick choices record only the second, once.
TEST_F(WindowStepsTest, OnlyAFontThatStaysInUseBecomesRecent)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    GlobalPrefs->fontFavorites = {{0, QStringLiteral("DejaVu Serif")}, {0, QStringLiteral("DejaVu Sans")}};
    emit qApp->fontDatabaseChanged();
    GlobalPrefs->fontRecents.clear();
    auto *canvas = child<EditWindow>("ewEdit");
    action("actionEditText")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    action("actionSelect")->trigger();
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_NE(text, nullptr);
    window->setSelection({text});
    auto *bar = window->findChild<QTextOptions *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->fcFont->itemText(1), QStringLiteral("DejaVu Serif"));
    ASSERT_EQ(bar->fcFont->itemText(2), QStringLiteral("DejaVu Sans"));
    GlobalPrefs->fontRecents.clear();
    bar->fcFont->setCurrentIndex(1);
    bar->fcFont->setCurrentIndex(2);
    ASSERT_EQ(text->font.name.toLower(), QStringLiteral("dejavu sans"));
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty()) << "not yet in use for long";
    // A second of use is still too short; a loaded machine only makes the 3 s timer later.
    QTest::qWait(1000);
    EXPECT_TRUE(GlobalPrefs->fontRecents.isEmpty()) << "recorded before 3 s of use";
    ASSERT_TRUE(QTest::qWaitFor([] { return !GlobalPrefs->fontRecents.isEmpty(); }, 15000));
    ASSERT_EQ(GlobalPrefs->fontRecents.size(), 1);
    EXPECT_EQ(GlobalPrefs->fontRecents.first().name.toLower(), QStringLiteral("dejavu sans"));
}

// The modal shape dialogs run with the auto-save paused and let it run again however they end.
TEST_F(WindowStepsTest, ModalShapeDialogsPauseTheAutoSave)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    PathShape *open = makePolyline({{0, 50}, {10, 50}, {10, 60}});
    open->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(open, true);
    Shape *square = rect("S", 30, 30);
    window->restartAutoSaveTimer(); // as after the first show
    const struct
    {
        const char *action;
        QVector<Shape *> selected;
        const char *dialog;
    } rows[] = {
        {"actionClose_selected_shapes_with_tolerance", {open}, "CloseShapesWidget"},
        {"actionCopy_Along_Path", {square, open}, "CopyAlongPathDialog"},
        {"actionOptimize_selected_shapes", {square}, "OptimizeShapesDialog"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        select(row.selected);
        QCoreApplication::processEvents();
        QString shown;
        bool savingWhileOpen = true;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            savingWhileOpen = window->isAutoSaveRunning();
            d->reject();
        });
        QAction *command = action(row.action);
        ASSERT_TRUE(command->isEnabled());
        ASSERT_TRUE(window->isAutoSaveRunning());
        command->trigger();
        EXPECT_EQ(shown, QLatin1String(row.dialog));
        EXPECT_FALSE(savingWhileOpen);
        EXPECT_TRUE(window->isAutoSaveRunning());
        EXPECT_EQ(undoCount(), 0);
    }
}

// Copy along path from its menu command: OK with copies records one "Copy along path" step that
// Undo takes back; OK with none (one copy: no gap on an open path) adds nothing and records no
// step that an Undo would spend on nothing. Three copies on an open path are the copied shape and
// two more.
TEST_F(WindowStepsTest, CopyAlongPathRecordsAStepOnlyForCopiesMade)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    PathShape *open = makePolyline({{0, 50}, {10, 50}, {10, 60}});
    open->cutSetting = layerCutSetting(1, false);
    CurrentDocument->addShape(open, true);
    Shape *square = rect("S", 30, 30);
    const struct
    {
        int copies;
        int made;
    } rows[] = {{1, 0}, {3, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.copies);
        GlobalUndoManager.clear();
        select({square, open});
        QCoreApplication::processEvents();
        onNextModal<QDialog>([&](QDialog *d) {
            d->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(row.copies);
            d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        });
        action("actionCopy_Along_Path")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2 + row.made);
        EXPECT_EQ(undoCount(), row.made ? 1 : 0);
        if (!row.made)
            continue;
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Copy along path"));
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    }
}

// Offset from its dialog: 2 mm with square corners around a 10 mm square makes a 14 mm square
// outward, a 6 mm one inward, both for "both"; the originals go only when asked, and the results
// are selected when asked, all in one undo entry.
TEST_F(WindowStepsTest, OffsetBuildsTheChosenOutlinesAtTheTypedDistance)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *square = rect("S", 0, 0);
    const struct
    {
        const char *direction;
        bool deleteOriginal, selectResult;
        QList<float> sides; // of the results, largest first
    } rows[] = {
        {"rbOutward", false, true, {14}},
        {"rbInward", false, true, {6}},
        {"rbBoth", true, false, {14, 6}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.direction);
        select({square});
        QCoreApplication::processEvents();
        GlobalUndoManager.clear();
        action("actionOffset")->trigger();
        OffsetDialog *dialog = nullptr;
        for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
            if (d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QNumEntry *>(QStringLiteral("sbDistance"))->setValueInUnits(2.0f, QNumEntry::Units_Millimetres);
        dialog->findChild<QAbstractButton *>(QLatin1String(row.direction))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("rbSquareCorner"))->click();
        dialog->findChild<QCheckBox *>(QStringLiteral("cbOuterOnly"))->setChecked(false);
        dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteOriginal"))->setChecked(row.deleteOriginal);
        dialog->findChild<QCheckBox *>(QStringLiteral("cbSelectResult"))->setChecked(row.selectResult);
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(undoCount(), 1);
        QList<float> sides;
        QVector<Shape *> made;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s != square) {
                made << s;
                sides << s->boundingBox().width;
                EXPECT_NEAR(s->boundingBox().width, s->boundingBox().height, 0.01f);
                EXPECT_NEAR(s->boundingBox().center().x, 5.0f, 0.01f) << "round the same centre";
            }
        std::sort(sides.begin(), sides.end(), std::greater<float>());
        ASSERT_EQ(sides.size(), row.sides.size());
        for (int i = 0; i < sides.size(); ++i)
            EXPECT_NEAR(sides[i], row.sides[i], 0.01f);
        bool originalKept = false;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            originalKept |= s == square;
        EXPECT_EQ(originalKept, !row.deleteOriginal);
        if (row.selectResult) {
            QVector<Shape *> selected = CurrentSelection->shapes;
            std::sort(selected.begin(), selected.end());
            std::sort(made.begin(), made.end());
            EXPECT_EQ(selected, made);
        }
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    }
}

// Ctrl with Offset applies the choices the dialog stored last, without a dialog: 3 mm both ways
// around a 10 mm square makes a 16 mm and a 4 mm square round its centre, in one entry.
TEST_F(WindowStepsTest, CtrlOffsetAppliesTheStoredChoicesWithoutADialog)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto shownDialogs = [&] {
        int n = 0;
        for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
            n += d->isVisible();
        return n;
    };
    const auto madeSides = [&](const QVector<Shape *> &old, float centreX) {
        QList<float> sides;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (!old.contains(s)) {
                sides << s->boundingBox().width;
                EXPECT_NEAR(s->boundingBox().center().x, centreX, 0.01f);
            }
        std::sort(sides.begin(), sides.end(), std::greater<float>());
        return sides;
    };
    // The user offsets a first square through the dialog, which stores the choices.
    Shape *first = rect("S", 0, 0);
    select({first});
    QCoreApplication::processEvents();
    action("actionOffset")->trigger();
    OffsetDialog *dialog = nullptr;
    for (OffsetDialog *d : window->findChildren<OffsetDialog *>())
        if (d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QNumEntry *>(QStringLiteral("sbDistance"))->setValueInUnits(3.0f, QNumEntry::Units_Millimetres);
    dialog->findChild<QAbstractButton *>(QStringLiteral("rbBoth"))->click();
    dialog->findChild<QAbstractButton *>(QStringLiteral("rbSquareCorner"))->click();
    dialog->findChild<QCheckBox *>(QStringLiteral("cbOuterOnly"))->setChecked(false);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteOriginal"))->setChecked(false);
    dialog->findChild<QCheckBox *>(QStringLiteral("cbSelectResult"))->setChecked(false);
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownDialogs(), 0);
    QVector<Shape *> old;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        old << s;
    ASSERT_EQ(old.size(), 3);

    // A second square, and Ctrl held on the command.
    Shape *second = rect("T", 50, 0);
    old << second;
    select({second});
    QCoreApplication::processEvents();
    const int steps = undoCount();
    KeyboardModifiers::hold(Qt::ControlModifier);
    action("actionOffset")->trigger();
    KeyboardModifiers::release();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownDialogs(), 0) << "no dialog";
    EXPECT_EQ(undoCount(), steps + 1);
    const QList<float> sides = madeSides(old, 55.0f);
    ASSERT_EQ(sides.size(), 2);
    EXPECT_NEAR(sides[0], 16.0f, 0.01f);
    EXPECT_NEAR(sides[1], 4.0f, 0.01f);
    action("actionUndo")->trigger();
    EXPECT_EQ(CurrentDocument->shapeCount(), old.size());
}
