// The window's place at the first show and at closing, dock visibility per device, Toggle
// Side Panels, the default layout and the questions of closing.
#include "CloseSequence.h"
#include "DefaultDockLayout.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DockVisibility.h"
#include "Prefs.h"
#include "SidePanels.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The first show of a window stored at the place (never maximized) on a desktop of the given room,
// every point of which is on a screen.
WindowPlacement::Restore firstShowOfStored(float x, float y, float w, float h, const QRect &room)
{
    // windowIsMaximized keeps its default, because the callers look at the place and the size
    // alone.
    Prefs p;
    p.windowState = QByteArray("state");
    p.windowPosX = x;
    p.windowPosY = y;
    p.windowSizeX = w;
    p.windowSizeY = h;
    // The false stands for the Shift key not being held, so the stored place is used. Both
    // callbacks ignore the point they are given, which leaves the size of the room as the one
    // thing that can change the stored size.
    return WindowPlacement::atFirstShow(
        p, false, [](QPoint) { return true; }, [room](QPoint) { return room; });
}

} // namespace

// The first row is the case where everything is restored, and each later row changes one condition
// of it: Shift, the screen test, the width or the stored state. A failing row therefore points at
// the condition that is handled wrongly.
TEST(WindowPlacement, FirstShow)
{
    const auto anywhere = [](QPoint) { return true; };
    const auto nowhere = [](QPoint) { return false; };
    const struct {
        const char *what;
        bool stored;
        float w, h;
        bool shift, onScreen;
        // The expected result. The three flags are separate because a place off every screen is
        // dropped while the layout and the maximized state are still restored.
        bool state, place, maximize;
    } rows[] = {
        {"stored place on a screen", true, 800, 600, false, true, true, true, true},
        {"Shift starts with the defaults", true, 800, 600, true, true, false, false, false},
        {"a place off every screen keeps the layout and maximized state", true, 800, 600, false, false, true, false,
         true},
        {"an invalid size restores nothing", true, 0, 600, false, true, false, false, false},
        {"no stored state", false, 800, 600, false, true, false, false, false},
    };
    for (const auto &r : rows) {
        Prefs p;
        if (r.stored)
            p.windowState = QByteArray("state");
        // The fractions show how the float turns into a pixel: 120.7 must give 120, where rounding
        // would give 121.
        p.windowPosX = 120.7f;
        p.windowPosY = 80.2f;
        p.windowSizeX = r.w;
        p.windowSizeY = r.h;
        // Set in all rows, so that a false maximize in the result comes from the row's condition
        // and not from the preference.
        p.windowIsMaximized = true;
        // No room is passed here, so this test does not cover fitting the size to a desktop.
        const WindowPlacement::Restore got = WindowPlacement::atFirstShow(p, r.shift, r.onScreen ? anywhere : nowhere);
        EXPECT_EQ(got.restoreState, r.state) << r.what;
        EXPECT_EQ(got.place, r.place) << r.what;
        EXPECT_EQ(got.maximize, r.maximize) << r.what;
        // The place and size are compared only if they are to be used. The fixed numbers suffice
        // because the one row that expects a place stores 800 x 600.
        if (got.place) {
            EXPECT_EQ(got.pos, QPoint(120, 80)) << r.what; // truncated
            EXPECT_EQ(got.size, QSize(800, 600)) << r.what;
        }
    }
}

