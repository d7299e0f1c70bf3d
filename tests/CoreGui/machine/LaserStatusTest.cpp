/*
 * Checks the status line and progress bar of the laser status widget by feeding its setters and
 * reading back the text and bar. State, times and mode flags are set separately but meet in one
 * line, so the order of the calls matters in some cases: the last of two competing modes wins. A
 * counter of rebuilds shows that setters which change nothing visible do no work.
 */
#include "LaserStatus.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

TEST(LaserStatus, StatusLineTable)
{
    struct Case
    {
        const char *what;
        // Runs the setters in the order under test on a new widget. Times are in seconds, elapsed
        // first and then remaining; 3725 is 1:02:05, since 3600 + 120 + 5.
        std::function<void(LaserStatus &)> feed;
        const char *line;
    };
    const Case cases[] = {
        {"busy with hours", [](LaserStatus &s) { s.setState(2); s.setTimes(3725, 125); }, "Busy : 1:02:05 (2:05)"},
        {"ready without remaining time", [](LaserStatus &s) { s.setState(1); s.setTimes(65, -1); }, "Ready : 1:05"},
        {"over the estimate", [](LaserStatus &s) { s.setState(2); s.setTimes(200, -90); }, "Busy : 3:20 (-1:30)"},
        {"remaining hours", [](LaserStatus &s) { s.setState(2); s.setTimes(5, 3600); }, "Busy : 0:05 (1:00:00)"},
        {"times start at zero", [](LaserStatus &s) { s.setState(0); }, "Disconnected : 0:00 (0:00)"},
        {"no job time", [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(3); }, "Framing"},
        {"unknown state", [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(7); }, "Unknown"},
        {"print and cut unscaled", [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(1); s.setPrintAndCut(true, false); },
         "Ready    (Print & Cut) (Unscaled)"},
        {"print and cut scaled", [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(1); s.setPrintAndCut(true, true); },
         "Ready    (Print & Cut)"},
        {"mirror clears print and cut",
         [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(1); s.setPrintAndCut(true, true); s.setMirrorOutput(true); },
         "Ready    (Mirror output)"},
        {"print and cut clears mirror",
         [](LaserStatus &s) { s.setTimes(-1, -1); s.setState(1); s.setMirrorOutput(true); s.setPrintAndCut(true, true); },
         "Ready    (Print & Cut)"},
        {"modes hidden while a job time shows",
         [](LaserStatus &s) { s.setState(2); s.setPrintAndCut(true, false); s.setTimes(61, 0); }, "Busy : 1:01 (0:00)"},
        {"auto feed in every state", [](LaserStatus &s) { s.setState(2); s.setTimes(10, 20); s.setAutoFeed(true); },
         "Busy : 0:10 (0:20)    (Auto Feed)"},
        {"elapsed is rounded", [](LaserStatus &s) { s.setState(1); s.setTimes(59.6f, 0.4f); }, "Ready : 1:00 (0:00)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LaserStatus status(nullptr);
        // A new widget shows the bare word, although its times count as zero from the first change
        // of state on, as the row "times start at zero" shows.
        EXPECT_EQ(status.statusText(), QStringLiteral("Ready"));
        c.feed(status);
        EXPECT_EQ(status.statusText(), QString::fromUtf8(c.line));
    }
}

TEST(LaserStatus, RebuildsOnlyOnChange)
{
    LaserStatus status(nullptr);
    status.setState(1);
    // The count is taken as a baseline after the first change, so the test does not depend on how
    // often construction rebuilds the line.
    const int once = status.rebuildCount();
    status.setState(1);
    EXPECT_EQ(status.rebuildCount(), once);
    status.setTimes(10, 50);
    const QString line = status.statusText();
    // A new remaining time within the same elapsed second changes nothing on screen.
    status.setTimes(10.2f, 40);
    EXPECT_EQ(status.statusText(), line);
    status.setAutoFeed(false);
    status.setMirrorOutput(false);
    status.setPrintAndCut(false, false);
    // Only setTimes(10, 50) may have added a rebuild. The repeated state, the 10.2 that still
    // rounds to 10, and the three flags already off must add none.
    EXPECT_EQ(status.rebuildCount(), once + 1);
}

TEST(LaserStatus, ProgressBarWhileBusy)
{
    LaserStatus status(nullptr);
    // A child widget is not visible while its window is hidden, so the isVisible() checks need the
    // widget shown.
    status.show();
    auto *bar = status.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 1000);
    status.setState(2);
    EXPECT_TRUE(bar->isVisible());
    status.setProgress(0.4567f);
    // The bar counts thousandths and the fraction is cut, not rounded: 0.4567 * 1000 = 456.7 gives
    // 456.
    EXPECT_EQ(bar->value(), 456);
    EXPECT_EQ(status.shownProgress(), 456);
    // No job: the bar keeps its value, the shown value follows.
    status.setProgress(-1);
    EXPECT_EQ(bar->value(), 456);
    // The shown value is scaled like any other, so -1 becomes -1000 even though the bar ignores
    // it.
    EXPECT_EQ(status.shownProgress(), -1000);
    status.setState(1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(status.isProgressShown());
}
