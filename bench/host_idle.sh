#!/usr/bin/env bash
# The idle cost of Nelvo on this computer's adapters (backend=host) with its
# window hidden, on battery and on mains power: wakeups per second (context
# switches of every thread) and processor seconds per hour, from /proc. The
# laptop is a made-up one: a power-supply tree of the script's own (so mains
# and battery can be switched), UPower and logind mocked on a private bus, and
# a virtual X display for the session's idleness; the process scan reads the
# real /proc.
#
#   host_idle.sh [PROGRAM_FOLDER] [SECONDS]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program_src="${1:-$here/../program}"
seconds="${2:-60}"
settle=10
goal_cpu=5   # CPU seconds per hour on battery

for tool in dbus-daemon Xvfb xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)" >&2; exit 2; }
done
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock is not installed" >&2; exit 2; }

root="$(mktemp -d "${TMPDIR:-/tmp}/nelvo-host-idle-XXXXXX")"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf -- "$root"
}
trap cleanup EXIT

# The laptop: mains, a battery at 80 %, a backlight.
sys="$root/sys"
mkdir -p "$sys/class/power_supply/AC" "$sys/class/power_supply/BAT0" "$sys/class/backlight/panel"
echo Mains >"$sys/class/power_supply/AC/type"
echo 1 >"$sys/class/power_supply/AC/online"
for kv in type=Battery present=1 status=Charging energy_now=40000000 energy_full=50000000 \
          energy_full_design=57000000 power_now=12000000 capacity=80; do
    echo "${kv#*=}" >"$sys/class/power_supply/BAT0/${kv%%=*}"
done
echo firmware >"$sys/class/backlight/panel/type"
echo 100 >"$sys/class/backlight/panel/max_brightness"
echo 60 >"$sys/class/backlight/panel/brightness"
echo 60 >"$sys/class/backlight/panel/actual_brightness"

# A private bus with UPower and logind.
dbus-daemon --session --nofork --address="unix:path=$root/bus" --print-address >"$root/bus.address" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$root/bus.address" ] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$root/bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/bus"
for template in upower logind; do
    /usr/bin/python3 -m dbusmock --system --template "$template" >/dev/null 2>&1 &
    pids+=($!)
done
sleep 2

# A virtual display for the session's idleness.
for n in $(seq 99 -1 60); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cp -r -- "$program_src" "$root/program"
rm -f -- "$root/program/tamber.log"
printf '[platform]\nbackend=host\n[host]\nsysfs=%s\n' "$sys" >"$root/program/machine.ini"
mkdir -m 700 -- "$root/run" "$root/config"
export XDG_RUNTIME_DIR="$root/run" XDG_CONFIG_HOME="$root/config" QT_QPA_PLATFORM=offscreen
"$root/program/Nelvo" >"$root/nelvo.out" 2>&1 </dev/null &
pid=$!
pids+=($pid)
for _ in $(seq 1 300); do "$root/program/nelvo-sim" ui state >/dev/null 2>&1 && break; sleep 0.1; done
"$root/program/nelvo-sim" ui state >/dev/null 2>&1 || { echo "Nelvo did not start:" >&2; cat "$root/nelvo.out" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
# "SWITCHES CPU_TICKS" of the whole process (threads alive now).
sample() {
    local switches=0 dir
    for dir in /proc/"$pid"/task/*; do
        switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$dir/status" 2>/dev/null || echo 0)))
    done
    echo "$switches $(awk '{print $14 + $15}' /proc/"$pid"/stat)"
}

measure() {
    local name=$1 before after
    sleep "$settle"
    before=$(sample)
    sleep "$seconds"
    after=$(sample)
    awk -v name="$name" -v s="$seconds" -v t="$ticks" -v goal="$goal_cpu" -v b="$before" -v a="$after" 'BEGIN {
        split(b, x, " "); split(a, y, " ")
        wakeups = (y[1] - x[1]) / s; cpu = (y[2] - x[2]) / t * 3600 / s
        verdict = name == "battery" ? (cpu <= goal ? "met" : "missed") : "-"
        printf "%-8s %8.2f wakeups/s %8.2f CPU s/h   goal <= %d CPU s/h on battery: %s\n", name, wakeups, cpu, goal, verdict
    }'
}

echo 0 >"$sys/class/power_supply/AC/online"
echo Discharging >"$sys/class/power_supply/BAT0/status"
gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower \
    -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery '<true>' >/dev/null
measure battery
echo 1 >"$sys/class/power_supply/AC/online"
echo Charging >"$sys/class/power_supply/BAT0/status"
gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower \
    -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery '<false>' >/dev/null
measure mains
"$root/program/nelvo-sim" quit >/dev/null 2>&1 || true