// A window that grew past its screen (a status text once widened it to 1621 px on a 1600 px
// screen) must neither store that size nor open with one stored so by an earlier run.
TEST(WindowPlacement, AStoredPlaceFitsTheScreen)
{
    const QRect room(0, 0, 1600, 870);
    // A frame of 4 px at the sides and 30 px above the client area: 8 px wider, 34 px taller.
    const struct
    {
        const char *what;
        // Both frame and client are needed, since their difference gives the borders. The normal
        // rectangle is in client coordinates and stays empty for a window that is not maximized.
        QRect frame, client, normal;
        bool maximized;
        // The stored position is the corner of the frame but the stored size is that of the client
        // area. The fit must therefore leave space for the borders: 1600 - 8 = 1592 wide and 870 -
        // 34 = 836 high.
        QPoint pos;
        QSize size;
    } closing[] = {
        {"within the screen: kept as it is", QRect(50, 60, 808, 634), QRect(54, 90, 800, 600), QRect(), false,
         QPoint(50, 60), QSize(800, 600)},
        {"wider than the screen: the screen's width, moved back onto it", QRect(-10, 0, 1629, 834),
         QRect(-6, 30, 1621, 800), QRect(), false, QPoint(0, 0), QSize(1592, 800)},
        {"taller and off the bottom: the screen's height", QRect(100, 200, 808, 1034), QRect(104, 230, 800, 1000),
         QRect(), false, QPoint(100, 0), QSize(800, 836)},
        {"maximized with a normal place too wide", QRect(0, 0, 1608, 904), QRect(4, 30, 1600, 870),
         QRect(4, 30, 1700, 600), true, QPoint(0, 0), QSize(1592, 600)},
    };
    for (const auto &c : closing) {
        SCOPED_TRACE(c.what);
        // The size is cut first and the frame then moved into the room. In the third row the
        // client height 1000 becomes 836, the frame is then 870 high and fills the room, so y goes
        // from 200 to 0 while x stays at 100.
        const WindowPlacement::Stored s = WindowPlacement::atClose(c.frame, c.client, c.normal, c.maximized, room);
        EXPECT_EQ(s.pos, c.pos);
        EXPECT_EQ(s.size, c.size);
    }

    // Opening gets no frame to subtract, so the stored width 1621 is cut to the full 1600 of the
    // room and not to 1592 as at closing. The height 800 is below 870 and stays.
    const WindowPlacement::Restore r = firstShowOfStored(0.0f, 0.0f, 1621.0f, 800.0f, room);
    // Stops here on failure, since the size means nothing when no place is restored.
    ASSERT_TRUE(r.place);
    EXPECT_EQ(r.size, QSize(1600, 800));
}

// Two 1920 px screens side by side, each with a 40 px task bar: a window laid across both keeps
// its width (kept within one screen it came back 1920 wide), and one wider than both is held to
// the desktop.
TEST(WindowPlacement, AStoredPlaceMayLieAcrossScreens)
{
    // The room spans both available areas: 1920 + 1920 = 3840 wide, with the height of 1040 they
    // share.
    const QRect room = WindowPlacement::desktopRoom({QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1040)});
    EXPECT_EQ(room, QRect(0, 0, 3840, 1040));
    // A single screen gives back its own rectangle.
    EXPECT_EQ(WindowPlacement::desktopRoom({QRect(0, 0, 1366, 728)}), QRect(0, 0, 1366, 728));
    // A frame of 4 px at the sides and 30 px above the client area.
    const struct
    {
        const char *what;
        QRect frame, client;
        // In the first row the frame runs from x = 1000 for 2408 px to 3408, inside 3840, so
        // nothing changes. In the second 3900 is cut to 3840 - 8 = 3832 and the frame moves from x
        // = -20 to 0.
        QPoint pos;
        QSize size;
    } closing[] = {
        {"across both screens: kept", QRect(1000, 50, 2408, 834), QRect(1004, 80, 2400, 800), QPoint(1000, 50),
         QSize(2400, 800)},
        {"wider than the desktop: the desktop's width", QRect(-20, 0, 3908, 834), QRect(-16, 30, 3900, 800),
         QPoint(0, 0), QSize(3832, 800)},
    };
    for (const auto &c : closing) {
        SCOPED_TRACE(c.what);
        const WindowPlacement::Stored s = WindowPlacement::atClose(c.frame, c.client, QRect(), false, room);
        EXPECT_EQ(s.pos, c.pos);
        EXPECT_EQ(s.size, c.size);
    }
    // From x = 1000 a width of 2400 passes the border between the screens at 1920, and it must
    // come back uncut.
    const WindowPlacement::Restore r = firstShowOfStored(1000.0f, 50.0f, 2400.0f, 800.0f, room);
    ASSERT_TRUE(r.place);
    EXPECT_EQ(r.size, QSize(2400, 800));
}

TEST(WindowPlacement, ClosingMaximizedStoresTheNormalPlace)
{
    // A frame of 4 px at the sides and 30 px above the client area.
    const QRect frame(0, 0, 1928, 1234), client(4, 30, 1920, 1200);
    // The normal rectangle is that of the client area, while the stored position is the frame's.
    // The borders are taken from the maximized window, 4 and 30, so 104 - 4 = 100 and 230 - 30 =
    // 200 are expected.
    const QRect normal(104, 230, 800, 600);
    const WindowPlacement::Stored maximized = WindowPlacement::atClose(frame, client, normal, true);
    EXPECT_EQ(maximized.pos, QPoint(100, 200));
    EXPECT_EQ(maximized.size, QSize(800, 600));
    // When not maximized the empty normal rectangle must be ignored and the current frame and
    // client used.
    const WindowPlacement::Stored plain =
        WindowPlacement::atClose(QRect(50, 60, 808, 634), QRect(54, 90, 800, 600), QRect(), false);
    EXPECT_EQ(plain.pos, QPoint(50, 60));
    EXPECT_EQ(plain.size, QSize(800, 600));
}

