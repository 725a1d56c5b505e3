#!/usr/bin/env bash
# The main window on a real X desktop (Xvfb with icewm): it carries the
# program's icon (_NET_WM_ICON, from icon 128) and asks for no taskbar entry
# (_NET_WM_STATE_SKIP_TASKBAR, which icewm honours), also after it was hidden
# and shown again. Skipped (exit 77) with the reason where the display or the
# window manager cannot start.
#
# Usage: real_window_test.sh PROGRAM_DIR
set -uo pipefail
program_src=${1:?usage: real_window_test.sh PROGRAM_DIR}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_test_lib.sh"

skip_under_thread_sanitizer
need_tools Xvfb icewm xdotool xprop xdpyinfo
make_work real-window
copy_program
mkdir -m 0700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb

start_x_display
start_icewm
wait_for 50 window_manager_running || skip "icewm did not start"
start_nelvo

check_window() {
  local window
  wait_for 50 shown_nelvo_window || fail "the window did not appear ($1)"
  window=$(shown_nelvo_window)
  wait_for 30 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR" ||
    fail "the window asks for a taskbar entry ($1): $(xprop -id "$window" _NET_WM_STATE)"
  wait_for 30 sh -c "xprop -id $window _NET_WM_ICON | grep -q 'Icon (16 x 16)'" ||
    fail "the window has no 16x16 icon ($1): $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
}

"$sim" ui show >/dev/null || fail "ui show failed"
check_window "first show"
"$sim" ui hide >/dev/null || fail "ui hide failed"
hidden() { ! shown_nelvo_window; }
wait_for 50 hidden || fail "the window did not hide"
"$sim" ui show >/dev/null || fail "ui show failed"
check_window "shown again"

quit_nelvo
echo "PASS: the window has its icon and no taskbar entry, also when shown again"
