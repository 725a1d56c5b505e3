#!/usr/bin/env bash
# The idle cost of Nelvo on this computer's adapters (backend=host) with its
# window hidden, on battery and on mains power: wakeups per second (the
# context switches of the whole process, ended threads included, as
# getrusage counts them: nelvo-sim rusage) and processor seconds per hour.
# The laptop is a made-up one: where umockdev is installed, a umockdev
# testbed (mains, a battery, a backlight) that Nelvo sees as /sys under
# umockdev's preload library, so the backlight's changes come as udev events
# as on a real laptop; else a folder tree of the script's own, which sends no
# events, so Nelvo looks at the backlight every 2 s (HOST_IDLE_TREE=folder
# forces it). UPower and logind are mocked on a private bus, a virtual X
# display gives the session's idleness; the process scan reads the real /proc.
#
#   host_idle.sh [PROGRAM_FOLDER] [SECONDS]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program_src="${1:-$here/../program}"
seconds="${2:-60}"
settle=10
battery_goal=4.5   # wakeups per second
mains_goal=1.5
cpu_goal=2         # CPU seconds per hour on battery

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
battery_attributes=(type=Battery present=1 status=Charging energy_now=40000000 energy_full=50000000
                    energy_full_design=57000000 power_now=12000000 capacity=80)
testbed_script="$here/../tests/support/umockdev_testbed.py"
[ -f "$testbed_script" ] || testbed_script="$here/../../../tests/support/umockdev_testbed.py"
if [ "${HOST_IDLE_TREE:-}" != folder ] && command -v umockdev-wrapper >/dev/null && [ -f "$testbed_script" ] &&
   [ -f /usr/lib/x86_64-linux-gnu/girepository-1.0/UMockdev-1.0.typelib ]; then
    tree=umockdev
    mkfifo "$root/testbed.in"
    umockdev-wrapper /usr/bin/python3 "$testbed_script" <"$root/testbed.in" >"$root/testbed.out" 2>&1 &
    pids+=($!)
    exec 7>"$root/testbed.in"
    for _ in $(seq 1 300); do [ -s "$root/testbed.out" ] && break; sleep 0.1; done
    testbed_root="$(head -1 "$root/testbed.out")"
    [ -d "$testbed_root/sys" ] || { echo "the umockdev testbed did not start" >&2; cat "$root/testbed.out" >&2; exit 1; }
    echo "add power_supply AC type=Mains online=1" >&7
    echo "add power_supply BAT0 ${battery_attributes[*]}" >&7
    echo "add backlight panel type=firmware max_brightness=100 brightness=60 actual_brightness=60" >&7
    set_supply() { echo "attr $1 $2 $3" >&7; echo "uevent $1 change" >&7; }
else
    tree=folder
    sys="$root/sys"
    mkdir -p "$sys/class/power_supply/AC" "$sys/class/power_supply/BAT0" "$sys/class/backlight/panel"
    echo Mains >"$sys/class/power_supply/AC/type"
    echo 1 >"$sys/class/power_supply/AC/online"
    for kv in "${battery_attributes[@]}"; do echo "${kv#*=}" >"$sys/class/power_supply/BAT0/${kv%%=*}"; done
    echo firmware >"$sys/class/backlight/panel/type"
    echo 100 >"$sys/class/backlight/panel/max_brightness"
    echo 60 >"$sys/class/backlight/panel/brightness"
    echo 60 >"$sys/class/backlight/panel/actual_brightness"
    set_supply() { echo "$3" >"$sys/class/power_supply/$1/$2"; }
fi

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
mkdir -m 700 -- "$root/run" "$root/config"
export XDG_RUNTIME_DIR="$root/run" XDG_CONFIG_HOME="$root/config" QT_QPA_PLATFORM=offscreen
if [ "$tree" = umockdev ]; then
    printf '[platform]\nbackend=host\n' >"$root/program/machine.ini"
    UMOCKDEV_DIR="$testbed_root" LD_PRELOAD=libumockdev-preload.so.0 \
        "$root/program/Nelvo" >"$root/nelvo.out" 2>&1 </dev/null &