TEST(WindowPlacement, TallerThanScreen)
{
    // With 700 the answer changes between 650 and 651, so a margin of 50 is kept and the limit
    // itself still counts as fitting.
    EXPECT_TRUE(WindowPlacement::tallerThanScreen(true, 700, 651));
    EXPECT_FALSE(WindowPlacement::tallerThanScreen(true, 700, 650));
    // With the flag off the answer is false even though 650 is far above 100.
    EXPECT_FALSE(WindowPlacement::tallerThanScreen(false, 100, 650));
}

namespace {

// A window with the docks of the main window, Cuts and Laser on the right.
class DockWindowTest : public testing::Test
{
protected:
    // Builds and shows a real window, because a dock reports itself visible only while its window
    // is shown. Failures are reported with EXPECT, as the ASSERT macros return from the function
    // and cannot be used in a constructor.
    DockWindowTest()
    {
        window.setCentralWidget(new QLabel(QStringLiteral("canvas")));
        // The order matters: the docks are handed to the fields of d by index below, so a name
        // moved here would put a dock under the wrong field.
        const char *names[] = {"dwCuts", "dwLaser", "dwMove", "dwConsole", "dwLaserFiles", "dwVariableText",
                               "dwShapeProperties", "dwCamera", "dwArtBrowser", "dwCutLibrary"};
        for (const char *name : names) {
            // The window is the parent and deletes the docks; all and d merely point to them.
            auto *dock = new QDockWidget(QString::fromLatin1(name), &window);
            dock->setObjectName(QString::fromLatin1(name));
            dock->setWidget(new QLabel(QString::fromLatin1(name)));
            all.append(dock);
        }
        d = {all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7], all[8], all[9]};
        // Cuts must be docked before the others can be tabbed onto it, and the same holds for
        // Laser and Cut Library below.
        window.addDockWidget(Qt::RightDockWidgetArea, d.cuts);
        for (QDockWidget *dock : {d.move, d.console})
            window.tabifyDockWidget(d.cuts, dock);
        window.addDockWidget(Qt::RightDockWidgetArea, d.laser);
        window.tabifyDockWidget(d.laser, d.cutLibrary);
        // These docks get a place on the left before they are hidden, so that a test can simply
        // show them.
        for (QDockWidget *dock : {d.laserFiles, d.variableText, d.shapeProperties, d.camera, d.artBrowser}) {
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            dock->hide();
        }
        window.resize(1000, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The dock tabbed last need not be the one in front, so Cuts and Laser are brought forward
        // to give each test the same start.
        d.cuts->raise();
        d.laser->raise();
        QApplication::processEvents();
    }
    // The names come in the order of all, not in the order of showing, so two results can be
    // compared directly as lists.
    QStringList visibleDocks() const
    {
        QStringList out;
        for (QDockWidget *dock : all)
            if (dock->isVisible())
                out << dock->objectName();
        return out;
    }
    QList<DockVisibility::Entry> entries() const
    {
        // Keys and docks are paired by index, so this list must follow the order of
        // DockVisibility::keys. Cuts and Laser have no entry.
        return {{DockVisibility::keys[0], d.move},         {DockVisibility::keys[1], d.console},
                {DockVisibility::keys[2], d.laserFiles},   {DockVisibility::keys[3], d.variableText},
                {DockVisibility::keys[4], d.shapeProperties}, {DockVisibility::keys[5], d.camera},
                {DockVisibility::keys[6], d.artBrowser},   {DockVisibility::keys[7], d.cutLibrary}};
    }
    QList<QDockWidget *> hidingOrder() const
    {
        // Laser and Cuts, onto which other docks are tabbed, come last. All ten docks are listed,
        // so hiding them leaves none visible.
        return {d.move, d.console, d.laserFiles, d.variableText, d.shapeProperties, d.camera, d.artBrowser,
                d.cutLibrary, d.laser, d.cuts};
    }

    QMainWindow window;
    QList<QDockWidget *> all;
    DefaultDockLayout::Docks d;
};

} // namespace

