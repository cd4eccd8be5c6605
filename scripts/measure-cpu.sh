#!/usr/bin/env bash
# The standalone's own CPU time as a user runs it: a 1100 x 600 window under Xvfb, a JACK server on
# the dummy driver, a 1250 Hz tone at -12 dBFS into its inputs, and the share of one core over 10 s
# with the spectrum alone, with the loudness panel open and with the stereo panel open (each panel
# opened from the footer, in a fresh launch). Several binaries are measured alternately, round by
# round, in one session, so that they meet the same load on the host.
# Usage: measure-cpu.sh [--rounds N] [--seconds S] [--runs "spectrum loudness stereo"]
#                       [--profile DIR] [--shots DIR] [--tone CLIENT] [--closer TOOL] label=app ...
# With --profile, each measurement also records a call-graph profile of the application (perf
# record, cpu-clock) into DIR/<label>-<run>-<round>.data; its figure then includes perf's cost.
# With --shots, a window screenshot of each run ends in DIR/<label>-<run>-<round>.png.
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
rounds=3; seconds=10; runs="spectrum loudness stereo"; profile=""; shots=""
tone="$here/build/release/tests/JackToneClient"; closer="$here/build/release/tests/X11CloseWindow"
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --profile) profile="$2"; shift 2 ;;
        --shots) shots="$2"; shift 2 ;;
        --tone) tone="$2"; shift 2 ;;
        --closer) closer="$2"; shift 2 ;;
        --*) echo "unknown option $1"; exit 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n '2,11p' "$0"; exit 2; }
[ -x "$tone" ] && [ -x "$closer" ] || { echo "no tone client or close tool: build the release preset or pass --tone, --closer"; exit 2; }
[ -z "$profile" ] || mkdir -p "$profile"
[ -z "$shots" ] || mkdir -p "$shots"

work=$(mktemp -d /tmp/zandrel-cpu.XXXXXX)
app=""
source "$here/tests/e2e/standalone-session.sh"
start_session
results="$work/results"
: >"$results"

# Each launch starts with both side panels hidden, as saved by the previous one.
hide_side_panels()
{
    local settings="$HOME/.config/Ombrevasso/Zandrel/Zandrel.settings"
    [ -f "$settings" ] || return 0
    sed -i -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' "$settings"
}

# One launch: the tone starts, the run's panel is opened from the footer, the figure is taken
# from 3 s after the launch; the window is closed like a user closes it.
measure_once() # label run round
{
    local label="$1" run="$2" round="$3" figure tone_pid perf_pid=""
    hide_side_panels
    launch_app "$label-$run"
    "$tone" --target Zandrel --seconds $((seconds + 8)) --freq 1250 --level-db -12 >"$work/tone.txt" 2>&1 &
    tone_pid=$!
    sleep 1
    case "$run" in
        loudness) footer_panel_toggle lufs ;;
        stereo) footer_panel_toggle stereo ;;
        *) xdotool mousemove --window "$wid" 1094 300; sleep 1 ;;
    esac
    sleep 2
    if [ -n "$profile" ]; then
        perf record -q -e cpu-clock -g -p "$app_pid" -o "$profile/$label-$run-$round.data" -- sleep "$seconds" \
            >/dev/null 2>&1 &
        perf_pid=$!
    fi
    figure=$(app_cpu_percent "$seconds")
    [ -z "$perf_pid" ] || wait "$perf_pid"
    [ -z "$shots" ] || import -window "$wid" "$shots/$label-$run-$round.png" || fail "screenshot"
    wait "$tone_pid" || echo "warning: the $label $run run's output did not carry the tone"
    close_app "$label-$run"
    printf '%s %s %s %s\n' "$round" "$label" "$run" "$figure" | tee -a "$results"
}

for round in $(seq "$rounds"); do
    for pair in "$@"; do
        label="${pair%%=*}"; app="${pair#*=}"
        [ -x "$app" ] || fail "no application at $app"
        for run in $runs; do measure_once "$label" "$run" "$round"; done
    done
done

echo "== median (min..max) of $rounds rounds, % of one core over $seconds s"
first="${1%%=*}"
for run in $runs; do
    for pair in "$@"; do
        label="${pair%%=*}"
        awk -v l="$label" -v r="$run" '$2 == l && $3 == r { print $4 }' "$results" | sort -g \
            | awk -v l="$label" -v r="$run" '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                  printf "%-9s %-12s %5.1f (%.1f..%.1f)\n", r, l, m, v[1], v[NR] }'
    done
done | tee "$work/summary"
echo "== ratio of medians to $first"
awk -v f="$first" '{ m[$1 " " $2] = $3; runs[$1] = 1; labels[$2] = 1 }
     END { for (r in runs) for (l in labels) if (l != f && m[r " " f] > 0) printf "%-9s %s / %s = %.2f\n", r, l, f, m[r " " l] / m[r " " f] }' \
    "$work/summary" | sort
