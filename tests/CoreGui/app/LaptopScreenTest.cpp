// The program on a laptop's screen, as its user starts it: an X server (Xvfb) of 1024 x 768 and
// of 1366 x 768 with a window manager (Openbox) that frames the windows with a title bar and
// keeps a 40 px task bar's room free, and the main window's place, frame and least size as the X
// server has them. (At 1024 x 768 the window was at least 1052 x 848: its right edge, the colour
// palette and the status line were off the screen, and maximising did not shrink it. On a first
// start its client area filled the screen, so the title bar pushed the status line below it.)
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "XSession.h"

// A place as the failure says it.
static void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

const int taskBar = 40;
const QSize largeScreen(1920, 1080);

// The window manager's settings: the task bar's room and the close key.
const char *const windowManagerRc = R"XML(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>%1</bottom><left>0</left><right>0</right></margins>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
)XML";

// A device, so that a start asks nothing and its window can be closed at once.
const char *const oneDevicePrefs = R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
 {"Name": "No Machine", "Type": "None", "DisplayName": "No Machine", "Width": 600, "Height": 400}]})";

// Starts the X server and the window manager (XSession.h), then the program; waits for the main
// window by its title (the start picture comes first), then until its frame lies within the room
// the window manager leaves, up to 20 s, and prints what it measured last. With ZT_CLOSE the main window is
// closed as the user does (Alt+F4 through the window manager) and the program's end awaited.
const char *const runScript = R"SH(
zt_start_x "$ZT_SCREEN" "$ZT_PREFS" || exit 0
zt_start_window_manager "$ZT_WMRC" "$ZT_PREFS" || exit 0
"$ZT_PROGRAM" --forcenew --prefsdir "$ZT_PREFS" >"$ZT_PREFS/run.log" 2>&1 &
pid=$!
main=
for _ in $(seq 1 480); do
    main=$(xdotool search --onlyvisible --name '^<untitled>' 2>/dev/null | head -n 1)
    [ -n "$main" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
measure() {
    read -r ax ay aw ah <<<"$(xprop -root _NET_WORKAREA | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')"
    read -r fl fr ft fb <<<"$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')"
    info=$(xwininfo -id "$main")
    x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    w=$(sed -n 's/^ *Width: *\([0-9]*\).*/\1/p' <<<"$info")
    h=$(sed -n 's/^ *Height: *\([0-9]*\).*/\1/p' <<<"$info")
    least=$(xprop -id "$main" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
}
if [ -n "$main" ]; then
    for _ in $(seq 1 80); do
        measure
        [ -n "$ft" ] && [ $((x - fl)) -ge "$ax" ] && [ $((y - ft)) -ge "$ay" ] \
            && [ $((x + w + fr)) -le $((ax + aw)) ] && [ $((y + h + fb)) -le $((ay + ah)) ] && break
        sleep 0.25
    done
    echo "WINDOW $x $y $w $h ${fl:-0} ${fr:-0} ${ft:-0} ${fb:-0} $least $ax $ay $aw $ah"
    [ -n "$ft" ] || { echo "not framed on $DISPLAY:"; cat "$ZT_PREFS/wm.log" "$ZT_PREFS/xvfb.log"; }
    if [ -n "$ZT_CLOSE" ]; then
        timeout 20 xdotool windowactivate --sync "$main"
        xdotool key --clearmodifiers alt+F4
        for _ in $(seq 1 240); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -0 "$pid" 2>/dev/null || echo "CLOSED"
    fi
else
    echo "no main window"
fi
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
elif [ -z "$ZT_CLOSE" ]; then
    echo "the program ended by itself:"; tail -n 40 "$ZT_PREFS/run.log"
fi
wait "$pid" 2>/dev/null
zt_stop_x
exit 0
)SH";

struct Shown
{
    bool found = false;
    bool closed = false;
    QRect client;
    QMargins frame;
    QSize least;
    QRect room; // the screen less the task bar, as the window manager gives it
    QString report;

    QRect frameRect() const { return client.marginsAdded(frame); }
};

// Runs the program with the preferences folder on an X server of that size.
Shown startOn(const QString &prefs, QSize screen, bool close = false)
{
    Shown out;
    const QString home = prefs + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString rc = prefs + QStringLiteral("/rc.xml");
    {
        QFile f(rc);
        if (!f.open(QIODevice::WriteOnly))
            return out;
        f.write(QString::fromLatin1(windowManagerRc).arg(taskBar).toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X libraries keep what they allocate and read strings past their length; the program's
    // own checks stay on.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    env.insert(QStringLiteral("ZT_PROGRAM"), QStringLiteral(ZENTREL_PROGRAM));
    env.insert(QStringLiteral("ZT_PREFS"), prefs);
    env.insert(QStringLiteral("ZT_WMRC"), rc);
    env.remove(QStringLiteral("ZT_SETTINGSFOLDER"));
    env.insert(QStringLiteral("ZT_SCREEN"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
    if (close)
        env.insert(QStringLiteral("ZT_CLOSE"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("ZT_CLOSE"));
    QProcess x;
    x.setProcessEnvironment(env);
    x.setProcessChannelMode(QProcess::MergedChannels);
    x.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QString::fromLatin1(xSessionFunctions()) + QString::fromLatin1(runScript)});
    if (!x.waitForStarted(10000) || !x.waitForFinished(240000)) {
        x.kill();
        x.waitForFinished(5000);
        return out;
    }
    out.report = QString::fromLocal8Bit(x.readAll());
    const QRegularExpression line(QStringLiteral("^WINDOW (-?\\d+) (-?\\d+) (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) "
                                                 "(\\d+) (\\d+) (\\d+) (\\d+) (\\d+)$"),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(out.report);
    if (m.hasMatch()) {
        auto n = [&m](int k) { return m.captured(k).toInt(); };
        out.found = true;
        out.client = QRect(n(1), n(2), n(3), n(4));
        out.frame = QMargins(n(5), n(7), n(6), n(8));
        out.least = QSize(n(9), n(10));
        out.room = QRect(n(11), n(12), n(13), n(14));
    }
    out.closed = out.report.contains(QLatin1String("\nCLOSED"));
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The X server, the window manager and the tools that measure, and a folder for the runs.
class LaptopScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = missingXTool({"xdotool", "xwininfo"});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
};

} // namespace

// A first start, and a start with the layout and place the window had on a large screen: either
// way the whole frame, title bar included, lies within the room the window manager leaves, and
// so does the least size the window can be given.
TEST_F(LaptopScreen, TheWindowFitsAndOpensWithinTheScreen)
{

    // The preferences the program stored when its window was closed on a large screen.
    const QString large = dir.filePath(QStringLiteral("large"));
    ASSERT_TRUE(writeFile(large + QStringLiteral("/prefs.ini"), oneDevicePrefs));
    const Shown onLarge = startOn(large, largeScreen, true);
    ASSERT_TRUE(onLarge.found && onLarge.closed) << onLarge.report.toStdString();
    const QByteArray storedPrefs = readFile(large + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(storedPrefs.contains("\"WindowState\"")) << storedPrefs.constData();

    const struct
    {
        const char *what;
        QSize screen;
        bool stored;
    } rows[] = {
        {"first start, 1024 x 768", QSize(1024, 768), false},
        {"first start, 1366 x 768", QSize(1366, 768), false},
        {"layout stored on a large screen, 1024 x 768", QSize(1024, 768), true},
        {"layout stored on a large screen, 1366 x 768", QSize(1366, 768), true},
    };
    int k = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString prefs = dir.filePath(QStringLiteral("run%1").arg(k++));
        if (row.stored) {
            ASSERT_TRUE(writeFile(prefs + QStringLiteral("/prefs.ini"), storedPrefs));
            // The case of the fault: the large screen's layout cannot be made that small.
            EXPECT_GT(onLarge.least.height() + onLarge.frame.top() + onLarge.frame.bottom(),
                      row.screen.height() - taskBar);
        } else {
            QDir().mkpath(prefs);
        }
        const Shown shown = startOn(prefs, row.screen);
        ASSERT_TRUE(shown.found) << shown.report.toStdString();
        const std::string report = shown.report.toStdString();
        ASSERT_EQ(shown.room, QRect(0, 0, row.screen.width(), row.screen.height() - taskBar)) << report;
        // The window manager framed it: a title bar is measured, not only the client area.
        EXPECT_GT(shown.frame.top(), 0) << report;
        EXPECT_TRUE(shown.room.contains(shown.frameRect())) << report;
        const QSize margins(shown.frame.left() + shown.frame.right(), shown.frame.top() + shown.frame.bottom());
        EXPECT_LE(shown.least.width() + margins.width(), shown.room.width()) << report;
        EXPECT_LE(shown.least.height() + margins.height(), shown.room.height()) << report;
    }
}

// The window keeps its place across restarts of the same user under a window manager: closed
// with its frame's top-left corner at (100, 120), it opens there again, and again after the
// next close. The stored corner is the frame's; restored as the client area's, the window came up
// a title bar's height higher at each start (WindowPosY 46, 26, 6, then 0).
TEST_F(LaptopScreen, TheWindowOpensWhereItWasClosed)
{
    const QString prefs = dir.filePath(QStringLiteral("user"));
    const QString file = prefs + QStringLiteral("/prefs.ini");
    ASSERT_TRUE(writeFile(file, oneDevicePrefs));
    const Shown first = startOn(prefs, largeScreen, true);
    ASSERT_TRUE(first.found && first.closed) << first.report.toStdString();
    ASSERT_GT(first.frame.top(), 0) << "framed with a title bar" << first.report.toStdString();

    // The place the user left the window at, well inside the screen.
    QJsonObject stored = QJsonDocument::fromJson(readFile(file)).object();
    ASSERT_TRUE(stored.contains(QLatin1String("WindowPosY"))) << readFile(file).constData();
    const QPoint place(100, 120);
    stored[QLatin1String("WindowPosX")] = place.x();
    stored[QLatin1String("WindowPosY")] = place.y();
    ASSERT_TRUE(writeFile(file, QJsonDocument(stored).toJson()));

    for (const char *start : {"second start", "third start"}) {
        SCOPED_TRACE(start);
        const Shown shown = startOn(prefs, largeScreen, true);
        ASSERT_TRUE(shown.found && shown.closed) << shown.report.toStdString();
        EXPECT_EQ(shown.frameRect().topLeft(), place) << shown.report.toStdString();
        const QJsonObject after = QJsonDocument::fromJson(readFile(file)).object();
        EXPECT_EQ(QPoint(after.value(QLatin1String("WindowPosX")).toInt(), after.value(QLatin1String("WindowPosY")).toInt()),
                  place);
    }
}
