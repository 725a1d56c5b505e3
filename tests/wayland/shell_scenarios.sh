#!/usr/bin/env bash
# Nelvo itself on a headless Wayland desktop: run by on_sway.sh, with
# NELVO_SWAY_BAR=1 (swaybar's tray as the StatusNotifierItem host) except for
# the scenario without one. The seat has no pointer: clicks on the tray item
# go through its D-Bus methods, as the bar sends them.
#
#   IconShowsInTheBar       the icon is drawn in the bar's tray, and again
#                           after the bar restarts
#   ActivateShowsTheWindow  Activate opens the window, floating, app id nelvo,
#                           drawn at its size (the compositor's pixels are
#                           the picture Nelvo painted)
#   MenuIsExportedToTheBar  the menu is the item's D-Bus menu, with the items
#                           and the mode's mark; ContextMenu and the bar opening
#                           the menu bring it up to date and open no window;
#                           an item the bar reports clicked reaches Nelvo
#   NoHostIsSaidOnce        without a StatusNotifierItem host Nelvo says so
#                           once, with the remedy, in the log and on stderr;
#                           a bar started later gets the icon
#
# Usage: shell_scenarios.sh SCENARIO PROGRAM_DIR
set -uo pipefail
scenario=${1:?usage: shell_scenarios.sh SCENARIO PROGRAM_DIR}
program_src=${2:?usage: shell_scenarios.sh SCENARIO PROGRAM_DIR}

. "$(cd "$(dirname "$0")" && pwd)/../e2e/desktop_test_lib.sh"

[ -n "${WAYLAND_DISPLAY:-}" ] || skip "no Wayland compositor (run through on_sway.sh)"
skip_under_thread_sanitizer
need_tools grim busctl python3 compare
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland* >/dev/null 2>&1 || skip "Qt's Wayland platform is not installed (qt6-wayland)"

make_work wl-shell
copy_program
# Under LeakSanitizer: Qt's Wayland platform and its D-Bus tray (the exported
# menu) keep objects of libwayland-client and QtDBus to the end of the
# process; that is not ours to report (Nelvo's own Wayland connection is
# checked by the compositor tests).
printf 'leak:libwayland-client.so\nleak:libQt6DBus.so\n' >>"$work/lsan.supp"
mkdir -m 0700 "$work/state"
export XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=wayland

watcher() { busctl --user status org.kde.StatusNotifierWatcher >/dev/null 2>&1; }
# The registered item's bus name (Qt registers with its unique name).
item_name() {
  busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
    grep -o '"[^"/]*' | head -1 | tr -d '"'
}
registered() { [ -n "$(item_name)" ]; }
item_call() { busctl --user call "$(item_name)" /StatusNotifierItem org.kde.StatusNotifierItem "$@"; }

# Nelvo's windows as sway has them, one line each: "floating|tiled X Y W H
# DECORATION_HEIGHT APP_ID" (the window's own area, in output pixels): every
# window of Nelvo's process, whatever its app id.
nelvo_windows() {
  swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(node, floating):
    if node.get("pid") == int(sys.argv[1]):
        r, w = node["rect"], node["window_rect"]
        print("%s %d %d %d %d %d %s" % ("floating" if floating else "tiled", r["x"] + w["x"], r["y"] + w["y"],
                                        w["width"], w["height"], node["deco_rect"]["height"], node.get("app_id")))
    for child in node.get("nodes", []): walk(child, floating)
    for child in node.get("floating_nodes", []): walk(child, True)
walk(json.load(sys.stdin), False)' "$nelvo"
}
window_shown() { [ -n "$(nelvo_windows)" ]; }

# Pixels of the screen region X,Y WxH that are clearly blue, the icon's colour.
blue_pixels() {
  grim -t ppm -g "$1" - | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pixels = data[pos + 1:]
print(sum(1 for i in range(0, len(pixels), 3) if pixels[i + 2] > 150 and pixels[i + 2] > pixels[i] + 60))'
}

