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

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/nelvo.out" ] && sed 's/^/  nelvo: /' "$work/nelvo.out" | tail -5; exit 1; }

# Not under ThreadSanitizer: Debian's Qt on a real X server is not instrumented
# (see real_tray_test.sh).
ldd "$program_src/Nelvo" 2>/dev/null | grep libtsan >/dev/null && skip "not under ThreadSanitizer (Debian's Qt is not instrumented)"

for tool in Xvfb icewm xdotool xprop xdpyinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
done

work=$(mktemp -d /tmp/nelvo-real-window-XXXXXX)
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
mkdir -m 0700 "$work/run" "$work/config"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
sim="$work/program/nelvo-sim"

display=""
for n in $(seq 149 -1 100); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || skip "no free display number"
export DISPLAY=$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 50 xdpyinfo || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
icewm >"$work/icewm.log" 2>&1 &
pids+=($!)
wait_for 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || skip "icewm did not start"

"$work/program/Nelvo" >"$work/nelvo.out" 2>&1 &
nelvo=$!
pids+=($nelvo)
wait_for 100 "$sim" ui state || fail "Nelvo did not start"

# The shown window: the viewable one named Nelvo of the window's size (the
# tray icon's window has the name too).
nelvo_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Nelvo$'); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 781x484' && { echo "$w"; return 0; }
  done
  return 1
}
check_window() {
  local window
  wait_for 50 nelvo_window || fail "the window did not appear ($1)"
  window=$(nelvo_window)
  wait_for 30 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR" ||
    fail "the window asks for a taskbar entry ($1): $(xprop -id "$window" _NET_WM_STATE)"
  wait_for 30 sh -c "xprop -id $window _NET_WM_ICON | grep -q 'Icon (16 x 16)'" ||
    fail "the window has no 16x16 icon ($1): $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
}

"$sim" ui show >/dev/null || fail "ui show failed"
check_window "first show"
"$sim" ui hide >/dev/null || fail "ui hide failed"
hidden() { ! nelvo_window; }
wait_for 50 hidden || fail "the window did not hide"
"$sim" ui show >/dev/null || fail "ui show failed"
check_window "shown again"

"$sim" quit >/dev/null || fail "quit failed"
for ((t = 0; t < 50; t++)); do kill -0 "$nelvo" 2>/dev/null || break; sleep 0.1; done
kill -0 "$nelvo" 2>/dev/null && fail "Nelvo did not end"
wait "$nelvo"
code=$?
[ "$code" -eq 0 ] || fail "Nelvo ended with $code"
echo "PASS: the window has its icon and no taskbar entry, also when shown again"
