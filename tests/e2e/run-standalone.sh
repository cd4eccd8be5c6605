#!/usr/bin/env bash
# Runs the real standalone as a user would: under Xvfb, on a private JACK server with the dummy
# driver, with a temporary HOME. A JACK client feeds a 1250 Hz tone (between grid lines, where the
# waterfall's one-pixel line stays visible) into the application's inputs and checks that the
# output carries it at the input level; a screenshot is taken while the tone plays; the window is
# closed like a user closes it, and the application must quit cleanly and save its state.
# Usage: run-standalone.sh <app> <tone client> <close tool> <artefact folder>
set -uo pipefail

app="$1"; tone="$2"; closer="$3"; out="$4"
mkdir -p "$out"
work=$(mktemp -d /tmp/zandrel-e2e.XXXXXX)
export HOME="$work/home"
mkdir -p "$HOME/.config"
unset XDG_CONFIG_HOME
export JACK_DEFAULT_SERVER="zandrel-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1

pids=()
cleanup()
{
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && tail -20 "$work/app.log"; exit 1; }

wait_for()
{
    local what="$1" tries="$2"; shift 2
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.25; done
    fail "timed out waiting for $what"
}

# X server on a free display.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for "Xvfb" 40 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
"$closer" --intern || fail "cannot reach the X server"

# JACK server without hardware.
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
pids+=($!)
wait_for "the JACK server" 40 jack_lsp

# The wrapper's own settings: the JACK device, input not muted.
cat > "$HOME/.config/Zandrel.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="512"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wait_for "the application's JACK ports" 120 sh -c 'jack_lsp | grep -q "^Zandrel:in_1$"'
wait_for "the application's window" 40 sh -c 'xdotool search --name "^Zandrel" | grep -q .'

echo "== tone through the application, screenshot while it plays"
"$tone" --target Zandrel --seconds 6 --freq 1250 --level-db -12 >"$out/tone.txt" &
tone_pid=$!
sleep 4
wid=$(xdotool search --name "^Zandrel" | head -1)
import -window root "$out/standalone.png" || fail "screenshot"
import -window "$wid" "$out/window.png" || fail "window screenshot"
tone_rc=0
wait "$tone_pid" || tone_rc=$?
cat "$out/tone.txt"
[ "$tone_rc" -eq 0 ] || fail "the output does not carry the input tone at its level"

geometry=$(identify -format "%w %h" "$out/window.png")
deviation=$(convert "$out/window.png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
echo "window $geometry, grey deviation $deviation"
read -r w h <<<"$geometry"
[ "$w" -ge 600 ] && [ "$h" -ge 400 ] || fail "the window is too small to hold the editor"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || fail "the window is blank"

echo "== close the window"
"$closer" "$wid" || fail "no window to close"
for _ in $(seq 80); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the application did not quit within 20 s"; fi
wait "$app_pid"; app_rc=$?
[ "$app_rc" -eq 0 ] || fail "the application exited with $app_rc"
grep -q 'name="filterState"' "$HOME/.config/Zandrel.settings" || fail "the plug-in state was not saved on quit"
cp "$work/app.log" "$out/app.log"
echo "PASS: tone passed at its level, editor shown ($out/window.png), clean quit"
