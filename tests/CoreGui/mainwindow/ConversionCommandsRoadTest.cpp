// The conversion commands from the window: Convert to Cut, Convert to Bitmap, Trace Image
// and Adjust Image, each checked at the shapes and the plan they give.
#include "WindowStepsFixture.h"

// The test device type, registered once for the whole program.
const ProtocolDescriptor stepsMachineType(QStringLiteral("Window Steps Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new StepsMachine; });

// Convert to cut plans the selection from the job's own origin: the bounds of what the job of the
// selection outputs, through the print-and-cut alignment. The union of the shapes' boxes on the
// design once gave a start point in the wrong frame, so the plan shown began at the other shape.
TEST_F(WindowStepsTest, ConvertToCutStartsWhereTheJobOfTheSelectionStarts)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 100, 0);
    // Targets at the shapes' centres (5, 5) and (105, 5), measured at (305, 5) and (205, 5):
    // the output is turned half round about (155, 5), so x goes to 310 - x.
    machine->positionKnown = true;
    select({a});
    machine->position = Point2(305, 5);
    action("actionSet_First_Target_Position")->trigger();
    select({b});
    machine->position = Point2(205, 5);
    action("actionSet_Second_Target_Position")->trigger();
    QAction *align = action("actionAlign_Output_to_Targets");
    align->trigger();
    ASSERT_TRUE(align->isChecked());
    // Job origin at the lower right: on the output, A (300..310) holds that corner (310, 0);
    // on the design, B's box (100..110) would hold it. At the lower left (200, 0) B is nearest.
    // Without "Optimize Cut Path" the plan keeps the document's order.
    const struct
    {
        const char *corner;
        bool optimize;
        float firstX, secondX;
    } rows[] = {{"rb_BR", true, 300, 200}, {"rb_BL", true, 200, 300}, {"rb_BL", false, 300, 200}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.corner) + (row.optimize ? " optimised" : " in document order"));
        // The job origin of the laser panel (the numeric bar has an origin chooser of its own)
        // is chosen while the job starts from the head; aligning to the targets then starts it
        // from absolute coordinates, keeping the origin.
        align->trigger();
        ASSERT_FALSE(align->isChecked());
        auto *startFrom = child<QComboBox>("cbCutOrigin");
        startFrom->setCurrentIndex(startFrom->findData(0));
        auto *corner = child<QWidget>("owJobOrigin")->findChild<QAbstractButton *>(QLatin1String(row.corner));
        ASSERT_NE(corner, nullptr);
        ASSERT_TRUE(corner->isEnabled());
        corner->click();
        ASSERT_EQ(GlobalPrefs->alignV(), 2) << "a bottom corner";
        align->trigger();
        ASSERT_TRUE(align->isChecked());
        child<QCheckBox>("cbOptimize")->setChecked(row.optimize);
        select({a, b});
        GlobalUndoManager.clear();
        action("actionConvert_to_cut")->trigger();
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Cut Path"));
        Shape *last = CurrentDocument->lastShape();
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->type(), Shape::Kind_Group);
        QVector<Shape *> plan;
        for (Shape *c = static_cast<GroupShape *>(last)->firstChild(); c; c = c->nextShape())
            plan << c;
        ASSERT_EQ(plan.size(), 2);
        EXPECT_NEAR(plan.first()->boundingBox().x, row.firstX, 0.01f);
        EXPECT_NEAR(plan.last()->boundingBox().x, row.secondX, 0.01f);
        EXPECT_EQ(plan.first()->cutSetting, layerCutSetting(1, false)) << "back on its palette layer";
        action("actionUndo")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    }

    // The rubber band goes round the output too, where the aligned job puts the shapes.
    select({a, b});
    GlobalUndoManager.clear();
    action("actionRubber_band_outline_from_selection")->trigger();
    ASSERT_EQ(undoCount(), 1);
    ASSERT_EQ(CurrentSelection->count(), 1);
    const Rect2 hull = CurrentSelection->shapes.first()->boundingBox();
    EXPECT_NEAR(hull.x, 200.0f, 0.05f);
    EXPECT_NEAR(hull.width, 110.0f, 0.05f);
    window->on_actionReset_Print_Cut_triggered();
}