TEST_F(DockWindowTest, ToggleSidePanelsTwiceRestoresTheSameDocks)
{
    const QStringList before = visibleDocks();
    SidePanels panels;
    // Passing the current hidden state works as a toggle: the first call passes false and hides,
    // the second passes true and shows.
    panels.setVisible(panels.hidden(), hidingOrder());
    EXPECT_TRUE(panels.hidden());
    EXPECT_TRUE(visibleDocks().isEmpty());
    // The count covers the docks that were visible before, not all ten handed over. Those already
    // hidden must not appear when the panels return.
    EXPECT_EQ(panels.hiddenCount(), before.size());
    panels.setVisible(panels.hidden(), hidingOrder());
    EXPECT_FALSE(panels.hidden());
    EXPECT_EQ(visibleDocks(), before);
    EXPECT_EQ(panels.hiddenCount(), 0);
}

TEST_F(DockWindowTest, DockVisibilityPerDevice)
{
    DeviceProfile device;
    // Without a device nothing is stored or restored.
    DockVisibility::store(nullptr, entries());
    DockVisibility::restore(nullptr, entries());
    // Variable Text is shown while Camera stays hidden from the fixture, so both a true and a
    // false value get stored.
    d.variableText->show();
    DockVisibility::store(&device, entries());
    bool value = false;
    // GetBool tells whether the key exists and puts the value in its second argument. A missing
    // key ends the test, as the value would then be left over from before.
    ASSERT_TRUE(device.GetBool("DockState_VariableText", value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(device.GetBool("DockState_Camera", value));
    EXPECT_FALSE(value);

    // Both docks are turned to the opposite of what was stored, so the restore has to show one and
    // hide the other.
    d.variableText->hide();
    d.camera->show();
    DockVisibility::restore(&device, entries());
    EXPECT_TRUE(d.variableText->isVisible());
    EXPECT_FALSE(d.camera->isVisible());

    // A device without stored values leaves the docks as they are.
    DeviceProfile fresh;
    // Camera is shown first because a missing key wrongly read as false would hide it, which a
    // hidden dock could not reveal.
    d.camera->show();
    DockVisibility::restore(&fresh, entries());
    EXPECT_TRUE(d.camera->isVisible());
}

TEST_F(DockWindowTest, DefaultLayoutTabsTheLaserWithCutsOnAShortScreen)
{
    // The last argument true stands for a short screen: Cuts, Laser and Cut Library share one
    // group of tabs.
    DefaultDockLayout::resetDocks(&window, d, true);
    EXPECT_TRUE(window.tabifiedDockWidgets(d.cuts).contains(d.laser));
    EXPECT_TRUE(window.tabifiedDockWidgets(d.cuts).contains(d.cutLibrary));

    // This starts from the single group made above, so the reset must also take Laser out of it
    // again, with Cut Library following Laser.
    DefaultDockLayout::resetDocks(&window, d, false);
    EXPECT_FALSE(window.tabifiedDockWidgets(d.cuts).contains(d.laser));
    EXPECT_TRUE(window.tabifiedDockWidgets(d.laser).contains(d.cutLibrary));
    EXPECT_EQ(window.dockWidgetArea(d.laser), Qt::RightDockWidgetArea);
    EXPECT_FALSE(d.variableText->isVisible());
    EXPECT_FALSE(d.camera->isVisible());
}

TEST_F(DockWindowTest, DefaultLayoutFitsTheDocksToTheProtocol)
{
    DefaultDockLayout::Bars bars;
    // The three flags after the capabilities are the expected visibility. Move is shown for the
    // streamed protocol, but neither without a protocol nor for the galvo.
    const struct { const char *what; DefaultDockLayout::Capabilities caps; bool console, files, move; } rows[] = {
        {"no protocol", {false, false, false, false}, false, false, false},
        {"streamed G-code with a console", {true, true, false, false}, true, false, true},
        {"a galvo keeping files", {true, false, true, true}, false, true, false},
    };
    // The rows share one window, so each reset must also undo the one before: the console shown by
    // the second row has to be hidden by the third.
    for (const auto &r : rows) {
        DefaultDockLayout::resetAll(&window, d, bars, false, r.caps);
        EXPECT_EQ(d.console->isVisible(), r.console) << r.what;
        EXPECT_EQ(d.laserFiles->isVisible(), r.files) << r.what;
        EXPECT_EQ(d.move->isVisible(), r.move) << r.what;
        // Hidden but still docked on the left, so that it has its place when it is shown later.
        EXPECT_FALSE(d.artBrowser->isVisible()) << r.what;
        EXPECT_EQ(window.dockWidgetArea(d.artBrowser), Qt::LeftDockWidgetArea) << r.what;
    }
}

namespace {

// Stands in for the main window: the actions write their name to the log, and the flags decide
// what the questions to the window answer.
struct CloseRecorder
{
    // The steps capture this, so the recorder must outlive the sequence that runs them.
    CloseSequence::Steps steps()
    {
        CloseSequence::Steps s;
        // The two state queries, this and libraryModified, leave no trace in the log, which holds
        // actions alone.
        s.jobRunning = [this] { return running; };
        s.closeToolDialog = [this] { log << "tool dialog"; };
        s.storeWindowState = [this] { log << "window state"; };
        // Logged before the answer is returned, so a refused close still shows "project" as the
        // last entry.
        s.closeProject = [this] {
            log << "project";
            return projectCloses;
        };
        s.libraryModified = [this] { return libraryModified; };
        s.saveLibrary = [this] {
            log << "save library";
            return librarySaves;
        };
        s.stopJob = [this] { log << "stop job"; };
        s.finish = [this] { log << "finish"; };
        return s;
    }
    // The defaults describe a close with nothing to ask and nothing that fails.
    bool running = false, projectCloses = true, libraryModified = false, librarySaves = true;
    QStringList log;
};

} // namespace

TEST(CloseSequence, QuestionsAndOutcomes)
{
    // The full order of a close. The window state is stored before the project is closed, so it is
    // stored even when the project or library step then keeps the window open.
    const QStringList all = {"tool dialog", "window state", "project", "finish"};
    const QStringList stopped = QStringList{"stop job"} + all;
    const struct {
        const char *what;
        bool running, projectCloses, libraryModified, librarySaves;
        // Each number picks a button. For "Confirm Close" 0 is No and 1 is Yes; for "Save
        // Library?" 0 saves, 1 discards and 2 cancels.
        QVector<int> answers; // message answers in order
        bool closes;
        QStringList log;
        // The questions expected, in order. With a cancelled project close the list is empty
        // although the library is modified, since that question comes later and is not reached.
        QStringList titles;
    } rows[] = {
        {"nothing to ask", false, true, false, true, {}, true, all, {}},
        {"streaming, No leaves the job and the window", true, true, false, true, {0}, false, {}, {"Confirm Close"}},
        {"streaming, Yes stops the job first and closes", true, true, false, true, {1}, true, stopped,
         {"Confirm Close"}},
        // The job stops at the Yes, not after the questions that follow: the laser would burn on
        // while they wait. A later Cancel keeps the window with the job stopped.
        {"streaming, Yes, then the project close cancelled", true, false, false, true, {1}, false,
         {"stop job", "tool dialog", "window state", "project"}, {"Confirm Close"}},
        {"streaming, Yes, then the library cancelled", true, true, true, true, {1, 2}, false,
         {"stop job", "tool dialog", "window state", "project"}, {"Confirm Close", "Save Library?"}},
        {"project close cancelled", false, false, true, true, {}, false,
         {"tool dialog", "window state", "project"}, {}},
        {"library saved", false, true, true, true, {0}, true,
         {"tool dialog", "window state", "project", "save library", "finish"}, {"Save Library?"}},
        {"library discarded", false, true, true, true, {1}, true, all, {"Save Library?"}},
        {"library cancelled", false, true, true, true, {2}, false,
         {"tool dialog", "window state", "project"}, {"Save Library?"}},
        {"library save fails", false, true, true, false, {0}, false,
         {"tool dialog", "window state", "project", "save library"}, {"Save Library?"}},
    };
    for (const auto &r : rows) {
        DialogScript script;
        // A question without a prepared answer fails the row by name.
        script.onUnexpected = [&](const DialogScript::Question &q) {
            ADD_FAILURE() << r.what << ": unexpected " << q.title.toStdString();
        };
        // Queued before the run, as the questions are answered while run() is under way.
        for (int a : r.answers)
            script.answerChoice(a);
        CloseRecorder rec;
        rec.running = r.running;
        rec.projectCloses = r.projectCloses;
        rec.libraryModified = r.libraryModified;
        rec.librarySaves = r.librarySaves;
        // The result tells whether the window may close. It is true in the rows whose log ends
        // with "finish".
        EXPECT_EQ(CloseSequence(rec.steps()).run(), r.closes) << r.what;
        EXPECT_EQ(rec.log, r.log) << r.what;
        QStringList titles;
        // Comparing the titles also catches a question that was left out, which the handler for
        // unexpected ones cannot notice.
        for (const auto &q : script.questions())
            titles << q.title;
        EXPECT_EQ(titles, r.titles) << r.what;
    }
}
