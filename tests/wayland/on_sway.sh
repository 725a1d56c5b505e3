#!/usr/bin/env bash
# Runs a command on a headless Wayland desktop of its own: sway with the
# headless backend and the pixel renderer, no input devices, one 1280x800
# output (HEADLESS-1), on a private session bus (with NELVO_SWAY_BAR=1 also
# swaybar, whose tray is the StatusNotifierItem host). The command sees
# WAYLAND_DISPLAY, SWAYSOCK, NELVO_SWAY_LOG (sway's debug log, to check
# what reached the compositor) and NELVO_SWAY_WORK (the folder of sway's
# config, which the command may extend and have read again with `swaymsg
# reload`); its exit status is ours. Skipped (exit 77)
# with the reason where sway is not installed or cannot start.
#
# sway refuses to run as root: as root the desktop runs in a user namespace
# as user 1000 (unshare -U), the command with it.
#
# Usage: on_sway.sh COMMAND [ARGS...]
set -uo pipefail

skip() { echo "SKIP: $*"; exit 77; }

if [ "${NELVO_ON_SWAY:-}" != inner ]; then
  for tool in sway swaymsg dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
  done
  work=$(mktemp -d /tmp/nelvo-sway-XXXXXX)
  chmod 0755 "$work"
  trap 'rm -rf "$work"' EXIT
  if [ "$(id -u)" -eq 0 ]; then
    unshare -U --map-user=1000 --map-group=1000 true 2>/dev/null ||
      skip "sway refuses root and this machine allows no user namespace (unshare -U)"
    NELVO_ON_SWAY=inner NELVO_SWAY_WORK=$work \
      unshare -U --map-user=1000 --map-group=1000 dbus-run-session -- bash "$0" "$@"
  else
    NELVO_ON_SWAY=inner NELVO_SWAY_WORK=$work dbus-run-session -- bash "$0" "$@"
  fi
  exit $?
fi

work=$NELVO_SWAY_WORK
mkdir -m 0700 "$work/run"
unset WAYLAND_DISPLAY WAYLAND_SOCKET DISPLAY SWAYSOCK I3SOCK
export XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
printf 'output HEADLESS-1 resolution 1280x800 position 0 0\n' >"$work/config"
# NELVO_SWAY_BAR=1: swaybar along the bottom, holding the tray (the
# StatusNotifierItem host on the session bus).
if [ "${NELVO_SWAY_BAR:-}" = 1 ]; then
  printf 'bar {\n  position bottom\n  tray_output *\n  status_command while echo; do sleep 60; done\n}\n' >>"$work/config"
fi
# Never outlives the test, whatever ends it.
timeout -k 5 300 sway -d -c "$work/config" >"$work/sway.log" 2>&1 &
sway_pid=$!
trap 'kill "$sway_pid" 2>/dev/null; wait "$sway_pid" 2>/dev/null' EXIT

# Waits up to 15 s for the compositor's sockets.
for ((t = 0; t < 150; t++)); do
  socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)
  ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)
  if [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1; then break; fi
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  tail -5 "$work/sway.log" | sed 's/^/  sway: /'
  skip "sway did not start"
fi
export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc NELVO_SWAY_LOG=$work/sway.log
"$@"
status=$?
swaymsg exit >/dev/null 2>&1
exit $status
