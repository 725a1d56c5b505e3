# Shared by the tests that run Nelvo on a real desktop (an X server with a
# window manager, or a Wayland compositor). Sourced; the test sets
# program_src (the built program folder) first.
#
# A test skips (exit 77) with the reason where something it needs cannot be
# had, and fails (exit 1) with the last lines Nelvo wrote.

skip() { echo "SKIP: $*"; exit 77; }
fail() {
  echo "FAIL: $*"
  [ -n "${work:-}" ] && [ -f "$work/nelvo.out" ] && tail -5 "$work/nelvo.out" | sed 's/^/  nelvo: /'
  exit 1
}

# Waits up to four times $1 tenths of a second for the command after it to
# succeed: X servers, window managers and Nelvo start slowly on a loaded
# machine (the sanitizer legs run beside each other), and a wait ends at
# success.
wait_for() {
  local deadline=$(( $(date +%s%N) / 100000000 + $1 * 4 )); shift
  until "$@" >/dev/null 2>&1; do
    (( $(date +%s%N) / 100000000 < deadline )) || return 1
    sleep 0.1
  done
}

# Not under ThreadSanitizer: on a real display and session bus Qt starts its
# own threads (the D-Bus connection, the display reader) that order their work
# with futex-based locks in Debian's Qt, which is built without the sanitizer;
# it then reports races whose both sides are inside Qt, glib or libxcb, a
# different set on each run. The program's own threads are checked under
# ThreadSanitizer by the rest of the suite (simulated tray, offscreen Qt).
skip_under_thread_sanitizer() {
  ldd "$program_src/Nelvo" 2>/dev/null | grep libtsan >/dev/null &&
    skip "not under ThreadSanitizer (Debian's Qt is not instrumented)"
  return 0
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
  done
}

# A work folder, removed at the exit after the processes listed in pids are
# ended, the last started first.
make_work() {  # make_work NAME
  work=$(mktemp -d "${TMPDIR:-/tmp}/nelvo-$1-XXXXXX")
  pids=()
  trap end_work EXIT
}
end_work() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}

# A fresh copy of the program folder in $work/program with its own settings
# folder ($work/config); sim is its nelvo-sim.
copy_program() {
  rm -rf "$work/program" "$work/config"
  cp -r "$program_src" "$work/program"
  rm -f "$work/program/tamber.log"
  mkdir -m 0700 "$work/config"
  export XDG_CONFIG_HOME="$work/config"
  sim="$work/program/nelvo-sim"
  # Under LeakSanitizer: the system's D-Bus library, which Qt's tray uses,
  # keeps a buffer it never frees; that is not ours to report.
  printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
}

# Starts the copied program (its output in $work/nelvo.out) and waits until
# it answers on its control socket; nelvo is its process id.
start_nelvo() {
  "$work/program/Nelvo" >"$work/nelvo.out" 2>&1 &
  nelvo=$!
  pids+=("$nelvo")
  wait_for 100 "$sim" ui state || fail "Nelvo did not start"
}

nelvo_ended() { ! kill -0 "$nelvo" 2>/dev/null; }

# Asks Nelvo to quit and fails unless it ends, with exit code 0.
quit_nelvo() {
  "$sim" quit >/dev/null || fail "quit failed"
  wait_for 50 nelvo_ended || fail "Nelvo did not end"
  local code=0
  wait "$nelvo" || code=$?
  [ "$code" -eq 0 ] || fail "Nelvo ended with $code"
}

# A virtual X display on a number Xvfb picks itself (so tests that run side
# by side never race for one), exported as DISPLAY.
start_x_display() {
  need_tools Xvfb xdpyinfo
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 50 test -s "$work/display" || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
  wait_for 50 xdpyinfo || skip "Xvfb did not answer on $DISPLAY"
}

# icewm on the display (its process id in icewm_pid); the caller waits for
# what it needs of it (the window manager, its notification area).
start_icewm() {
  icewm >>"$work/icewm.log" 2>&1 &
  icewm_pid=$!
  pids+=("$icewm_pid")
}
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window; }

# The shown main window: the viewable X window named Nelvo of the window's
# size (the tray icon's window has the name too).
shown_nelvo_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Nelvo$'); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 781x484' && { echo "$w"; return 0; }
  done
  return 1
}
