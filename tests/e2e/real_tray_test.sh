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

here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_test_lib.sh"

# Runs in the default and AddressSanitizer builds (see the library on why not
# under ThreadSanitizer).
skip_under_thread_sanitizer
need_tools Xvfb icewm xdotool import xwininfo xdpyinfo convert
make_work real-tray
copy_program
printf '[platform]\ntray=qt\n' >"$work/program/machine.ini"
mkdir -m 0700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb

start_x_display

tray_holds_icon() { xwininfo -root -tree | grep -A2 'YXTrayEmbedder' | grep '"Nelvo"' >/dev/null; }
icon_window() { xwininfo -root -tree | awk '/YXTrayEmbedder/ { getline; getline; print $1; exit }'; }

start_icewm
wait_for 50 sh -c 'xwininfo -root -tree | grep -q TrayPane' || skip "icewm's notification area did not appear"

start_nelvo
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

quit_nelvo
echo "PASS: the icon is embedded, a right click shows the menu, the icon survives a tray host restart"