case "$scenario" in
IconShowsInTheBar)
  wait_for 100 watcher || fail "swaybar's StatusNotifierWatcher did not appear"
  # The bar along the bottom of the 1280x800 output; its tray at the right end.
  tray_area="1160,768 120x32"
  before=$(blue_pixels "$tray_area")
  [ "${before:-1}" -lt 5 ] || fail "the tray area is blue before Nelvo starts ($before pixels)"
  start_nelvo
  wait_for 100 registered || fail "the icon never registered with the watcher"
  icon_drawn() { [ "$(blue_pixels "$tray_area")" -ge 40 ]; }
  wait_for 100 icon_drawn || fail "the icon is not drawn in the bar's tray ($(blue_pixels "$tray_area") blue pixels)"
  # sway reads its configuration again and starts a new swaybar: the icon
  # registers with the new watcher and is drawn again.
  owner() { busctl --user status org.kde.StatusNotifierWatcher 2>/dev/null | awk -F= '/^UniqueName=/{print $2}'; }
  first=$(owner)
  swaymsg reload >/dev/null || fail "sway did not reload its configuration"
  new_watcher() { [ -n "$(owner)" ] && [ "$(owner)" != "$first" ]; }
  wait_for 100 new_watcher || fail "no new swaybar after the reload"
  wait_for 100 registered || fail "the icon did not register with the restarted tray host"
  wait_for 100 icon_drawn || fail "the icon is not drawn in the restarted bar's tray"
  echo "PASS: the icon shows in the bar's tray, also after the bar restarts"
  ;;
ActivateShowsTheWindow)
  wait_for 100 watcher || fail "swaybar's StatusNotifierWatcher did not appear"
  start_nelvo
  wait_for 100 registered || fail "the icon never registered with the watcher"
  ! window_shown || fail "a window is shown before Activate: $(nelvo_windows)"
  item_call Activate ii 10 10 || fail "Activate failed"
  wait_for 100 window_shown || fail "Activate showed no window"
  read -r placement x y width height decoration app_id <<<"$(nelvo_windows | head -1)"
  [ "$placement" = floating ] || fail "the window is $placement, not floating"
  [ "$app_id" = nelvo ] || fail "the window's app id is $app_id, not nelvo (the menu entry's name)"
  [ "$decoration" -eq 0 ] || fail "sway gave the window a title bar ($decoration pixels)"
  # At the size of the picture Nelvo paints, drawn pixel for pixel: the
  # compositor's pixels in the window's area match Nelvo's last painted
  # picture (the figures may change between the two, hence the retries).
  "$sim" ui screenshot "$work/frame.png" >/dev/null || fail "ui screenshot failed"
  size=$(identify -format '%wx%h' "$work/frame.png")
  [ "${width}x${height}" = "$size" ] || fail "the window is ${width}x${height}, its picture $size"
  same_pixels() {
    "$sim" ui screenshot "$work/frame.png" >/dev/null &&
      grim -g "$x,$y ${width}x${height}" "$work/shown.png" &&
      differing=$(compare -metric AE -fuzz 3% "$work/shown.png" "$work/frame.png" null: 2>&1) &&
      [ "${differing%%.*}" -le $((width * height / 100)) ]
  }
  wait_for 100 same_pixels || fail "the window's pixels differ from its picture: $(compare -metric AE -fuzz 3% "$work/shown.png" "$work/frame.png" null: 2>&1) of $((width * height))"
  echo "PASS: Activate shows the window, floating, ${width}x${height} at $x,$y, as painted"
  ;;
