/*
 * Drives PreviewDialog through its named child widgets and checks the slider, the simulation view,
 * the stored preferences and the answer left for the caller. Most tests use a plan of known
 * duration in which one slider tick stands for 5 ms, so positions translate into exact times.
 * Playback is mostly advanced by direct calls with a number of milliseconds, while one test lets
 * the real timer run. Where a test needs the replay to reach the slider position, it calls grab(),
 * which paints the view without showing it. The plan fixture owns the preferences behind
 * GlobalPrefs, so it has to be built before the dialog and outlive it.
 */
#include "PreviewDialog.h"

#include "CutTimeEstimator.h"
#include "DialogScript.h"
#include "KeyboardModifiers.h"
#include "NamedChild.h"
#include "PreviewPlans.h"
#include "ProgramPointers.h"
#include "RecordingGalvoProtocol.h"
#include "SimulationWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A plan of one 1000 mm line at 100 mm/s with an acceleration so high that the ramps take
// no measurable time: 10.0 s, 2001 ticks.
struct TenSecondPlan : HandPlan
{
    TenSecondPlan()
    {
        add(makePolyline({{0, 0}, {1000, 0}}), layer(100.0f));
        // The limits are set before the plan is handed over, so that they are in place when the
        // job is timed. The speed limit of 5000 lies far above the layer's 100 mm/s and does not
        // slow the line: 1000 mm / 100 mm/s = 10 s.
        dialog.view()->estimator().settings.maxAccelX = 1e9f;
        dialog.view()->estimator().settings.maxAccelY = 1e9f;
        dialog.view()->estimator().settings.maxSpeedX = 5000.0f;
        dialog.setCutPlan(&plan, Point2());
    }
    QSlider *progress() { return namedChild<QSlider>(&dialog, "hsProgress"); }
    // As a member of the derived struct, the dialog is built after the HandPlan constructor has
    // set GlobalPrefs and is destroyed before the HandPlan destructor clears it.
    PreviewDialog dialog;
};

} // namespace

// Fractions are cut off, not rounded: 59.99 s stays 0:59. An hour part appears once it is needed:
// 3599 s is still 59:59, while 3725 s = 3600 + 2 * 60 + 5 gives 1:02:05.
TEST(PreviewDialog, FormatDuration)
{
    const struct
    {
        float seconds;
        const char *text;
    } rows[] = {{0.0f, "0:00"}, {59.99f, "0:59"}, {75.9f, "1:15"}, {3599.0f, "59:59"}, {3725.0f, "1:02:05"}};
    for (const auto &row : rows)
        EXPECT_EQ(FormatDuration(row.seconds), QLatin1String(row.text)) << row.seconds;
}

TEST(PreviewDialog, TenSecondsIs2001TicksWithPageStep20)
{
    TenSecondPlan f;
    // 10 s in steps of 5 ms make 2000 intervals, and one more tick gives 2001. The page step of 20
    // ticks is a hundredth of that, rounded down.
    EXPECT_EQ(f.dialog.jobTicks(), 2001);
    EXPECT_EQ(f.progress()->maximum(), 2001);
    EXPECT_EQ(f.progress()->pageStep(), 20);
    // A new plan opens with the slider at its end, where nothing is left to run, so the button for
    // starting from here is off.
    EXPECT_EQ(f.progress()->value(), 2001);
    EXPECT_FALSE(namedChild<QPushButton>(&f.dialog, "pbRunFromHere")->isEnabled());
    EXPECT_EQ(namedChild<QLabel>(&f.dialog, "lblCutStats")->text(),
              QStringLiteral("Cut distance: 1000 mm (~0:10)   Rapid moves: 0 mm (~0:00)   Total time estimated: 0:10"));
    // Moving back enables "Start here" and shows the time.
    f.progress()->setValue(300);
    EXPECT_TRUE(namedChild<QPushButton>(&f.dialog, "pbRunFromHere")->isEnabled());
    // Tick 300 is 300 * 5 ms = 1.5 s, shown as 0:01 because the fraction is dropped.
    EXPECT_EQ(namedChild<QLabel>(&f.dialog, "lblTime")->text(), QStringLiteral("0:01"));
}

