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

skip() { echo "SKIP: $*"; exit 77; }

ldd "$program_src/Nelvo" 2>/dev/null | grep libtsan >/dev/null && skip "not under ThreadSanitizer (Debian's Qt is not instrumented)"
for tool in Xvfb icewm xdotool xdpyinfo xprop dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
done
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

work=$(mktemp -d /tmp/nelvo-atspi-XXXXXX)
pids=()
fail() {
  echo "FAIL: $*"
  [ -f "$work/nelvo.out" ] && sed 's/^/  nelvo: /' "$work/nelvo.out" | tail -5
  exit 1
}
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to four times $1 tenths of a second for the command after it to
# succeed (a loaded machine starts servers slowly); a wait ends at success.
wait_for() {
  local deadline=$(( $(date +%s%N) / 100000000 + $1 * 4 )); shift
  until "$@" >/dev/null 2>&1; do
    (( $(date +%s%N) / 100000000 < deadline )) || return 1
    sleep 0.1
  done
}

mkdir -m 0700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

display=""
for n in $(seq 199 -1 150); do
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

"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix; }
wait_for 50 bus_up || skip "the accessibility bus did not start: $(tail -1 "$work/atspi.log")"

# Starts Nelvo with language id $1 from a fresh copy of the program folder
# and shows its window.
start_nelvo() {
  rm -rf "$work/program" "$work/config"
  cp -r "$program_src" "$work/program"
  rm -f "$work/program/tamber.log"
  mkdir -m 0700 "$work/config"
  export XDG_CONFIG_HOME="$work/config"
  sed -i "s/^lang_id=.*/lang_id=$1/" "$work/program/machine.ini"
  sim="$work/program/nelvo-sim"
  "$work/program/Nelvo" >"$work/nelvo.out" 2>&1 &
  nelvo=$!
  pids+=($nelvo)
  wait_for 100 "$sim" ui state || fail "Nelvo did not start"
  "$sim" ui show >/dev/null || fail "ui show failed"
}
stop_nelvo() {
  "$sim" quit >/dev/null || fail "quit failed"
  for ((t = 0; t < 100; t++)); do kill -0 "$nelvo" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$nelvo" 2>/dev/null && fail "Nelvo did not end"
  wait "$nelvo" || fail "Nelvo ended with $?"
}
client() { "$py" "$here/atspi_client.py" "$work/program" "$work/program/Language/$1" "$2"; }
state_of() { "$sim" ui state | grep "^$1 "; }

# English: the tree, a slider set and Apply pressed by the reader, the focus.
start_nelvo 0x0409
out=$(client English.ini tree) || fail "English tree: $out"
echo "$out" | sed 's/^/  en: /' | head -40
out=$(client English.ini act) || fail "setting the slider and pressing Apply: $out"
echo "$out" | sed 's/^/  act: /'
pos=$(state_of 1027 | grep -o ' pos=[0-9]*')
echo "$out" | grep -q "set to ${pos# pos=}\$" || fail "the sleep slider is not where the reader set it: $(state_of 1027)"
wait_for 30 sh -c "'$sim' ui state | grep -q '^1050 .*enabled=0'" || fail "Apply was not pressed: $(state_of 1050)"

window=$(xdotool search --onlyvisible --name '^Nelvo$' | while read -r w; do
  xdotool getwindowgeometry "$w" | grep -q 'Geometry: 781x484' && echo "$w"; done | head -1)
[ -n "$window" ] || fail "the window is not shown"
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
stop_nelvo

# Portuguese: the same tree, named from its own language file.
start_nelvo 0x0416
out=$(client PortugueseBR.ini tree) || fail "Portuguese tree: $out"
echo "$out" | sed 's/^/  pt: /' | head -5
stop_nelvo
echo "PASS: the reader sees every control in English and Portuguese, sets a slider, presses Apply and follows Tab"