MenuIsExportedToTheBar)
  wait_for 100 watcher || fail "swaybar's StatusNotifierWatcher did not appear"
  start_nelvo
  wait_for 100 registered || fail "the icon never registered with the watcher"
  item=$(item_name)
  menu=$(busctl --user get-property "$item" /StatusNotifierItem org.kde.StatusNotifierItem Menu | awk '{print $2}' | tr -d '"')
  [ -n "$menu" ] && [ "$menu" != / ] || fail "the item has no menu"
  # The layout as "ID LABEL [checked]" lines.
  layout() {
    busctl --user --json=short call "$item" "$menu" com.canonical.dbusmenu GetLayout iias 0 -- -1 0 | python3 -c '
import json, sys
root = json.load(sys.stdin)["data"][1]
for child in root[2]["data"] if isinstance(root[2], dict) else root[2]:
    node = child.get("data", child) if isinstance(child, dict) else child
    ident, props = node[0], node[1]
    label = props.get("label", {}).get("data", "")
    mark = " checked" if props.get("toggle-state", {}).get("data") == 1 else ""
    print("%d %s%s" % (ident, label, mark))'
  }
  has_entry() { layout | grep -qx "[0-9]* $1"; }
  for entry in "Exit" "Open Nelvo" "About Nelvo" "Power Saving" "Normal checked" "High Performance" \
               "DVD Playback" "Dynamic Switching" "Defaults"; do
    wait_for 50 has_entry "$entry" || fail "the menu has no entry \"$entry\": $(layout | tr '\n' ';')"
  done
  # Unplugged, with "When unplugged, switch automatically" ticked, the menu
  # marks Power Saving: a right click as swaybar sends it brings the exported
  # menu up to date, and opens no window of ours.
  "$sim" ac offline >/dev/null || fail "ac offline failed"
  item_call ContextMenu ii 10 10 || fail "ContextMenu failed"
  wait_for 100 has_entry "Power Saving checked" || fail "ContextMenu left the menu as it was: $(layout | tr '\n' ';')"
  ! window_shown || fail "ContextMenu opened a window: $(nelvo_windows)"
  # A bar that draws the menu opens it (AboutToShow): up to date again.
  "$sim" ac online >/dev/null || fail "ac online failed"
  busctl --user call "$item" "$menu" com.canonical.dbusmenu AboutToShow i 0 >/dev/null || fail "AboutToShow failed"
  wait_for 100 has_entry "Normal checked" || fail "AboutToShow left the menu as it was: $(layout | tr '\n' ';')"
  ! window_shown || fail "opening the menu opened a window: $(nelvo_windows)"
  # The bar reports "Open Nelvo" clicked: the window opens.
  open=$(layout | awk '/ Open Nelvo$/{print $1}')
  busctl --user call "$item" "$menu" com.canonical.dbusmenu Event isvu "$open" clicked s "" 0 ||
    fail "the click event failed"
  wait_for 100 window_shown || fail "\"Open Nelvo\" chosen in the bar's menu showed no window"
  echo "PASS: the menu is the item's D-Bus menu and follows Nelvo; a click in it reaches Nelvo"
  ;;
NoHostIsSaidOnce)
  ! watcher || skip "a StatusNotifierWatcher runs on this session bus"
  start_nelvo
  said() { grep -c "gnome-shell-extension-appindicator" "$1"; }
  [ "$(said "$work/nelvo.out")" -eq 1 ] || fail "standard error names the remedy $(said "$work/nelvo.out") times"
  [ "$(said "$work/program/tamber.log")" -eq 1 ] || fail "the log names the remedy $(said "$work/program/tamber.log") times"
  grep -q "No notification area" "$work/program/tamber.log" || fail "the log does not say there is no notification area"
  # A bar with a tray comes (sway reads its configuration again): the icon
  # registers with its watcher and is drawn.
  printf 'bar {\n  position bottom\n  tray_output *\n}\n' >>"$NELVO_SWAY_WORK/config"
  swaymsg reload >/dev/null || fail "sway did not reload its configuration"
  wait_for 100 watcher || fail "swaybar's StatusNotifierWatcher did not appear"
  wait_for 100 registered || fail "the icon never registered with the tray host that came later"
  tray_area="1160,768 120x32"
  icon_drawn() { [ "$(blue_pixels "$tray_area")" -ge 40 ]; }
  wait_for 100 icon_drawn || fail "the icon is not drawn in the later bar's tray"
  echo "PASS: without a StatusNotifierItem host Nelvo says so once, with the remedy; the icon comes with a later host"
  ;;
*)
  echo "unknown scenario $scenario"
  exit 2
  ;;
esac
quit_nelvo
