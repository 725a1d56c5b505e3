#!/usr/bin/env bash
# The idle cost of the running program on the simulated machine with its window
# hidden: wakeups per second of the whole process (every thread, ended ones
# included) and processor seconds per hour, on battery power and on mains
# power, as the kernel counts them for the process (getrusage through
# nelvo-sim rusage). Exit status 1 when a figure could not be measured.
#
#   idle_wakeups.sh [PROGRAM_FOLDER] [SECONDS]
#
# PROGRAM_FOLDER defaults to the build tree's program folder (../program beside
# this script's build folder); SECONDS, the measurement per regime, to 60.
# Then host_idle.sh measures the same program on the host adapters
# (IDLE_WAKEUPS_HOST=0 leaves it out).
# The program runs from a private copy of its folder with its own runtime and
# settings folders, so a copy already running elsewhere is not disturbed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program_src="${1:-$here/../program}"
seconds="${2:-60}"
settle=15            # seconds after a regime change before measuring
battery_goal=4.5     # wakeups per second
mains_goal=1.5

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds < 1 )); then
    echo "SECONDS must be a whole number above 0" >&2
    exit 2
fi
if [[ ! -x "$program_src/Nelvo" || ! -x "$program_src/nelvo-sim" ]]; then
    echo "no Nelvo and nelvo-sim in $program_src: build the program first" >&2
    exit 2
fi

root="$(mktemp -d "${TMPDIR:-/tmp}/nelvo-idle-XXXXXX")"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf -- "$root"
}
trap cleanup EXIT

cp -r -- "$program_src" "$root/program"
rm -f -- "$root/program/tamber.log"
mkdir -m 700 -- "$root/run" "$root/config"
export XDG_RUNTIME_DIR="$root/run" XDG_CONFIG_HOME="$root/config" QT_QPA_PLATFORM=offscreen

sim() { "$root/program/nelvo-sim" "$@" >/dev/null 2>&1; }

"$root/program/Nelvo" >"$root/nelvo.out" 2>&1 </dev/null &
pid=$!
for _ in $(seq 1 300); do
    sim ui state && break
    kill -0 "$pid" 2>/dev/null || { echo "Nelvo ended at start-up:" >&2; cat "$root/nelvo.out" >&2; exit 1; }
    sleep 0.1
done
sim ui state || { echo "Nelvo did not answer within 30 s" >&2; exit 1; }

# Voluntary and involuntary context switches and processor seconds of the whole
# process, ended threads included, as getrusage(RUSAGE_SELF) counts them inside
# Nelvo (nelvo-sim rusage). Involuntary switches are preemptions, which grow
# with the machine's other load. Prints "VOLUNTARY INVOLUNTARY CPU_SECONDS".
usage_now() {
    "$root/program/nelvo-sim" rusage 2>/dev/null | awk '
        { for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } }
        END { if (f["voluntary"] == "" || f["involuntary"] == "" || f["user"] == "") exit 1
              printf "%s %s %.6f\n", f["voluntary"], f["involuntary"], f["user"] + f["system"] }'
}

# Per thread: id, switches and name, for a breakdown of where the wakeups come from.
thread_switches() {
    local dir name
    for dir in /proc/"$pid"/task/*; do
        name="$(cat "$dir/comm" 2>/dev/null || true)"
        printf '%s %s %s\n' "${dir##*/}" \
            "$(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$dir/status" 2>/dev/null)" "${name// /_}"
    done | LC_ALL=C sort
}

# measure NAME GOAL: prints the figures of one regime and whether they meet the
# goal; a figure that cannot be right (counters that went back, no time
# passed, a failed reading) is printed as invalid, never as met.
measure() {
    local name="$1" goal="$2" before after v0 n0 c0 v1 n1 c1 t0 t1
    before="$(thread_switches)"
    read -r v0 n0 c0 < <(usage_now || echo "- - -"); t0="$(date +%s.%N)"
    sleep "$seconds"
    read -r v1 n1 c1 < <(usage_now || echo "- - -"); t1="$(date +%s.%N)"
    after="$(thread_switches)"
    awk -v name="$name" -v goal="$goal" -v v0="$v0" -v n0="$n0" -v c0="$c0" -v v1="$v1" -v n1="$n1" -v c1="$c1" \
        -v t0="$t0" -v t1="$t1" 'BEGIN {
        number = "^[0-9]+([.][0-9]+)?$"
        if (v0 !~ number || n0 !~ number || c0 !~ number || v1 !~ number || n1 !~ number || c1 !~ number) {
            printf "%-8s figure invalid: nelvo-sim rusage gave no reading\n", name; exit 3
        }
        elapsed = t1 - t0; dv = v1 - v0; dn = n1 - n0; dc = c1 - c0
        if (elapsed <= 0 || dv < 0 || dn < 0 || dc < 0) {
            printf "%-8s figure invalid: %.1f s, %d voluntary, %d involuntary, %.3f CPU s\n", name, elapsed, dv, dn, dc
            exit 3
        }
        rate = (dv + dn) / elapsed
        printf "%-8s %6.1f s  %7.2f wakeups/s (%.2f voluntary)  %7.2f CPU s/h  (goal <= %s wakeups/s: %s)\n",
               name, elapsed, rate, dv / elapsed, dc / elapsed * 3600, goal, rate <= goal ? "met" : "NOT met"
    }' || status=1
    # Threads by their wakeups in this window (threads alive at both ends; the
    # total above also counts threads that ended in it).
    LC_ALL=C join <(echo "$before") <(echo "$after") | awk -v el="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" '
        el > 0 { d = $4 - $2; if (d > 0) printf "           thread %-7s %-16s %7.2f /s\n", $1, $3, d / el }'
}
status=0

echo "Nelvo idle cost, window hidden, ${seconds} s per regime (pid $pid)"

sim ac offline
sleep "$settle"
measure battery "$battery_goal"

sim ac online
sleep "$settle"
measure mains "$mains_goal"

# The host adapters in the same run, so both see the same machine and load.
if [[ "${IDLE_WAKEUPS_HOST:-1}" != 0 && -x "$here/host_idle.sh" ]]; then
    "$here/host_idle.sh" "$program_src" "$seconds" || status=1
fi

if [[ -x "$here/poll_loop_wakeups" ]]; then
    echo "For comparison, a thread polling its cadence with 1 ms sleeps:"
    "$here/poll_loop_wakeups" 10
fi
exit "$status"
