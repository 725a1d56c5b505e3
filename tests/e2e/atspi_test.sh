#!/usr/bin/env bash
# The main window through a real AT-SPI client (pyatspi, the library screen
# readers use) on at-spi2-core's bus under Xvfb with icewm: the tree lists
# every visible control with its role and its name in English and in
# Portuguese, a slider's value can be set and doAction presses Apply (seen
# in "ui state"), and the focus the reader reports follows Tab typed on the
# keyboard (xdotool). Skipped (exit 77) with the reason where the display,
# the session bus or the accessibility bus cannot start.
#
# Usage: atspi_test.sh PROGRAM_DIR
set -uo pipefail
program_src=${1:?usage: atspi_test.sh PROGRAM_DIR}
here=$(cd "$(dirname "$0")" && pwd)

. "$here/desktop_test_lib.sh"

skip_under_thread_sanitizer
need_tools Xvfb icewm xdotool xdpyinfo xprop dbus-run-session dbus-send
# Debian's Python, where python3-pyatspi installs (another python3 may come first on PATH).
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
"$py" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed (scripts/install-deps installs it)"
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$l" ] && { launcher=$l; break; }
done
[ -n "$launcher" ] || skip "at-spi2-core's bus launcher is not installed (scripts/install-deps installs at-spi2-core)"

# A session bus of our own for the accessibility bus to live on.
if [ -z "${NELVO_ATSPI_INNER:-}" ]; then
  NELVO_ATSPI_INNER=1 exec dbus-run-session -- bash "$0" "$@"
fi

make_work atspi
mkdir -m 0700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0

start_x_display
start_icewm
wait_for 50 window_manager_running || skip "icewm did not start"

"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix; }
wait_for 50 bus_up || skip "the accessibility bus did not start: $(tail -1 "$work/atspi.log")"

# Starts Nelvo with language id $1 from a fresh copy of the program folder
# and shows its window.
show_nelvo() {
  copy_program
  sed -i "s/^lang_id=.*/lang_id=$1/" "$work/program/machine.ini"
  start_nelvo
  "$sim" ui show >/dev/null || fail "ui show failed"
}
client() { "$py" "$here/atspi_client.py" "$work/program" "$work/program/Language/$1" "$2"; }
state_of() { "$sim" ui state | grep "^$1 "; }

# English: the tree, a slider set and Apply pressed by the reader, the focus.
show_nelvo 0x0409
out=$(client English.ini tree) || fail "English tree: $out"
echo "$out" | sed 's/^/  en: /' | head -40
out=$(client English.ini act) || fail "setting the slider and pressing Apply: $out"
echo "$out" | sed 's/^/  act: /'
pos=$(state_of 1027 | grep -o ' pos=[0-9]*')
echo "$out" | grep -q "set to ${pos# pos=}\$" || fail "the sleep slider is not where the reader set it: $(state_of 1027)"
wait_for 30 sh -c "'$sim' ui state | grep -q '^1050 .*enabled=0'" || fail "Apply was not pressed: $(state_of 1050)"

wait_for 50 shown_nelvo_window || fail "the window is not shown"
window=$(shown_nelvo_window)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
xdotool key Tab
wait_for 30 sh -c "'$sim' ui state | grep -q '^1000 .*focused=1'" || fail "Tab did not focus the first mode button: $(state_of 1000)"
want=$("$py" -c "import sys; print(open(sys.argv[1],'rb').read().decode('utf-16').split('IDC_BUTTON_PowerSaving=')[1].splitlines()[0])" "$work/program/Language/English.ini")
got=""
for ((t = 0; t < 50; t++)); do
  got=$(client English.ini focus) && [ "$got" = "$want" ] && break
  sleep 0.1
done
[ "$got" = "$want" ] || fail "the reader's focus is on '$got', not '$want'"
xdotool key Tab
wait_for 30 sh -c "'$sim' ui state | grep -q '^1001 .*focused=1'" || fail "a second Tab did not move the focus on"
quit_nelvo

# Portuguese: the same tree, named from its own language file.
show_nelvo 0x0416
out=$(client PortugueseBR.ini tree) || fail "Portuguese tree: $out"
echo "$out" | sed 's/^/  pt: /' | head -5
quit_nelvo
echo "PASS: the reader sees every control in English and Portuguese, sets a slider, presses Apply and follows Tab"
