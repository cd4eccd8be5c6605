#!/usr/bin/env bash
# Runs the real standalone as a user would: under Xvfb, on a private JACK server with the dummy
# driver, with a temporary HOME. A JACK client feeds a 1250 Hz tone (between grid lines, where the
# waterfall's one-pixel line stays visible) into the application's inputs and checks that the
# output carries it at the input level; a screenshot is taken while the tone plays; the window is
# closed like a user closes it, and the application must quit cleanly and save its state and its
# window settings. Also measured: the time from launch to the first painted window, and the
# application's own CPU time over 10 s while the tone plays (as a share of one core).
# Usage: run-standalone.sh <app> <tone client> <close tool> <artefact folder>
set -uo pipefail

app="$1"; tone="$2"; closer="$3"; out="$4"
mkdir -p "$out"
work=$(mktemp -d /tmp/zandrel-e2e.XXXXXX)
export HOME="$work/home"
mkdir -p "$HOME/.config" "$HOME/Pictures"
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

launch_ns=$(date +%s%N)
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
for _ in $(seq 400); do xdotool search --onlyvisible --name "^Zandrel" 2>/dev/null | grep -q . && break; sleep 0.05; done
first_ns=$(date +%s%N)
xdotool search --onlyvisible --name "^Zandrel" | grep -q . || fail "no window within 20 s"
echo "first window shown $(( (first_ns - launch_ns) / 1000000 )) ms after launch (process start, device open, editor)"
wait_for "the application's JACK ports" 120 sh -c 'jack_lsp | grep -q "^Zandrel:in_1$"'

echo "== tone through the application, screenshot while it plays"
"$tone" --target Zandrel --seconds 16 --freq 1250 --level-db -12 >"$out/tone.txt" &
tone_pid=$!
sleep 3
# utime + stime of the application, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
ticks0=$(cpu_ticks); t0=$(date +%s%N)
sleep 10
ticks1=$(cpu_ticks); t1=$(date +%s%N)
hz=$(getconf CLK_TCK)
awk -v a="$ticks0" -v b="$ticks1" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "application CPU while the tone plays: %.1f %% of one core over %.1f s\n", 100 * (b - a) / hz / ((t1 - t0) / 1e9), (t1 - t0) / 1e9 }' \
    | tee "$out/cpu.txt"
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

echo "== layout: hint bar (0,576,1100,24), header (12,0,1076,40), view (12,40,1076,484), footer (12,524,1076,52)"
[ "$w" -eq 1100 ] && [ "$h" -eq 600 ] || fail "the window is $w x $h, not 1100 x 600"
pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info:; }
background=$(pixel 6 300)   # left margin beside the view
check_pixel() # x y expected-colour what
{
    local got; got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "pixel ($1,$2) is $got, expected $4 ($3)"
}
# The header is painted in the background colour; its faint bottom line marks its extent.
header_line=$(pixel 300 39)
[ "$background" != "$header_line" ] || fail "no line under the header: no layout to check"
check_pixel 300 38 "$background" "header, clear of its texts"
check_pixel 11 39 "$background" "left margin beside the header's line"
check_pixel 12 39 "$header_line" "header line's left end"
check_pixel 1087 39 "$header_line" "header line's right end"
check_pixel 1088 39 "$background" "right margin beside the header's line"
check_pixel 6 523 "$background" "margin above the hint bar"
# The footer's border lines on its first and last rows, its background between them.
footer_line=$(pixel 540 524); footer_inside=$(pixel 540 540)
[ "$footer_line" != "$background" ] || fail "no border line on the footer's first row"
check_pixel 540 575 "$footer_line" "footer's last row"
check_pixel 11 550 "$background" "margin beside the footer"
hint_bar=$(pixel 0 576)
check_pixel 1060 599 "$hint_bar" "hint bar's last row, clear of the resize corner"
[ "$footer_inside" != "$footer_line" ] || fail "the footer's border lines and background have one colour"
# The whole window on the screen (1600 x 1000): the title-bar switch must not leave it misplaced.
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window at $X,$Y"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 1000 ] \
    || fail "the window at $X,$Y ($WIDTH x $HEIGHT) runs off the screen"