else
    printf '[platform]\nbackend=host\n[host]\nsysfs=%s\n' "$sys" >"$root/program/machine.ini"
    "$root/program/Nelvo" >"$root/nelvo.out" 2>&1 </dev/null &
fi
pid=$!
pids+=($pid)
sim() { "$root/program/nelvo-sim" "$@"; }
for _ in $(seq 1 300); do sim ui state >/dev/null 2>&1 && break; sleep 0.1; done
sim ui state >/dev/null 2>&1 || { echo "Nelvo did not start:" >&2; cat "$root/nelvo.out" >&2; exit 1; }

# "VOLUNTARY INVOLUNTARY CPU_SECONDS" of the whole process, ended threads included.
usage_now() {
    sim rusage 2>/dev/null | awk '
        { for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } }
        END { if (f["voluntary"] == "" || f["involuntary"] == "" || f["user"] == "") exit 1
              printf "%s %s %.6f\n", f["voluntary"], f["involuntary"], f["user"] + f["system"] }'
}
thread_switches() {
    local dir name
    for dir in /proc/"$pid"/task/*; do
        name="$(cat "$dir/comm" 2>/dev/null || true)"
        printf '%s %s %s\n' "${dir##*/}" \
            "$(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$dir/status" 2>/dev/null)" "${name// /_}"
    done | LC_ALL=C sort
}

status=0
measure() {
    local name=$1 goal=$2 before after v0 n0 c0 v1 n1 c1 t0 t1
    sleep "$settle"
    before="$(thread_switches)"
    read -r v0 n0 c0 < <(usage_now || echo "- - -"); t0="$(date +%s.%N)"
    sleep "$seconds"
    read -r v1 n1 c1 < <(usage_now || echo "- - -"); t1="$(date +%s.%N)"
    after="$(thread_switches)"
    awk -v name="$name" -v goal="$goal" -v cpugoal="$cpu_goal" -v v0="$v0" -v n0="$n0" -v c0="$c0" -v v1="$v1" \
        -v n1="$n1" -v c1="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN {
        number = "^[0-9]+([.][0-9]+)?$"
        if (v0 !~ number || n0 !~ number || c0 !~ number || v1 !~ number || n1 !~ number || c1 !~ number) {
            printf "%-8s figure invalid: nelvo-sim rusage gave no reading\n", name; exit 3
        }
        elapsed = t1 - t0; dv = v1 - v0; dn = n1 - n0; dc = c1 - c0
        if (elapsed <= 0 || dv < 0 || dn < 0 || dc < 0) { printf "%-8s figure invalid\n", name; exit 3 }
        rate = (dv + dn) / elapsed; cpu = dc / elapsed * 3600
        met = rate <= goal && (name != "battery" || cpu <= cpugoal)
        printf "%-8s %6.1f s  %7.2f wakeups/s (%.2f voluntary)  %7.2f CPU s/h  (goal <= %s wakeups/s%s: %s)\n",
               name, elapsed, rate, dv / elapsed, cpu, goal, name == "battery" ? ", <= " cpugoal " CPU s/h" : "",
               met ? "met" : "NOT met"
    }' || status=1
    LC_ALL=C join <(echo "$before") <(echo "$after") | awk -v el="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" '
        el > 0 { d = $4 - $2; if (d > 0) printf "           thread %-7s %-16s %7.2f /s\n", $1, $3, d / el }'
}

echo "Nelvo on the host adapters, window hidden, ${seconds} s per regime (pid $pid), power supplies: $tree" \
     "($( [ "$tree" = umockdev ] && echo "udev events" || echo "looked at every 2 s"))"
set_supply AC online 0
set_supply BAT0 status Discharging
gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower \
    -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery '<true>' >/dev/null
measure battery "$battery_goal"
set_supply AC online 1
set_supply BAT0 status Charging
gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower \
    -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery '<false>' >/dev/null
measure mains "$mains_goal"
sim quit >/dev/null 2>&1 || true
exit "$status"