TEST(PreviewDialog, SpeedSliderFactorsTextsAndTickAdvance)
{
    const struct
    {
        int value;
        float factor;
        const char *text;
        int advance; // ticks per 50 ms
    } rows[] = {
        {-3, 0.1f, "/ 10", 1}, {-2, 0.2f, "/ 5", 2}, {-1, 0.5f, "/ 2", 5},  {0, 1.0f, "x 1", 10},
        {1, 2.0f, "x 2", 20},  {2, 5.0f, "x 5", 50}, {3, 10.0f, "x 10", 100}, {4, 20.0f, "x 20", 200},
        {5, 40.0f, "x 40", 400},
    };
    TenSecondPlan f;
    auto *speed = namedChild<QSlider>(&f.dialog, "hsPlaySpeed");
    EXPECT_EQ(speed->minimum(), -3);
    EXPECT_EQ(speed->maximum(), 5);
    for (const auto &row : rows) {
        // QSlider signals a new value just when it differs from the old one. Going through another
        // value first makes sure that the next line is a real change.
        speed->setValue(row.value == 0 ? 1 : 0);
        speed->setValue(row.value);
        EXPECT_FLOAT_EQ(f.dialog.speedFactor(), row.factor) << row.value;
        EXPECT_EQ(namedChild<QLabel>(&f.dialog, "lblPlaySpeed")->text(), QLatin1String(row.text)) << row.value;
        // At factor 1, 50 ms are 10 ticks; factor 0.1 gives 1 and factor 40 gives 400. Starting at
        // 100, the largest step ends at 500, well short of the job's end at 2001. Play is not
        // pressed here: advancePlayback moves the slider by itself.
        f.progress()->setValue(100);
        f.dialog.advancePlayback(50);
        EXPECT_EQ(f.progress()->value(), 100 + row.advance) << row.value;
    }
}

TEST(PreviewDialog, PlayFromTheEndStartsAgainAndStopsAtTheEnd)
{
    TenSecondPlan f;
    auto *play = namedChild<QPushButton>(&f.dialog, "pbPlay");
    // The slider stands at the end after loading, so this first press goes back to 0. The later
    // press at 1500 must not do so.
    play->click();
    EXPECT_TRUE(f.dialog.playing());
    EXPECT_EQ(f.progress()->value(), 0);
    EXPECT_EQ(play->text(), QStringLiteral("Pause"));
    EXPECT_EQ(f.dialog.view()->progress(), 0);

    // Pause, move the slider by hand, play on from there.
    play->click();
    EXPECT_FALSE(f.dialog.playing());
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    f.progress()->setValue(1500);
    play->click();
    EXPECT_EQ(f.progress()->value(), 1500);

    // Past the end: the slider stops at the job's end and playback stops.
    f.dialog.advancePlayback(60000);
    // From 1500 there are 501 ticks left. At factor 1, 60000 ms would be 12000 ticks, so the
    // position has to be clamped to the maximum.
    EXPECT_EQ(f.progress()->value(), 2001);
    EXPECT_FALSE(f.dialog.playing());
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
}

TEST(PreviewDialog, RealTimerPlaybackReachesTheView)
{
    TenSecondPlan f;
    namedChild<QSlider>(&f.dialog, "hsPlaySpeed")->setValue(5);
    namedChild<QPushButton>(&f.dialog, "pbPlay")->click();
    // The wait runs the event loop, which the playback timer needs, and returns as soon as the
    // slider has moved; 30 s is just the upper limit. No events run after it, so the timer cannot
    // move either value between the two reads below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.progress()->value() > 0; }, 30000));
    EXPECT_EQ(f.dialog.view()->progress(), f.progress()->value());
}

