#!/bin/bash
# Starts the built program under Xvfb with a fresh preferences folder holding one GRBL device
# (its port a pseudo-terminal made by socat), opens a sample project and saves two pictures of the
# screen, so a reviewer can look at the window: the window itself, then with the Edit menu open,
# then the job preview of the project.
#   scripts/screenshot.sh [build folder] [output.png] [project]
# The screen is 1600 x 1000 unless ZT_SCREEN names another (ZT_SCREEN=1024x768 for a laptop's).
# The second picture goes beside the first, named <output>-menu.png; the third is preview.png. A
# fourth run imports a logo picture, selects it and opens Trace Image (Alt+T): trace.png beside
# the first. A fifth runs with the scripted camera (ZT_CAMERA_SOURCE) playing drawn circle-grid
# pictures and opens Laser Tools > Calibrate Camera Lens: lens-setup.png (the camera page with the
# scripted camera chosen) and lens-capture.png (the capture page after one capture) beside the first.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Absolute: the program is started from inside the X server's shell.
BUILD="$(cd "${1:-$ROOT/build/asan}" && pwd)"
OUT="${2:-$ROOT/build/screenshot.png}"
MENU_OUT="${OUT%.png}-menu.png"
TRACE_OUT="$(dirname "$OUT")/trace.png"
PREVIEW_OUT="$(dirname "$OUT")/preview.png"
PROJECT="${3:-$ROOT/scripts/data/sample.ztrl2}"
PROGRAM="$BUILD/CoreGui/app/Zentrel"
SCREEN="${ZT_SCREEN:-1600x1000}"
for tool in xvfb-run import convert xdotool socat; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$PROGRAM" ] || { echo "screenshot.sh: no program at $PROGRAM" >&2; exit 1; }
[ -f "$PROJECT" ] || { echo "screenshot.sh: no project at $PROJECT" >&2; exit 1; }

PREFS="$(mktemp -d)"
RUNTIME="$(mktemp -d)"
chmod 700 "$RUNTIME"
mkdir -p "$(dirname "$OUT")"

# The device's port: one end of a pseudo-terminal pair; nothing answers on the other end, so the
# window shows a device that waits for its controller.
socat PTY,raw,echo=0,link="$PREFS/ttyLaser" PTY,raw,echo=0 &
SOCAT=$!
trap 'kill "$SOCAT" 2>/dev/null; rm -rf "$PREFS" "$RUNTIME"' EXIT
for _ in $(seq 1 50); do [ -e "$PREFS/ttyLaser" ] && break; sleep 0.1; done
cat >"$PREFS/prefs.ini" <<PREFS_EOF
{"DefaultDevice": 0,
 "DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Workshop GRBL", "Width": 400,
                 "Height": 300, "HomeOnStartup": false,
                 "Settings": {"CommPort": "$PREFS/ttyLaser"}}]}
PREFS_EOF

# Inside the server: start the program, wait until its window is mapped, take the picture and end
# only the program this script started.
INNER=$(cat <<'INNER_EOF'
set -u
"$PROGRAM" --forcenew --prefsdir "$PREFS" "$PROJECT" >"$PREFS/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
    if command -v xdotool >/dev/null && xdotool search --onlyvisible --class "Zentrel" >/dev/null 2>&1; then
        break
    fi
    sleep 0.5
done
sleep 3
if command -v xdotool >/dev/null; then
    for w in $(xdotool search --onlyvisible --class "Zentrel" 2>/dev/null); do
        echo "window title: $(xdotool getwindowname "$w")"
    done
fi
import -window root "$OUT"
# The Edit menu holds many of the pictures; opened from the keyboard, photographed, closed.
# (Searched by class: the title's dash keeps a search by name from matching.)
win=$(xdotool search --onlyvisible --class "Zentrel" 2>/dev/null | head -1)
if [ -n "$win" ]; then
    # No window manager runs here: focus is given directly and the keys go through XTEST.
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key alt+e 2>/dev/null || true
    sleep 1.5
    import -window root "$MENU_OUT"
    xdotool key --window "$win" Escape 2>/dev/null || true
    # The job preview of the sample project: Alt+P, then a picture of its window.
    sleep 0.5
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key alt+p 2>/dev/null || true
    for _ in $(seq 1 40); do
        preview=$(xdotool search --onlyvisible --name "^Preview$" 2>/dev/null | head -1)
        [ -n "$preview" ] && break
        sleep 0.25
    done
    if [ -n "${preview:-}" ]; then
        sleep 2
        import -window root "$PREVIEW_OUT"
        xdotool key --window "$preview" Escape 2>/dev/null || true
    else
        echo "screenshot.sh: the preview window did not appear" >&2
    fi
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER_EOF
)
export PROGRAM PREFS PROJECT OUT MENU_OUT PREVIEW_OUT XDG_RUNTIME_DIR="$RUNTIME"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash -c "$INNER"
echo "screenshot: $OUT"
[ -f "$MENU_OUT" ] && echo "screenshot with a menu open: $MENU_OUT"
[ -f "$PREVIEW_OUT" ] && echo "the job preview of the project: $PREVIEW_OUT"