// Trace Image works on the first selected shape only when it is a bitmap; its dialog is a window
// of its own and the auto-save waits for it; with the dialog's delete option the bitmap goes and
// the traced group comes in one undo step, which undo reverts.
TEST_F(WindowStepsTest, TraceImageNeedsABitmapFirstAndMayReplaceItInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Three black squares side by side on white, 90 x 30 pixels.
    QImage logo(90, 30, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int i = 0; i < 3; ++i)
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x)
                logo.setPixel(30 * i + x, y, qRgb(0, 0, 0));
    auto *bitmap = new BitmapShape;
    bitmap->setImage(logo, false, false, false);
    bitmap->cutSetting = layerCutSetting(1, true);
    CurrentDocument->addShape(bitmap, true);
    Shape *other = rect("R", 200, 0);
    const auto inDocument = [](const Shape *shape) {
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s == shape)
                return true;
        return false;
    };

    int dialogs = 0;
    bool deleteAsked = false, ownWindow = false, savingWhileOpen = true;
    window->restartAutoSaveTimer(); // as after the first show
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *dialog = qobject_cast<TraceImageDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->tracesRun() < 1)
            return;
        ++dialogs;
        // A dialog's own type (Qt::Dialog) includes the Qt::Window bit: compare the whole type.
        ownWindow = dialog->windowType() == Qt::Window && dialog->parentWidget() == window.get();
        savingWhileOpen = window->isAutoSaveRunning();
        auto *remove = dialog->findChild<QCheckBox *>(QStringLiteral("cbDeleteImageAfterTrace"));
        if (remove && deleteAsked)
            remove->setChecked(true);
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    answer.start(20);

    select({other, bitmap});
    action("actionTrace_Image")->trigger();
    EXPECT_EQ(dialogs, 0) << "the bitmap is not the first selected shape";
    EXPECT_EQ(undoCount(), 0);

    select({bitmap});
    deleteAsked = true;
    GlobalUndoManager.clear();
    action("actionTrace_Image")->trigger();
    answer.stop();
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(ownWindow) << "a window of its own over the main window";
    EXPECT_FALSE(savingWhileOpen);
    EXPECT_TRUE(window->isAutoSaveRunning());
    ASSERT_EQ(undoCount(), 1);
    EXPECT_FALSE(inDocument(bitmap)) << "asked to go";
    ASSERT_EQ(CurrentSelection->count(), 1);
    auto *group = static_cast<GroupShape *>(CurrentSelection->shapes.first());
    ASSERT_EQ(group->type(), Shape::Kind_Group);
    EXPECT_TRUE(inDocument(group));
    EXPECT_EQ(group->leafShapes().size(), 3);
    EXPECT_EQ(group->firstChild()->cutSetting, currentLayerCutSetting(false)) << "on the current layer";
    action("actionUndo")->trigger();
    EXPECT_TRUE(inDocument(bitmap));
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
}

// Convert to Bitmap replaces the selection, locked shapes included, with the bitmap in one step;
// undo brings the shapes back as they were, still locked.
TEST_F(WindowStepsTest, ConvertToBitmapReplacesLockedShapesToo)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *a = rect("A", 0, 0);
    Shape *locked = rect("L", 20, 0);
    locked->setUser(Shape::locked, true);
    select({a, locked});
    QCoreApplication::processEvents();
    bool shown = false;
    onNextModal<ConvertToBitmapDialog>([&](ConvertToBitmapDialog *d) {
        shown = true;
        d->accept();
    });
    QAction *convert = action("actionConvert_to_Bitmap");
    ASSERT_TRUE(convert->isEnabled());
    convert->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Convert shapes to bitmap"));
    ASSERT_EQ(CurrentDocument->shapeCount(), 1) << "the locked shape did not stay behind";
    EXPECT_EQ(CurrentDocument->firstShape()->type(), Shape::Kind_Bitmap);
    action("actionUndo")->trigger();
    EXPECT_EQ(topLevel(), (QStringList{"A", "L"}));
    EXPECT_TRUE(locked->testUser(Shape::locked));
}

// Adjust Image on a picture whose layer passes the image through explains why and opens no
// dialog; otherwise the dialog runs with the auto-save paused, and a cancel records nothing and
// lets the auto-save run again.
TEST_F(WindowStepsTest, AdjustImageExplainsPassThroughAndPausesTheAutoSave)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    BitmapShape *bitmap = addBitmap(1);
    select({bitmap});
    QCoreApplication::processEvents();
    window->restartAutoSaveTimer(); // as after the first show
    ASSERT_TRUE(window->isAutoSaveRunning());
    const struct
    {
        bool passThrough;
        bool dialog;
    } rows[] = {{true, false}, {false, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.passThrough ? "pass-through" : "plain layer");
        bitmap->cutSetting->passThrough = row.passThrough;
        const int asked = script.questions().size();
        bool opened = false, savingWhileOpen = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                savingWhileOpen = window->isAutoSaveRunning();
                d->reject();
            }
        });
        watch.start(10);
        QAction *adjust = action("actionAdjust_Image");
        ASSERT_TRUE(adjust->isEnabled());
        adjust->trigger();
        watch.stop();
        EXPECT_EQ(opened, row.dialog);
        if (row.passThrough) {
            ASSERT_EQ(script.questions().size(), asked + 1);
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Pass-through enabled"));
            EXPECT_EQ(script.questions().last().text,
                      QStringLiteral("The settings layer for this image has Pass-Through mode enabled\nPlease "
                                     "disable Pass-Through on the layer before adjusting the image."));
        } else {
            EXPECT_EQ(script.questions().size(), asked) << "no message";
            EXPECT_FALSE(savingWhileOpen);
        }
        EXPECT_TRUE(window->isAutoSaveRunning());
        EXPECT_EQ(undoCount(), 0);
    }
    bitmap->cutSetting->passThrough = false;
}