TEST(PreviewDialog, SliderBackwardsRewindsForwardsKeepsTheDrawing)
{
    TenSecondPlan f;
    f.dialog.view()->resize(200, 200);
    // Painting replays the plan up to the slider position, here the end, so the move to 1000 below
    // is a step backwards.
    f.dialog.view()->grab();
    ASSERT_TRUE(f.dialog.view()->caughtUp());
    f.progress()->setValue(1000);
    // Rewound: the estimator is back at the plan's start.
    int a = -1, b = -1, c = -1;
    EXPECT_FALSE(f.dialog.view()->caughtUp());
    // The slider move alone does not replay anything; this paint brings the estimator forward
    // again from the start to tick 1000, which is 5 s into the job.
    f.dialog.view()->grab();
    ASSERT_TRUE(f.dialog.view()->estimator().currentSegmentInfo(a, b, c));
    const float at1000 = f.dialog.view()->estimator().elapsed;
    // No paint follows this move, so an unchanged elapsed time shows that going forwards did not
    // rewind the estimator. A rewind would have set it back.
    f.progress()->setValue(1500);
    // Forwards: the replay goes on from where it stood.
    EXPECT_FLOAT_EQ(f.dialog.view()->estimator().elapsed, at1000);
}

// Inversion turns on when negative images outnumber the other layers: 3 against 1 and 1 against 0
// do, while 2 against 2 is a tie and does not.
TEST(PreviewDialog, NegativeImageLayersTurnInvertOn)
{
    const struct
    {
        const char *name;
        int negativeImages, vectors;
        bool invert;
    } rows[] = {
        {"three negative images and one vector", 3, 1, true},
        {"two and two", 2, 2, false},
        {"one negative image alone", 1, 0, true},
        {"vectors only", 0, 2, false},
    };
    for (const auto &row : rows) {
        HandPlan fixture;
        for (int k = 0; k < row.negativeImages; ++k)
            fixture.addPlanLayer(4, true);
        for (int k = 0; k < row.vectors; ++k)
            fixture.addPlanLayer(0, false);
        PreviewDialog dialog;
        dialog.setCutPlan(&fixture.plan, Point2());
        EXPECT_EQ(namedChild<QCheckBox>(&dialog, "cbInvert")->isChecked(), row.invert) << row.name;
        EXPECT_EQ(dialog.view()->inverted(), row.invert) << row.name;
        // The automatic choice belongs to this plan and must not leak into the stored option, or
        // the next plan would open inverted as well.
        EXPECT_FALSE(fixture.prefs.previewInverted) << row.name;
    }
}

TEST(PreviewDialog, StartHereOffersWhatTheDeviceCanDo)
{
    const struct
    {
        bool sends, saves;
        QStringList names;
    } rows[] = {
        {false, false, {"actionStartFromHere"}},
        {true, false, {"actionStartFromHere", "actionSendFromHere"}},
        {false, true, {"actionStartFromHere", "actionSaveFromHere"}},
        {true, true, {"actionStartFromHere", "actionSendFromHere", "actionSaveFromHere"}},
    };
    for (const auto &row : rows) {
        TenSecondPlan f;
        RecordingGalvoProtocol device;
        device.sendsFiles = row.sends;
        device.savesFiles = row.saves;
        // The device is set after the dialog was built, so the list of actions has to be worked
        // out when it is asked for, not in the constructor.
        CurrentProtocol = &device;
        QStringList names;
        for (QAction *a : f.dialog.fromHereActions())
            names << a->objectName();
        // The device is destroyed at the end of this pass, before the dialog. Clearing the global
        // pointer first keeps it from dangling, and the check without a device after the loop
        // relies on it being null.
        CurrentProtocol = nullptr;
        EXPECT_EQ(names, row.names);
    }
    TenSecondPlan f;
    QStringList names;
    for (QAction *a : f.dialog.fromHereActions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList{"actionStartFromHere"}) << "without a device";
}

