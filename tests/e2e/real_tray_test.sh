#!/usr/bin/env bash
# The tray icon on a real X desktop: a virtual display (Xvfb) with a window
# manager whose taskbar holds a notification area (icewm). The icon is
# embedded there, a right click on it shows the menu on the screen, and when
# the tray host restarts the icon comes back. Skipped (exit 77) with the
# reason where the display or the tray host cannot start.
#
# Usage: real_tray_test.sh PROGRAM_DIR
set -uo pipefail
program_src=${1:?usage: real_tray_test.sh PROGRAM_DIR}

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/nelvo.out" ] && sed 's/^/  nelvo: /' "$work/nelvo.out" | tail -5; exit 1; }

# Not under ThreadSanitizer: on a real X server and session bus Qt starts its
# own threads (the D-Bus connection, the xcb reader) that order their work
# with futex-based locks in Debian's Qt, which is built without the
# sanitizer; it then reports races whose both sides are inside Qt, glib or
# libxcb, a different set on each run. The program's own threads are checked
# under ThreadSanitizer by the rest of the suite (simulated tray, offscreen Qt);
# this test runs in the default and AddressSanitizer builds.
ldd "$program_src/Nelvo" 2>/dev/null | grep libtsan >/dev/null && skip "not under ThreadSanitizer (Debian's Qt is not instrumented)"

for tool in Xvfb icewm xdotool import xwininfo xdpyinfo convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
done

work=$(mktemp -d /tmp/nelvo-real-tray-XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to four times $1 tenths of a second for the command after it to
# succeed: X servers and window managers start slowly on a loaded machine
# (the sanitizer legs run beside each other), and a wait ends at success.
wait_for() {
  local deadline=$(( $(date +%s%N) / 100000000 + $1 * 4 )); shift
  until "$@" >/dev/null 2>&1; do
    (( $(date +%s%N) / 100000000 < deadline )) || return 1
    sleep 0.1
  done
}

cp -r "$program_src" "$work/program"
rm -f "$work/program/tamber.log"
printf '[platform]\ntray=qt\n' >"$work/program/machine.ini"
mkdir -m 0700 "$work/run" "$work/config"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
# Under LeakSanitizer: the system's D-Bus library, which Qt's tray uses, keeps
# a buffer it never frees; that is not ours to report.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
sim="$work/program/nelvo-sim"

display=""
for n in $(seq 199 -1 150); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || skip "no free display number"
export DISPLAY=$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 50 xdpyinfo || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"

start_icewm() {
  icewm >>"$work/icewm.log" 2>&1 &
  icewm_pid=$!
  pids+=($icewm_pid)
}
tray_holds_icon() { xwininfo -root -tree | grep -A2 'YXTrayEmbedder' | grep '"Nelvo"' >/dev/null; }
icon_window() { xwininfo -root -tree | awk '/YXTrayEmbedder/ { getline; getline; print $1; exit }'; }

start_icewm
wait_for 50 sh -c 'xwininfo -root -tree | grep -q TrayPane' || skip "icewm's notification area did not appear"

"$work/program/Nelvo" >"$work/nelvo.out" 2>&1 &
nelvo=$!
pids+=($nelvo)
wait_for 100 "$sim" ui state || fail "Nelvo did not start"
wait_for 50 tray_holds_icon || fail "the icon was not embedded in the notification area"
grep -q "no notification area" "$work/nelvo.out" && fail "Nelvo reported no notification area"

# A right click on the icon opens the full menu on the screen, left of and
# above the pointer.
window=$(icon_window)
xdotool mousemove --window "$window" 12 12 || fail "xdotool could not reach the icon"
sleep 0.2
xdotool click 3
wait_for 30 sh -c "'$sim' tray menu | grep -q 'open=1'" || fail "the right click opened no menu"
sleep 0.3
import -window root "$work/screen.png" || fail "no screenshot"
eval "$(xdotool getmouselocation --shell)"
# The menu is light; the bare virtual screen is black.
brightness=$(convert "$work/screen.png" -crop "100x150+$((X - 110))+$((Y - 170))" -colorspace Gray \
  -format '%[fx:mean]' info:)
awk -v b="$brightness" 'BEGIN { exit !(b > 0.5) }' || fail "no menu on the screen (mean brightness $brightness)"
"$sim" tray menu | grep -q 'item 32779 "Normal" checked' || fail "the menu lacks its check mark"
xdotool key Escape
wait_for 30 sh -c "'$sim' tray menu | grep -q 'open=0'" || fail "Escape did not close the menu"

# The tray host restarts: the icon comes back.
kill "$icewm_pid"
wait "$icewm_pid" 2>/dev/null
wait_for 30 sh -c '! xwininfo -root -tree | grep -q YXTrayEmbedder' || fail "icewm did not end"
start_icewm
wait_for 80 tray_holds_icon || fail "the icon did not come back after the tray host restarted"

"$sim" quit >/dev/null || fail "quit failed"
for ((t = 0; t < 50; t++)); do kill -0 "$nelvo" 2>/dev/null || break; sleep 0.1; done
kill -0 "$nelvo" 2>/dev/null && fail "Nelvo did not end"
wait "$nelvo"
code=$?
[ "$code" -eq 0 ] || fail "Nelvo ended with $code"
echo "PASS: the icon is embedded, a right click shows the menu, the icon survives a tray host restart"