# Inside a server, before a stage's steps: starts the program on the given arguments, its output
# in $PREFS/<log>.log, and waits until its window is mapped; sets pid and win.
START_PROGRAM=$(cat <<'START_EOF'
set -u
start_program() {
    local log=$1
    shift
    "$PROGRAM" --forcenew --prefsdir "$PREFS" "$@" >"$PREFS/$log.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 120); do
        xdotool search --onlyvisible --class "Zentrel" >/dev/null 2>&1 && break
        sleep 0.5
    done
    sleep 3
    win=$(xdotool search --onlyvisible --class "Zentrel" 2>/dev/null | head -1)
}
START_EOF
)

# The Trace Image dialog over a logo: rings, bars and a triangle, black on white.
LOGO="$PREFS/logo.png"
convert -size 480x320 xc:white -fill black \
    -draw "circle 120,160 120,60" -fill white -draw "circle 120,160 120,95" -fill black \
    -draw "rectangle 260,60 300,260" -draw "polygon 320,260 380,60 440,260" \
    -fill white -draw "polygon 350,230 380,130 410,230" "$LOGO"
TRACE_INNER=$(cat <<'TRACE_EOF'
start_program trace-run "$LOGO"
if [ -n "$win" ]; then
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key ctrl+a 2>/dev/null || true
    sleep 0.5
    xdotool key alt+t 2>/dev/null || true
    for _ in $(seq 1 40); do
        xdotool search --onlyvisible --name "^Trace Image$" >/dev/null 2>&1 && break
        sleep 0.5
    done
    sleep 2
    import -window root "$TRACE_OUT"
    dialog=$(xdotool search --onlyvisible --name "^Trace Image$" 2>/dev/null | head -1)
    [ -n "$dialog" ] && xdotool key --window "$dialog" Escape 2>/dev/null || true
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
TRACE_EOF
)
export LOGO TRACE_OUT
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash -c "$START_PROGRAM
$TRACE_INNER"
[ -f "$TRACE_OUT" ] && echo "screenshot of Trace Image: $TRACE_OUT"

# The lens calibration wizard over the scripted camera.
mkdir -p "$PREFS/frames"
# Nine pictures of the 4 x 11 asymmetric circle grid at the nine places of the capture positions.
for k in 0 1 2 3 4 5 6 7 8; do
    ox=$((300 + (k % 3) * 150))
    oy=$((120 + (k / 3) * 60))
    draw=""
    for i in $(seq 0 10); do
        for j in 0 1 2 3; do
            x=$((ox + (2 * j + i % 2) * 55))
            y=$((oy + i * 55))
            draw="$draw circle $x,$y $((x + 18)),$y"
        done
    done
    convert -size 1296x972 xc:'#e8e8e4' -fill '#202020' -draw "$draw" -blur 0x1.2 -colorspace Gray -depth 8 \
        "$(printf "%s/frames/%02d.png" "$PREFS" "$k")"
done

# Inside the server. No window manager runs here: the wizard opens at a fixed place and its
# buttons are clicked at their places in the wizard (950 x 600).
LENS_INNER=$(cat <<'LENS_EOF'
start_program lens-run
xdotool windowfocus --sync "$win" 2>/dev/null || true
# The Laser Tools menu; its second entry is Calibrate Camera Lens.
xdotool mousemove 234 9 click 1
sleep 1
xdotool key Down Down Return
for _ in $(seq 1 40); do
    wiz=$(xdotool search --onlyvisible --name "^Lens Calibration Wizard" 2>/dev/null | head -1)
    [ -n "$wiz" ] && break
    sleep 0.25
done
if [ -z "${wiz:-}" ]; then
    echo "screenshot.sh: the lens wizard did not appear" >&2
    kill "$pid"; wait "$pid" 2>/dev/null; exit 0
fi
sleep 2
xdotool windowfocus --sync "$wiz" 2>/dev/null || true
xdotool key Down   # from "None" to the scripted camera
sleep 4
import -window root "$SETUP_OUT"
xdotool mousemove --window "$wiz" 27 392 click 1    # Standard Lens
sleep 0.5
xdotool mousemove --window "$wiz" 898 576 click 1   # Next
sleep 2
xdotool mousemove --window "$wiz" 124 306 click 1   # Capture
sleep 6
import -window root "$CAPTURE_OUT"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
LENS_EOF
)
SETUP_OUT="$(dirname "$OUT")/lens-setup.png"
CAPTURE_OUT="$(dirname "$OUT")/lens-capture.png"
export SETUP_OUT CAPTURE_OUT
ZT_CAMERA_SOURCE="$PREFS/frames/%02d.png" ZT_CAMERA_LISTEN=0 ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash -c "$START_PROGRAM
$LENS_INNER"
[ -f "$SETUP_OUT" ] && echo "the lens wizard's camera page: $SETUP_OUT"
[ -f "$CAPTURE_OUT" ] && echo "the lens wizard after a capture: $CAPTURE_OUT"