TEST(PreviewDialog, FromHereActionsAnswerTheMoveAtThePlaybackPosition)
{
    const struct
    {
        const char *action;
        int mode;
    } rows[] = {{"actionStartFromHere", 1}, {"actionSendFromHere", 2}, {"actionSaveFromHere", 3}};
    for (const auto &row : rows) {
        TenSecondPlan f;
        // Tick 1000 is 5 s, the middle of the line.
        f.progress()->setValue(1000);
        // The answer is taken from the replay, which reaches the slider position when the view is
        // painted. The action therefore has to come after this call.
        f.dialog.view()->grab();
        namedChild<QAction>(&f.dialog, row.action)->trigger();
        EXPECT_EQ(f.dialog.result(), QDialog::Accepted) << row.action;
        EXPECT_TRUE(f.dialog.fromHereRequested);
        // The mode tells the caller which action was chosen: 1 to start, 2 to send and 3 to save.
        // Without a choice it stays 0.
        EXPECT_EQ(f.dialog.fromHereMode, row.mode);
        // The line is item 0, its one primitive; the move at 5 s is its cut.
        EXPECT_EQ(f.dialog.moveId[0], 0);
        EXPECT_EQ(f.dialog.moveId[2], 0);
    }
    // An empty plan has no move: nothing happens.
    HandPlan empty;
    PreviewDialog dialog;
    dialog.setCutPlan(&empty.plan, Point2());
    dialog.view()->estimator().restart(false);
    dialog.view()->grab();
    int a, b, c;
    if (!dialog.view()->estimator().currentSegmentInfo(a, b, c)) {
        namedChild<QAction>(&dialog, "actionStartFromHere")->trigger();
        EXPECT_FALSE(dialog.fromHereRequested);
        EXPECT_EQ(dialog.fromHereMode, 0);
    }
}

TEST(PreviewDialog, OptionsAreStoredOnAcceptAndEscapeAccepts)
{
    TenSecondPlan f;
    f.prefs.previewShowTraversals = true;
    namedChild<QCheckBox>(&f.dialog, "cbShadeByPower")->click();
    // Shade and traversals are written at once.
    EXPECT_TRUE(f.prefs.previewShadeByPower);
    namedChild<QCheckBox>(&f.dialog, "cbInvert")->click();
    // Unlike the shading, inversion stays in the dialog until it is accepted, so the preference is
    // still off here.
    EXPECT_FALSE(f.prefs.previewInverted);
    namedChild<QSlider>(&f.dialog, "hsPlaySpeed")->setValue(3);
    f.dialog.show();
    // QDialog by default answers Escape with reject. This dialog accepts instead, so leaving it by
    // that key stores the options.
    QTest::keyClick(&f.dialog, Qt::Key_Escape);
    EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.prefs.previewInverted);
    EXPECT_EQ(f.prefs.previewPlaySpeed, 3);
    EXPECT_GT(f.prefs.previewSizeX, 0.0f);

    // A new dialog starts from the stored options.
    PreviewDialog again;
    EXPECT_TRUE(namedChild<QCheckBox>(&again, "cbShadeByPower")->isChecked());
    EXPECT_TRUE(namedChild<QCheckBox>(&again, "cbInvert")->isChecked());
    // The stored slider value 3 stands for factor 10. The new dialog reads it from the same Prefs
    // object, which f keeps alive.
    EXPECT_FLOAT_EQ(again.speedFactor(), 10.0f);
    EXPECT_EQ(namedChild<QLabel>(&again, "lblPlaySpeed")->text(), QStringLiteral("x 10"));
}

TEST(PreviewDialog, RejectStoresOnlyTheGeometry)
{
    TenSecondPlan f;
    namedChild<QCheckBox>(&f.dialog, "cbInvert")->click();
    f.dialog.show();
    // Closing this way drops the inversion set above but still writes the window size, because the
    // geometry is kept however the dialog is left.
    f.dialog.reject();
    EXPECT_FALSE(f.prefs.previewInverted);
    EXPECT_GT(f.prefs.previewSizeX, 0.0f);
}

TEST(PreviewDialog, KeysZoomTheView)
{
    TenSecondPlan f;
    f.dialog.show();
    QTest::keyClick(&f.dialog, Qt::Key_Plus);
    // The view starts at a zoom of 0.92, and one step multiplies by 1.25, giving 1.15. Minus
    // divides by the same factor and so returns to 0.92. The equals key counts as plus, which on
    // many keyboards shares the key and needs Shift.
    EXPECT_NEAR(f.dialog.view()->zoom(), 0.92f * 1.25f, 1e-5f);
    QTest::keyClick(&f.dialog, Qt::Key_Minus);
    EXPECT_NEAR(f.dialog.view()->zoom(), 0.92f, 1e-5f);
    QTest::keyClick(&f.dialog, Qt::Key_Equal);
    EXPECT_NEAR(f.dialog.view()->zoom(), 0.92f * 1.25f, 1e-5f);
}