// Convert to cut shows the plan as the machine would cut it: where the controller cannot pause
// at once and the device keeps fast pausing on, long lines are cut into pieces of 0.1 s at the
// layer's speed (20 mm/s: 2 mm, so each 10 mm side of a square in five).
TEST_F(WindowStepsTest, ConvertToCutSplitsLinesForFastPausing)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    Shape *square = rect("S", 0, 0);
    CutSetting *layer = layerCutSetting(1, false);
    const float speedBefore = layer->subLayers[0].speed;
    layer->subLayers[0].speed = 20.0f;
    const struct
    {
        const char *what;
        bool fastPausing, pausesNatively;
        int lines;
    } rows[] = {{"fast pausing", true, false, 20},
                {"fast pausing off for the device", false, false, 4},
                {"a controller that pauses by itself", true, true, 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        profile->SetBool("FastPausing", row.fastPausing);
        machine->pausesNatively = row.pausesNatively;
        select({square});
        GlobalUndoManager.clear();
        action("actionConvert_to_cut")->trigger();
        ASSERT_EQ(undoCount(), 1);
        auto *plan = static_cast<GroupShape *>(CurrentDocument->lastShape());
        ASSERT_EQ(plan->type(), Shape::Kind_Group);
        ASSERT_EQ(plan->childCount(), 1);
        Shape *cut = plan->firstChild();
        ASSERT_EQ(cut->type(), Shape::Kind_Path);
        EXPECT_EQ(static_cast<PathShape *>(cut)->prims.size(), row.lines);
        action("actionUndo")->trigger();
    }
    layer->subLayers[0].speed = speedBefore;
}

// Convert to Bitmap draws the copies of a virtual array whose source is selected: the picture
// of a 10 mm square in a 3-column array with 5 mm gaps is 40 mm wide (10 + 5 + 10 + 5 + 10).
TEST_F(WindowStepsTest, ConvertToBitmapDrawsTheArrayOfASelectedSource)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    Shape *r = rect("R", 0, 0);
    select({r});
    QCoreApplication::processEvents();
    action("actionGrid_Array")->trigger();
    GridArrayDialog *grid = nullptr;
    for (GridArrayDialog *d : window->findChildren<GridArrayDialog *>())
        if (d->isVisible())
            grid = d;
    ASSERT_NE(grid, nullptr);
    grid->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click();
    grid->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
    grid->findChild<QDoubleSpinBox *>(QStringLiteral("sbColSpacing"))->setValue(5);
    grid->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(r->ownerArray, nullptr);

    select({r});
    QCoreApplication::processEvents();
    GlobalUndoManager.clear();
    onNextModal<ConvertToBitmapDialog>([](ConvertToBitmapDialog *d) { d->accept(); });
    action("actionConvert_to_Bitmap")->trigger();
    ASSERT_EQ(undoCount(), 1);
    Shape *bitmap = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        if (s->type() == Shape::Kind_Bitmap)
            bitmap = s;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->boundingBox().width, 40.0f, 0.5f);
    EXPECT_NEAR(bitmap->boundingBox().height, 10.0f, 0.5f);
}

// Convert to Bitmap draws as the canvas shows: in the filled view a square on a fill layer is
// filled, in the wireframe view only its outline is drawn.
TEST_F(WindowStepsTest, ConvertToBitmapFollowsTheFilledView)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    CutSetting *fill = layerCutSetting(2, false);
    const int typeBefore = fill->subLayers[0].type;
    fill->subLayers[0].type = 1; // fill
    const struct
    {
        const char *view;
        bool filledCentre;
    } rows[] = {{"actionView_Filled_Smooth", true}, {"actionView_Wireframe_Smooth", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.view);
        action(row.view)->trigger();
        auto *square = new RectShape(20, 20);
        square->translate(Point2(10, 10));
        square->cutSetting = fill;
        CurrentDocument->addShape(square, true);
        select({square});
        QCoreApplication::processEvents();
        GlobalUndoManager.clear();
        onNextModal<ConvertToBitmapDialog>([](ConvertToBitmapDialog *d) { d->accept(); });
        action("actionConvert_to_Bitmap")->trigger();
        ASSERT_EQ(undoCount(), 1);
        auto *bitmap = static_cast<BitmapShape *>(CurrentDocument->firstShape());
        ASSERT_EQ(bitmap->type(), Shape::Kind_Bitmap);
        ASSERT_NE(bitmap->sourceImage, nullptr);
        const QImage &image = *bitmap->sourceImage;
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        const bool dark = qAlpha(centre) > 128 && qGray(centre) < 200;
        EXPECT_EQ(dark, row.filledCentre) << qGray(centre) << " alpha " << qAlpha(centre);
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        GlobalUndoManager.clear();
    }
    fill->subLayers[0].type = typeBefore;
}
