#pragma once

#include <QStandardPaths>
#include <QString>

#include <initializer_list>

// Shell functions that start an X server (Xvfb) and a window manager (Openbox) for a test's own
// script, so that a busy machine cannot break them: the server counts as started once it has
// taken a client, the window manager only starts then and is started again if it ends before it
// took the screen, and a failure prints both programs' logs. Put in front of a bash script:
//   zt_start_x 1024x768x24 "$dir" || exit 0          # sets DISPLAY
//   zt_start_window_manager "$rc" "$dir" || exit 0
//   ...
//   zt_stop_x
// Each returns false after printing what went wrong; the caller fails on the missing result.
inline const char *xSessionFunctions()
{
    return R"SH(
# zt_start_x SCREEN DIR: an X server of that screen on a free display of its own choosing, its log
# in DIR/xvfb.log; sets DISPLAY and zt_xpid. -noreset: the probes' connections that come and go
# must not make the server start over under the next client.
zt_start_x() {
    local screen=$1 dir=$2 attempt end
    zt_xpid= zt_wmpid=
    for attempt in 1 2 3; do
        : >"$dir/display"
        echo "-- X server, attempt $attempt" >>"$dir/xvfb.log"
        Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$dir/display" 2>>"$dir/xvfb.log" &
        zt_xpid=$!
        end=$((SECONDS + 60))
        # The number is whole once its line has ended.
        while [ "$(wc -l <"$dir/display")" -lt 1 ] && kill -0 "$zt_xpid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
            sleep 0.05
        done
        if [ "$(wc -l <"$dir/display")" -ge 1 ]; then
            export DISPLAY=":$(head -n 1 "$dir/display")"
            while ! xdpyinfo >/dev/null 2>&1 && kill -0 "$zt_xpid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
                sleep 0.1
            done
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill "$zt_xpid" 2>/dev/null
        wait "$zt_xpid" 2>/dev/null
    done
    echo "no X server took a client; its log:"
    cat "$dir/xvfb.log"
    return 1
}

# zt_start_window_manager RC DIR: Openbox with that configuration, its log in DIR/wm.log; waits
# until it has taken the screen (it sets the work area), and starts it again when it ended first.
zt_start_window_manager() {
    local rc=$1 dir=$2 attempt end
    for attempt in 1 2 3 4 5; do
        kill -0 "$zt_xpid" 2>/dev/null || break
        echo "-- window manager, attempt $attempt" >>"$dir/wm.log"
        # A work area left by an attempt that ended is not the next one's.
        xprop -root -remove _NET_WORKAREA 2>/dev/null
        openbox --config-file "$rc" >>"$dir/wm.log" 2>&1 &
        zt_wmpid=$!
        end=$((SECONDS + 60))
        while kill -0 "$zt_wmpid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
            xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && return 0
            sleep 0.1
        done
        kill "$zt_wmpid" 2>/dev/null
        wait "$zt_wmpid" 2>/dev/null
        zt_wmpid=
        # One that ran its whole minute without taking the screen is not started again.
        [ "$SECONDS" -lt "$end" ] || break
    done
    echo "no window manager on $DISPLAY; its log:"
    cat "$dir/wm.log"
    kill -0 "$zt_xpid" 2>/dev/null || echo "the X server has ended"
    echo "the X server's log:"
    cat "$dir/xvfb.log"
    zt_stop_x
    return 1
}

# zt_stop_x: ends the window manager and the X server these functions started.
zt_stop_x() {
    [ -z "$zt_wmpid" ] || kill "$zt_wmpid" 2>/dev/null
    [ -z "$zt_xpid" ] || kill "$zt_xpid" 2>/dev/null
    wait $zt_wmpid $zt_xpid 2>/dev/null
    zt_wmpid= zt_xpid=
}
)SH";
}

// The first of the X tools the functions and the caller's script need that is not installed, or
// an empty string.
inline QString missingXTool(std::initializer_list<const char *> more = {})
{
    for (const char *tool : {"Xvfb", "xdpyinfo", "xprop", "openbox"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool);
    for (const char *tool : more)
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool);
    return QString();
}