TEST(PreviewDialog, GeometryIsRestoredUnlessShiftIsHeldOrOffScreen)
{
    const struct
    {
        const char *name;
        float x, y;
        bool shift;
        bool restored;
    } rows[] = {
        {"on screen", 40, 30, false, true},
        {"Shift held", 40, 30, true, false},
        {"off every screen", -5000, -5000, false, false},
    };
    for (const auto &row : rows) {
        HandPlan fixture;
        fixture.prefs.previewPosX = row.x;
        fixture.prefs.previewPosY = row.y;
        fixture.prefs.previewSizeX = 900;
        fixture.prefs.previewSizeY = 500;
        if (row.shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        // Shift stays held over both the constructor and show(), so it is seen wherever the
        // geometry is read. It is released straight afterwards because the held state would
        // otherwise carry over into the next row.
        PreviewDialog dialog;
        dialog.show();
        KeyboardModifiers::release();
        // The stored height (the width may be held to the test screen's 800 px).
        EXPECT_EQ(dialog.height() == 500, row.restored)
            << row.name << " " << dialog.width() << "x" << dialog.height() << " at " << dialog.pos().x() << ","
            << dialog.pos().y();
    }
    // A size kept from a larger screen is held to this one: as tall as the screen at most, as
    // wide as it or the dialog's least width, on the screen from its left edge.
    HandPlan fixture;
    fixture.prefs.previewPosX = 40;
    fixture.prefs.previewPosY = 30;
    fixture.prefs.previewSizeX = 1600;
    fixture.prefs.previewSizeY = 1000;
    PreviewDialog dialog;
    dialog.show();
    const QRect room = dialog.screen()->availableGeometry();
    const QRect frame = dialog.frameGeometry();
    EXPECT_TRUE(frame.top() >= room.top() && frame.bottom() <= room.bottom()) << dialog.height();
    // The stored left edge of 40 gives way to the screen's own: a window as wide as the screen
    // would otherwise hang over on the right.
    EXPECT_EQ(frame.left(), room.left());
    EXPECT_LE(dialog.width(), qMax(room.width(), dialog.minimumWidth()));
}

TEST(PreviewDialog, SavedImageGoesWhereChosenAndAFailedWriteIsReported)
{
    QTemporaryDir dir;
    TenSecondPlan f;
    f.dialog.view()->grab();
    const QSize viewSize = f.dialog.view()->size();
    {
        DialogScript script;
        script.answerFiles({dir.filePath(QStringLiteral("preview.png"))});
        // Shift has to be down at the moment of the click, as it selects the transparent
        // background.
        KeyboardModifiers::hold(Qt::ShiftModifier);
        namedChild<QPushButton>(&f.dialog, "pbSaveImage")->click();
        KeyboardModifiers::release();
        EXPECT_TRUE(script.unexpected().isEmpty());
        EXPECT_EQ(script.lastFilters, QStringList{"Image files (*.png *.jpg)"});
    }
    const QImage saved(dir.filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), viewSize);
    // The pixel lies close to the corner, away from the drawing, so it shows the background alone.
    EXPECT_EQ(qAlpha(saved.pixel(2, 2)), 0) << "Shift saves a transparent background";
    // The folder is remembered, not the file name, so the next export can start there.
    EXPECT_EQ(f.prefs.lastExportPath, QDir(dir.path()).absolutePath());

    // Cancel changes nothing.
    f.prefs.lastExportPath = QStringLiteral("/keep");
    {
        DialogScript script;
        // An empty list of files plays the part of a cancelled file dialog.
        script.answerFiles({});
        namedChild<QPushButton>(&f.dialog, "pbSaveImage")->click();
        EXPECT_EQ(f.prefs.lastExportPath, QStringLiteral("/keep"));
    }
    // A folder that does not exist: the user hears of it.
    {
        DialogScript script;
        // The save does not create missing folders, so writing to this path fails.
        const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.png"));
        script.answerFiles({bad});
        namedChild<QPushButton>(&f.dialog, "pbSaveImage")->click();
        // last() must not be called on an empty list, so the test stops here if no message came.
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().text, QStringLiteral("Unable to save the image to %1").arg(bad));
    }
}
