// The program on a laptop's screen, as a new user starts it: an X server (Xvfb) of 1024 x 768 and
// of 1366 x 768, a fresh preferences folder, and the main window's least size and place as the X
// server has them. (At 1024 x 768 the window was at least 1052 x 848: its right edge, the colour
// palette and the status line were off the screen, and maximising did not shrink it.)
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a window manager's frame adds (title bar, borders) and a task bar takes.
const QSize frame(8, 32);
const int taskBar = 40;

struct Shown
{
    bool found = false;
    QSize least;
    QRect place;
    QString report;
};

// Starts the program on an X server of that size and reads its largest window, the main one.
Shown startOn(QSize screen)
{
    Shown out;
    QTemporaryDir home;
    if (!home.isValid())
        return out;
    const QString prefs = home.path() + QStringLiteral("/prefs");
    QDir().mkpath(prefs);
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X libraries keep what they allocate and read strings past their length; the program's
    // own checks stay on.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    env.insert(QStringLiteral("ZT_PROGRAM"), QStringLiteral(ZENTREL_PROGRAM));
    env.insert(QStringLiteral("ZT_PREFS"), prefs);
    env.remove(QStringLiteral("ZT_SETTINGSFOLDER"));
    env.insert(QStringLiteral("ZT_SCREEN"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
    // The X server picks a free display itself (-displayfd): two test programs that each chose
    // the first free number would start on one display.
    const QString inner = QStringLiteral(R"SH(
Xvfb -displayfd 3 -nolisten tcp -screen 0 "$ZT_SCREEN" 3>"$ZT_PREFS/display" 2>"$ZT_PREFS/xvfb.log" &
xpid=$!
for _ in $(seq 1 200); do
    [ -s "$ZT_PREFS/display" ] && break
    sleep 0.05
done
if [ ! -s "$ZT_PREFS/display" ]; then
    echo "no X server"; cat "$ZT_PREFS/xvfb.log"; kill "$xpid"; exit 0
fi
export DISPLAY=":$(head -n 1 "$ZT_PREFS/display")"
"$ZT_PROGRAM" --forcenew --prefsdir "$ZT_PREFS" >"$ZT_PREFS/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 240); do
    xdotool search --onlyvisible --class Zentrel >/dev/null 2>&1 && break
    sleep 0.25
done
sleep 2
for w in $(xdotool search --onlyvisible --class Zentrel 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    least=$(xprop -id "$w" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
    echo "WINDOW $X $Y $WIDTH $HEIGHT $least"
done
if ! kill "$pid" 2>/dev/null; then
    echo "the program ended by itself:"; tail -n 40 "$ZT_PREFS/run.log"
fi
wait "$pid" 2>/dev/null
kill "$xpid"
wait "$xpid" 2>/dev/null
exit 0
)SH");
    QProcess x;
    x.setProcessEnvironment(env);
    x.setProcessChannelMode(QProcess::MergedChannels);
    x.start(QStringLiteral("bash"), {QStringLiteral("-c"), inner});
    if (!x.waitForStarted(10000) || !x.waitForFinished(180000)) {
        x.kill();
        x.waitForFinished(5000);
        return out;
    }
    out.report = QString::fromLocal8Bit(x.readAll());
    const QRegularExpression line(QStringLiteral("^WINDOW (-?\\d+) (-?\\d+) (\\d+) (\\d+) (\\d+) (\\d+)$"),
                                  QRegularExpression::MultilineOption);
    auto it = line.globalMatch(out.report);
    while (it.hasNext()) {
        const auto m = it.next();
        const QRect place(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (out.found && place.width() * place.height() <= out.place.width() * out.place.height())
            continue;
        out.found = true;
        out.place = place;
        out.least = QSize(m.captured(5).toInt(), m.captured(6).toInt());
    }
    return out;
}

} // namespace

TEST(LaptopScreen, TheWindowFitsAndOpensWithinTheScreen)
{
    for (const char *tool : {"Xvfb", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        const Shown shown = startOn(screen);
        ASSERT_TRUE(shown.found) << shown.report.toStdString();
        // Room for it with a task bar and a frame: a window manager can keep it on the screen.
        EXPECT_LE(shown.least.width() + frame.width(), screen.width()) << shown.report.toStdString();
        EXPECT_LE(shown.least.height() + frame.height(), screen.height() - taskBar) << shown.report.toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(shown.place)) << shown.report.toStdString();
    }
}