# The header's line stops at row 39 and the footer's starts at row 524: the view lies between.
[ "$(pixel 300 40)" != "$header_line" ] && [ "$(pixel 540 523)" != "$footer_line" ] \
    || fail "the view does not fill rows 40..523"

echo "== footer: channel mode, then each view from the view pill (screenshots)"
# A pill opens its menu on a click; the keys walk the menu from its top and choose.
choose() # x y downs name
{
    xdotool mousemove --window "$wid" "$1" "$2" click 1
    sleep 0.6
    for _ in $(seq "$3"); do xdotool key Down; sleep 0.1; done
    xdotool key Return
    sleep 1.0
    xdotool mousemove --window "$wid" 600 300
    sleep 0.5
    import -window "$wid" "$out/$4.png" || fail "screenshot $4"
}
choose 150 550 2 footer-channel-lr
choose 50 550 2 footer-scope
choose 50 550 3 footer-waterfall
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != "0" ]; }
differs "$out/window.png" "$out/footer-channel-lr.png" || fail "choosing L/R changed nothing"
differs "$out/footer-channel-lr.png" "$out/footer-scope.png" || fail "choosing the oscilloscope changed nothing"
differs "$out/footer-scope.png" "$out/footer-waterfall.png" || fail "choosing the waterfall changed nothing"

echo "== header: save a preset from the dialog, change view and channel mode, load it back"
# The preset pill ends 12 px (divider) before the CAL pill, which ends 8 px before the three
# 28 px icon pills with their 8 px gaps at the header's right edge (1088).
preset_x=915; preset_y=20
presets="$HOME/.config/Ombrevasso/Zandrel/Presets"
xdotool mousemove --window "$wid" "$preset_x" "$preset_y" click 1
sleep 0.6
xdotool key Down Down Return   # Init, then "Save Preset..."
sleep 1.0
import -window root "$out/save-dialog.png" || fail "screenshot save-dialog"
# The dialog is centred on the editor, its name field at the centre.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.3
xdotool type --delay 60 "e2e mix"
xdotool key Return
wait_for "the preset file" 40 test -f "$presets/e2e mix.xml"
grep -q 'viewMode="2"' "$presets/e2e mix.xml" || fail "the preset does not hold the waterfall view"
grep -q 'channelMode="1"' "$presets/e2e mix.xml" || fail "the preset does not hold the L/R channel mode"
cp "$presets/e2e mix.xml" "$out/preset.xml"
choose 50 550 1 header-spectrum
choose 150 550 1 header-channel-ms
differs "$out/footer-waterfall.png" "$out/header-spectrum.png" || fail "going back to the spectrum changed nothing"
xdotool mousemove --window "$wid" "$preset_x" "$preset_y" click 1
sleep 0.6
xdotool key Down Down Return   # Init, then the one stored preset
sleep 1.0
xdotool mousemove --window "$wid" 600 300
sleep 0.5
import -window "$wid" "$out/preset-loaded.png" || fail "screenshot preset-loaded"
footer_of() { convert "$1" -crop 1076x52+12+524 +repage "$2"; }
footer_of "$out/footer-waterfall.png" "$work/footer-saved.png"
footer_of "$out/preset-loaded.png" "$work/footer-loaded.png"
footer_of "$out/header-channel-ms.png" "$work/footer-changed.png"
differs "$work/footer-saved.png" "$work/footer-changed.png" || fail "the footer did not show the changed view"
differs "$work/footer-saved.png" "$work/footer-loaded.png" \
    && fail "the loaded preset's footer differs from the one saved (waterfall, L/R)"

