/*
 * Checks the framing dialog against a recording device that plays back queued head positions, and
 * the key filter against a dialog that logs what reaches it. Most dialog tests call tick() by
 * hand, so each step is exact; one lets the dialog's own poller run and then looks at what is left
 * in the position queue after OK. The key filter is called directly, because its return value is
 * part of what is tested.
 */
#include "ArrowKeyHandler.h"
#include "FrameContinuous.h"

#include "JobParameters.h"
#include "RecordingGalvoProtocol.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <cmath>

namespace {

// The dialog holds plain pointers to device and params. Both are declared before it, so they are
// destroyed after it.
struct ContinuousRig
{
    ContinuousRig()
    {
        dialog.protocol = &device;
        dialog.framePoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        dialog.frameSettings = &params;
        dialog.speed = 80.0f;
        dialog.power = 2.5f;
    }
    int frames() const { return device.count(QStringLiteral("ShowTightFrame")); }
    RecordingGalvoProtocol device;
    JobParameters params;
    FrameContinuous dialog;
};

const float NaN = std::nanf("");

} // namespace

TEST(FrameContinuous, APassRepeatsOnlyAfterTwoReadingsWithinATenthOfAMillimetre)
{
    // A pass needs a reading close to the one before it. In "rest, move, rest" the second (5, 5)
    // frames, the first (9, 9) counts as movement and the second (9, 9) frames again, which makes
    // 2. The limit itself is excluded: 0.09 mm apart rests, 0.1 mm does not.
    const struct
    {
        const char *name;
        QVector<Point2> readings;
        int frames;
    } rows[] = {
        {"first reading only remembers", {{5, 5}}, 0},
        {"two equal readings frame once", {{5, 5}, {5, 5}}, 1},
        {"0.09 mm apart is at rest", {{0, 5}, {0.09f, 5}}, 1},
        {"0.1 mm apart is still moving", {{0, 5}, {0.1f, 5}}, 0},
        {"a head that never rests is never framed", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0},
        {"rest, move, rest", {{5, 5}, {5, 5}, {9, 9}, {9, 9}}, 2},
        {"a failed reading changes nothing", {{5, 5}, {NaN, NaN}, {5, 5}}, 1},
    };
    for (const auto &row : rows) {
        ContinuousRig rig;
        for (Point2 p : row.readings)
            rig.device.positions.enqueue(p);
        // One tick for each queued reading, so no row runs on an empty queue.
        for (int k = 0; k < row.readings.size(); ++k)
            rig.dialog.tick();
        EXPECT_EQ(rig.frames(), row.frames) << row.name;
    }
    // The table only counts passes; this run checks what is sent: the outline unchanged, the
    // dialog's speed and power, laser off and no waiting.
    ContinuousRig rig;
    rig.device.positions << Point2(5, 5) << Point2(5, 5);
    rig.dialog.tick();
    rig.dialog.tick();
    ASSERT_EQ(rig.device.tightFrames.size(), 1);
    EXPECT_EQ(rig.device.tightFrames.first(), rig.dialog.framePoints);
    EXPECT_EQ(rig.device.calls.last(), QStringLiteral("ShowTightFrame(80, 2.5, off, nowait)"));
}

TEST(FrameContinuous, ADeviceThatCannotSendClosesTheDialog)
{
    // The connected case is the control: it shows that the tick itself does not close the dialog.
    for (bool connected : {true, false}) {
        ContinuousRig rig;
        rig.device.canSend = connected;
        rig.dialog.show();
        rig.dialog.tick();
        EXPECT_EQ(rig.dialog.isVisible(), connected);
    }
    FrameContinuous orphan;
    orphan.show();
    orphan.tick();
    EXPECT_FALSE(orphan.isVisible()) << "without a device";
}

namespace {

// Counts the frames where the test may look while the dialog's poller thread frames.
class CountingProtocol : public RecordingGalvoProtocol
{
public:
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed, float powerPct,
                        bool keepLaserOn, bool wait) override
    {
        const bool done = RecordingGalvoProtocol::ShowTightFrame(outline, params, speed, powerPct, keepLaserOn, wait);
        // Counted after the base call returns, so a pass the test sees here has already been
        // recorded.
        ++traced;
        return done;
    }
    std::atomic<int> traced{0};
};

} // namespace

// OK ends the passes at once, before the opener frees the dialog.
TEST(FrameContinuous, TheTimerFramesWhileTheDialogRunsAndStopsAtOK)
{
    ContinuousRig rig;
    CountingProtocol device;
    rig.dialog.protocol = &device;
    // Equal readings keep the head at rest, and there are far more than the run should use up.
    for (int k = 0; k < 2000; ++k)
        device.positions.enqueue(Point2(3, 4));
    rig.dialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.traced >= 2; }, 30000));
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("Framing"));
    rig.dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    // click() returns after the connected slots have run, so these two values are the state right
    // after OK.
    const int framed = device.traced;
    const int readingsLeft = device.positions.size();
    // An empty queue could not shrink, and the size check below would then prove nothing.
    ASSERT_GT(readingsLeft, 0);
    QTest::qWait(200);
    EXPECT_EQ(device.traced, framed);
    EXPECT_EQ(device.positions.size(), readingsLeft) << "the head is no longer polled";
    EXPECT_EQ(device.count(QStringLiteral("ShowTightFrame")), framed);
}

namespace {

// A dialog that records the keys its own handling receives.
class KeyRecorder : public QDialog
{
public:
    QVector<int> keys;

protected:
    // The base class is not called, so QDialog's own key handling plays no part.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

TEST(ArrowKeyHandler, ForwardsTheFourArrowsOnly)
{
    KeyRecorder dialog;
    auto *button = new QPushButton(QStringLiteral("Start"), &dialog);
    auto *box = new QCheckBox(QStringLiteral("Repeat"), &dialog);
    auto *handler = new ArrowKeyHandler(&dialog);
    button->installEventFilter(handler);
    box->installEventFilter(handler);
    const struct
    {
        int key;
        bool forwarded;
    } rows[] = {{Qt::Key_Left, true},    {Qt::Key_Right, true},   {Qt::Key_Up, true}, {Qt::Key_Down, true},
                {Qt::Key_PageUp, false}, {Qt::Key_PageDown, false}, {Qt::Key_A, false}, {Qt::Key_Comma, false}};
    for (QWidget *watched : {static_cast<QWidget *>(button), static_cast<QWidget *>(box)}) {
        for (const auto &row : rows) {
            dialog.keys.clear();
            QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier);
            // Calling the filter directly needs no focus or event loop and shows whether it
            // consumed the key.
            const bool handled = handler->eventFilter(watched, &press);
            EXPECT_EQ(handled, row.forwarded) << row.key;
            EXPECT_EQ(dialog.keys, row.forwarded ? QVector<int>{row.key} : QVector<int>{}) << row.key;
        }
        // A release is not a press: it goes on as usual.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        EXPECT_FALSE(handler->eventFilter(watched, &release));
    }
}