echo "== keys: V switches the view, E writes a snapshot into Pictures/Zandrel"
xdotool mousemove --window "$wid" 600 300 click 1   # focus inside the editor
sleep 0.5
xdotool key v
sleep 1.0
import -window "$wid" "$out/key-v-spectrum.png" || fail "screenshot after V"
differs "$out/preset-loaded.png" "$out/key-v-spectrum.png" || fail "V changed nothing"
xdotool key e
for _ in $(seq 40); do ls "$HOME/Pictures/Zandrel/"Zandrel-*.png >/dev/null 2>&1 && break; sleep 0.25; done
shot=$(ls "$HOME/Pictures/Zandrel/"Zandrel-*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "E wrote no snapshot into Pictures/Zandrel"
size=$(identify -format "%w %h" "$shot") || fail "the snapshot does not decode"
[ "$size" = "2200 1260" ] || fail "the snapshot is $size, not 2200 1260"
cp "$shot" "$out/snapshot.png"

echo "== close the window"
"$closer" "$wid" || fail "no window to close"
for _ in $(seq 80); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the application did not quit within 20 s"; fi
wait "$app_pid"; app_rc=$?
[ "$app_rc" -eq 0 ] || fail "the application exited with $app_rc"
grep -q 'name="filterState"' "$HOME/.config/Zandrel.settings" || fail "the plug-in state was not saved on quit"
settings="$HOME/.config/Ombrevasso/Zandrel/Zandrel.settings"
[ -f "$settings" ] || fail "no program settings file"
for kv in editorWidth=1100 editorHeight=600 meteringPanelW=180 meteringVisible=0 lufsVisible=0; do
    grep -q "name=\"${kv%%=*}\" val=\"${kv#*=}\"" "$settings" || fail "the settings file lacks $kv: $(grep -o "name=\"${kv%%=*}\"[^/]*" "$settings")"
done
cp "$settings" "$out/program.settings"
cp "$work/app.log" "$out/app.log"

# Opens the application again with one side panel saved as shown, plays the tone and takes a
# window screenshot while it plays, then closes it like a user.
side_panel_run() # key name
{
    local key="$1" name="$2" pid wid rc
    sed -i -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' \
           -e "s/name=\"$key\" val=\"0\"/name=\"$key\" val=\"1\"/" "$settings"
    "$app" >"$work/app-$name.log" 2>&1 &
    pid=$!
    pids+=($pid)
    wait_for "the $name run's window" 80 sh -c 'xdotool search --onlyvisible --name "^Zandrel" | grep -q .'
    wait_for "the $name run's JACK ports" 120 sh -c 'jack_lsp | grep -q "^Zandrel:in_1$"'
    "$tone" --target Zandrel --seconds 8 --freq 997 --level-db -20 >"$out/tone-$name.txt" &
    local tone_pid=$!
    sleep 6
    wid=$(xdotool search --name "^Zandrel" | head -1)
    import -window "$wid" "$out/$name.png" || fail "$name screenshot"
    wait "$tone_pid" || fail "the $name run's output does not carry the tone"
    "$closer" "$wid" || fail "no $name window to close"
    for _ in $(seq 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$pid" 2>/dev/null && fail "the $name run did not quit within 20 s"
    wait "$pid"; rc=$?
    [ "$rc" -eq 0 ] || fail "the $name run exited with $rc"
    grep -q "name=\"$key\" val=\"1\"" "$settings" || fail "the $name run did not keep $key"
}

echo "== loudness panel and stereo panel, each while a -20 dBFS 997 Hz tone plays"
side_panel_run lufsVisible loudness-panel
side_panel_run meteringVisible stereo-panel
# Reference comparison: a 3000 Hz reference file, 12 dB below the 1250 Hz mix tone, is seeded as
# the only recent file; REF opens the strip, the file pill's recent menu loads it while the tone
# plays, and the GHOST toggle's listen zone switches listening on and off. The tone client reports
# each 0.5 s window of the output (loudness, and the levels at both frequencies re the tone), so
# the output must carry the reference alone at the mix's loudness while listening, and the mix
# alone again afterwards. Positions in a 1100 x 600 window at UI scale 1 with the spectrum view:
# REF (377,536,124,28), GHOST (505,536,75,28) with its zone in the first 25 px, and the strip
# above the footer at (12,468,1076,56) with the file pill at (195,482,125,28).
reference_run()
{
    local ref="$work/reference-3k.wav" pid wid rc report="$out/tone-reference.txt"
    "$tone" --write-wav "$ref" --freq 3000 --level-db -24 --seconds 20 || fail "cannot write the reference file"
    sed -i -e '/name="refRecentFiles"/d' -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' \
           -e "s|</PROPERTIES>|  <VALUE name=\"refRecentFiles\" val=\"$ref\"/>\n</PROPERTIES>|" "$settings"
    grep -q "name=\"refRecentFiles\" val=\"$ref\"" "$settings" || fail "cannot seed refRecentFiles"
    "$app" >"$work/app-reference.log" 2>&1 &
    pid=$!
    pids+=($pid)
    wait_for "the reference run's window" 80 sh -c 'xdotool search --onlyvisible --name "^Zandrel" | grep -q .'
    wait_for "the reference run's JACK ports" 120 sh -c 'jack_lsp | grep -q "^Zandrel:in_1$"'
    wid=$(xdotool search --name "^Zandrel" | head -1)
    "$tone" --target Zandrel --seconds 30 --freq 1250 --level-db -12 --second-freq 3000 --report-every 0.5 >"$report" &
    local tone_pid=$!
    pids+=($tone_pid)
    ref_click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.6; }
    # The last full window; after a wait of 3 s it began at least 2 s after the last action.
    ref_window() { sleep 3; grep '^window' "$report" | tail -1; }
    ref_field() { awk -v n="$2" '{ print $n }' <<<"$1"; } # loudness 6, at the tone 11, at 3000 Hz 16, frequency 19
    ref_near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(a != "" && d <= t && d >= -t) }'; }
    ref_below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 < b + 0) }'; }

    ref_click 50 550; xdotool key Down Return; sleep 0.8   # the spectrum view, so the toggles sit where given
    ref_click 439 550                                      # REF: the strip opens
    ref_click 257 496; xdotool key Down; sleep 0.1; xdotool key Down Return  # the recent file, below "Open File..."
    local mix; mix=$(ref_window)
    echo "mix:       $mix"
    xdotool mousemove --window "$wid" 1094 300; sleep 0.5   # the margin: no hover read-out in the view
    import -window "$wid" "$out/reference-strip.png" || fail "reference strip screenshot"

    ref_click 515 550                                      # the GHOST toggle's listen zone: on
    local on; on=$(ref_window)
    echo "listening: $on"
    import -window "$wid" "$out/reference-listening.png" || fail "reference listening screenshot"
    ref_click 515 550                                      # and off
    local off; off=$(ref_window)
    echo "mix again: $off"
    [ -n "$mix" ] && [ -n "$on" ] && [ -n "$off" ] || fail "the tone client reported no windows"

    ref_near "$(ref_field "$mix" 11)" 0 0.1 && ref_below "$(ref_field "$mix" 16)" -60 || fail "before listening the output is not the mix: $mix"
    ref_near "$(ref_field "$on" 19)" 3000 5 || fail "listening does not play the reference: $on"
    ref_below "$(ref_field "$on" 11)" -60 || fail "the mix is still heard while listening: $on"
    # The match uses the mix's integrated loudness, which a few seconds after the tone began still
    # holds its onset blocks and reads about 0.15 dB low; hence 0.3 dB.
    ref_near "$(ref_field "$on" 6)" "$(ref_field "$mix" 6)" 0.3 || fail "the reference is not at the mix's loudness: $on, mix $mix"
    ref_near "$(ref_field "$off" 11)" 0 0.1 && ref_below "$(ref_field "$off" 16)" -60 && ref_near "$(ref_field "$off" 19)" 1250 2 \
        || fail "after listening the output is not the mix again: $off"
    echo "reference level at 3000 Hz while listening: $(ref_field "$on" 16) dB re the tone (the file lies at -12 dB)"

    wait "$tone_pid" || fail "the reference run's tone client failed"
    "$closer" "$wid" || fail "no reference window to close"
    for _ in $(seq 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$pid" 2>/dev/null && fail "the reference run did not quit within 20 s"
    wait "$pid"; rc=$?
    [ "$rc" -eq 0 ] || fail "the reference run exited with $rc"
    grep -q "name=\"refRecentFiles\" val=\"$ref" "$settings" || fail "the reference run lost refRecentFiles"
}

echo "== reference strip: load from the recent menu while the tone plays, listen to it matched, back to the mix"
reference_run
echo "PASS: tone passed at its level, editor shown ($out/window.png), clean quit; side panels ($out/loudness-panel.png, $out/stereo-panel.png)"
