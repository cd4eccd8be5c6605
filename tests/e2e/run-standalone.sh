#!/usr/bin/env bash
# Runs the real standalone as a user would: under Xvfb, on a private JACK server with the dummy
# driver, with a temporary HOME. A JACK client feeds a 1250 Hz tone (between grid lines, where the
# waterfall's one-pixel line stays visible) into the application's inputs and checks that the
# output carries it at the input level; a screenshot is taken while the tone plays; the window is
# closed like a user closes it, and the application must quit cleanly and save its state and its
# window settings. Also measured: the time from launch to the first painted window, and the
# application's own CPU time over 10 s while the tone plays (as a share of one core), with the
# spectrum alone and with each side panel opened from the footer.
# Usage: run-standalone.sh <app> <tone client> <close tool> <blank window tool> <artefact folder>
set -uo pipefail

app="$1"; tone="$2"; closer="$3"; blank="$4"; out="$5"
mkdir -p "$out"
work=$(mktemp -d /tmp/zandrel-e2e.XXXXXX)
source "$(dirname "$0")/standalone-session.sh"
start_session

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
echo "application CPU while the tone plays: $(app_cpu_percent 10) % of one core over 10 s" | tee "$out/cpu.txt"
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
pixel_of() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; } # file x y
footer_of() { convert "$1" -crop 1076x52+12+524 +repage "$2"; } # window shot, crop file
pixel() { pixel_of "$out/window.png" "$1" "$2"; }
background=$(pixel 6 300)   # left margin beside the view
check_pixel_in() # file x y expected-colour what
{
    local got; got=$(pixel_of "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "pixel ($2,$3) of $(basename "$1") is $got, expected $5 ($4)"
}
check_pixel() { check_pixel_in "$out/window.png" "$@"; } # x y expected-colour what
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

# Snapshots that E writes into Pictures/Zandrel.
snapshot_count() { find "$HOME/Pictures/Zandrel" -name 'Zandrel-*.png' 2>/dev/null | wc -l; }
# Waits for one more snapshot than were there before, checks its size and keeps it as <name>.png.
check_new_snapshot() # count-before name
{
    for _ in $(seq 40); do [ "$(snapshot_count)" -gt "$1" ] && break; sleep 0.25; done
    [ "$(snapshot_count)" -gt "$1" ] || fail "E wrote no snapshot into Pictures/Zandrel ($2)"
    local shot size
    shot=$(ls -t "$HOME/Pictures/Zandrel/"Zandrel-*.png | head -1)
    size=$(identify -format "%w %h" "$shot") || fail "the snapshot does not decode ($2)"
    [ "$size" = "2200 1260" ] || fail "the snapshot is $size, not 2200 1260 ($2)"
    cp "$shot" "$out/$2.png"
}

# V, then E, typed into the focused window: the footer shows another view, a snapshot is written.
view_and_snapshot_keys() # name
{
    local before; before=$(snapshot_count)
    import -window "$wid" "$work/$1-before.png" || fail "screenshot before $1"
    xdotool key v
    sleep 1.0
    import -window "$wid" "$out/$1.png" || fail "screenshot $1"
    footer_of "$work/$1-before.png" "$work/$1-footer-before.png"
    footer_of "$out/$1.png" "$work/$1-footer-after.png"
    differs "$work/$1-footer-before.png" "$work/$1-footer-after.png" || fail "V changed no view ($1)"
    xdotool key e
    check_new_snapshot "$before" "$1-snapshot"
}

# The window gets the focus as a user gives it, with no click anywhere before: the keys reach the
# editor, and again after the focus went to another window and came back.
keys_without_a_click()
{
    xdotool mousemove --window "$wid" 1094 300   # the margin: no hover read-out in the view
    xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
    sleep 0.5
    view_and_snapshot_keys keys-first   # the spectrum to the oscilloscope

    "$blank" >"$work/blank.txt" &
    local blank_pid=$!
    pids+=($blank_pid)
    wait_for "the blank window" 40 test -s "$work/blank.txt"
    local other; other=$(cat "$work/blank.txt")
    xdotool windowfocus --sync "$other" || fail "cannot focus the blank window"
    [ "$(xdotool getwindowfocus)" = "$other" ] || fail "the blank window did not take the focus"
    sleep 0.5
    xdotool windowfocus --sync "$wid" || fail "cannot focus the window again"
    kill "$blank_pid"; wait "$blank_pid" 2>/dev/null
    sleep 0.5
    view_and_snapshot_keys keys-refocused   # the oscilloscope to the waterfall

    xdotool key v   # back to the spectrum, as the steps below expect
    sleep 0.8
}

differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != "0" ]; }

echo "== keys without a click: V and E once the window has the focus, again after another window had it"
keys_without_a_click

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
# The dialog's name field has the focus.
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
footer_of "$out/footer-waterfall.png" "$work/footer-saved.png"
footer_of "$out/preset-loaded.png" "$work/footer-loaded.png"
footer_of "$out/header-channel-ms.png" "$work/footer-changed.png"
differs "$work/footer-saved.png" "$work/footer-changed.png" || fail "the footer did not show the changed view"
differs "$work/footer-saved.png" "$work/footer-loaded.png" \
    && fail "the loaded preset's footer differs from the one saved (waterfall, L/R)"

echo "== keys: V switches the view, E writes a snapshot into Pictures/Zandrel"
snapshots=$(snapshot_count)
xdotool key v
sleep 1.0
import -window "$wid" "$out/key-v-spectrum.png" || fail "screenshot after V"
differs "$out/preset-loaded.png" "$out/key-v-spectrum.png" || fail "V changed nothing"
xdotool key e
check_new_snapshot "$snapshots" snapshot

echo "== header: the help menu's \"About Zandrel\" opens the About panel, Escape closes it"
# The help pill is the header's last (1060,0,28,40). The panel lies at the centre (370,150,360,300),
# a 2 px green line on its top rows. No tone plays now, so the view behind it stands still; the
# pointer waits in the margin, where the view shows no hover read-out.
about_shot() # name
{
    xdotool mousemove --window "$wid" 1094 300
    sleep 0.5
    import -window "$wid" "$out/$1.png" || fail "screenshot $1"
    convert "$out/$1.png" -crop 360x300+370+150 +repage "$work/$1-region.png"
}
about_shot about-before
xdotool mousemove --window "$wid" 1074 20 click 1
sleep 0.6
xdotool key Down Return   # "About Zandrel", the menu's first item
sleep 1.0
about_shot about-open
check_pixel_in "$out/about-open.png" 550 150 "srgb(69,185,124)" "the About panel's top line"
check_pixel_in "$out/about-open.png" 550 151 "srgb(69,185,124)" "the About panel's top line, second row"
check_pixel_in "$out/about-open.png" 376 160 "srgb(44,48,56)" "the About panel's background"
differs "$work/about-before-region.png" "$work/about-open-region.png" || fail "the About panel did not open"
xdotool key Escape
sleep 1.0
about_shot about-closed
differs "$work/about-before-region.png" "$work/about-closed-region.png" && fail "Escape did not close the About panel"

echo "== close the window"
close_app main
grep -q 'name="filterState"' "$HOME/.config/Zandrel.settings" || fail "the plug-in state was not saved on quit"
settings="$HOME/.config/Ombrevasso/Zandrel/Zandrel.settings"
[ -f "$settings" ] || fail "no program settings file"
for kv in editorWidth=1100 editorHeight=600 meteringPanelW=180 meteringVisible=0 lufsVisible=0; do
    grep -q "name=\"${kv%%=*}\" val=\"${kv#*=}\"" "$settings" || fail "the settings file lacks $kv: $(grep -o "name=\"${kv%%=*}\"[^/]*" "$settings")"
done
cp "$settings" "$out/program.settings"
cp "$work/app.log" "$out/app.log"

# Opens the application again with both side panels hidden, plays the 1250 Hz tone at -12 dBFS,
# shows one panel from its footer toggle, takes the application's CPU figure over 10 s and a window
# screenshot while the tone plays, then closes it like a user: the panel must be kept as shown.
side_panel_run() # toggle key name
{
    local toggle="$1" key="$2" name="$3"
    sed -i -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' "$settings"
    launch_app "$name"
    "$tone" --target Zandrel --seconds 16 --freq 1250 --level-db -12 >"$out/tone-$name.txt" &
    local tone_pid=$!
    sleep 1
    xdotool mousemove --window "$wid" 1094 300; sleep 0.5
    import -window "$wid" "$work/$name-closed.png" || fail "$name screenshot before the toggle"
    footer_panel_toggle "$toggle"
    sleep 1.5
    echo "application CPU with the ${name/-/ } open: $(app_cpu_percent 10) % of one core over 10 s" | tee "$out/cpu-$name.txt"
    import -window "$wid" "$out/$name.png" || fail "$name screenshot"
    # The side column (right of x 900) shows the panel instead of the spectrum's right end.
    convert "$work/$name-closed.png" -crop 188x484+900+40 +repage "$work/$name-column-closed.png"
    convert "$out/$name.png" -crop 188x484+900+40 +repage "$work/$name-column-open.png"
    differs "$work/$name-column-closed.png" "$work/$name-column-open.png" || fail "the $toggle toggle showed no panel"
    wait "$tone_pid" || fail "the $name run's output does not carry the tone"
    close_app "$name"
    grep -q "name=\"$key\" val=\"1\"" "$settings" || fail "the $name run did not keep $key"
}

echo "== loudness panel and stereo panel, each opened from the footer while the tone plays"
side_panel_run lufs lufsVisible loudness-panel
side_panel_run stereo meteringVisible stereo-panel

# The last run plays the 1250 Hz mix tone at -12 dBFS throughout, and the tone client reports each
# 0.5 s window of the output: its loudness, the levels at 1250 Hz and at 3000 Hz re the tone, and
# its frequency. Each step below acts, then judges the last window that began after it.
report="$out/tone-reference.txt"
click_at() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.6; }
# The last full window; after a wait of 3 s it began at least 2 s after the last action.
out_window() { sleep 3; grep '^window' "$report" | tail -1; }
out_field() { awk -v n="$2" '{ print $n }' <<<"$1"; } # loudness 6, at the tone 11, at 3000 Hz 16, frequency 19
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(a != "" && d <= t && d >= -t) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 < b + 0) }'; }
is_mix() { near "$(out_field "$1" 11)" 0 0.1 && below "$(out_field "$1" 16)" -60 && near "$(out_field "$1" 19)" 1250 2; }
is_reference() { near "$(out_field "$1" 19)" 3000 5 && below "$(out_field "$1" 11)" -60; }

# Reference comparison: a 3000 Hz reference file, 12 dB below the mix tone, is seeded as the only
# recent file; REF opens the strip, the file pill's recent menu loads it while the tone plays, and
# the GHOST toggle's listen zone switches listening on and off. The output must carry the reference
# alone at the mix's loudness while listening, and the mix alone again afterwards. Positions in a
# 1100 x 600 window at UI scale 1 with the spectrum view: REF (377,536,124,28), GHOST
# (505,536,75,28) with its zone in the first 25 px, and the strip above the footer at
# (12,468,1076,56) with the file pill at (195,482,125,28).
reference_run()
{
    local ref="$work/reference-3k.wav"
    "$tone" --write-wav "$ref" --freq 3000 --level-db -24 --seconds 20 || fail "cannot write the reference file"
    sed -i -e '/name="refRecentFiles"/d' -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' \
           -e "s|</PROPERTIES>|  <VALUE name=\"refRecentFiles\" val=\"$ref\"/>\n</PROPERTIES>|" "$settings"
    grep -q "name=\"refRecentFiles\" val=\"$ref\"" "$settings" || fail "cannot seed refRecentFiles"
    launch_app reference
    # Long enough for every step; stopped with SIGTERM when they are done.
    "$tone" --target Zandrel --seconds 200 --freq 1250 --level-db -12 --second-freq 3000 --report-every 0.5 >"$report" &
    report_pid=$!
    pids+=($report_pid)

    click_at 50 550; xdotool key Down Return; sleep 0.8   # the spectrum view, so the toggles sit where given
    click_at 439 550                                      # REF: the strip opens
    click_at 257 496; xdotool key Down; sleep 0.1; xdotool key Down Return  # the recent file, below "Open File..."
    local mix; mix=$(out_window)
    echo "mix:       $mix"
    xdotool mousemove --window "$wid" 1094 300; sleep 0.5   # the margin: no hover read-out in the view
    import -window "$wid" "$out/reference-strip.png" || fail "reference strip screenshot"

    click_at 515 550                                      # the GHOST toggle's listen zone: on
    local on; on=$(out_window)
    echo "listening: $on"
    import -window "$wid" "$out/reference-listening.png" || fail "reference listening screenshot"
    click_at 515 550                                      # and off
    local off; off=$(out_window)
    echo "mix again: $off"
    [ -n "$mix" ] && [ -n "$on" ] && [ -n "$off" ] || fail "the tone client reported no windows"

    is_mix "$mix" || fail "before listening the output is not the mix: $mix"
    is_reference "$on" || fail "listening does not play the reference: $on"
    # The match uses the mix's integrated loudness, which a few seconds after the tone began still
    # holds its onset blocks and reads about 0.15 dB low; hence 0.3 dB.
    near "$(out_field "$on" 6)" "$(out_field "$mix" 6)" 0.3 || fail "the reference is not at the mix's loudness: $on, mix $mix"
    is_mix "$off" || fail "after listening the output is not the mix again: $off"
    echo "reference level at 3000 Hz while listening: $(out_field "$on" 16) dB re the tone (the file lies at -12 dB)"
}

echo "== reference strip: load from the recent menu while the tone plays, listen to it matched, back to the mix"
reference_run

echo "== keys: a bare Ctrl switches listening to the reference, a second one back to the mix"
# With the pointer over the oscilloscope: the view under the pointer gets the modifier change first.
xdotool mousemove --window "$wid" 600 300
sleep 0.5
xdotool key v   # the oscilloscope
sleep 0.8
xdotool key ctrl
ctrl_on=$(out_window)
echo "Ctrl:       $ctrl_on"
import -window "$wid" "$out/key-ctrl-listening.png" || fail "screenshot after Ctrl"
xdotool key ctrl
ctrl_off=$(out_window)
echo "Ctrl again: $ctrl_off"
is_reference "$ctrl_on" || fail "a bare Ctrl does not switch listening to the reference: $ctrl_on"
is_mix "$ctrl_off" || fail "a second bare Ctrl does not bring the mix back: $ctrl_off"
xdotool key v v   # through the waterfall back to the spectrum, where the footer's pills sit as given
sleep 0.8

echo "== keys: Shift+1 mutes the primary output, Shift+1 again brings it back"
# In mid/side the tone, equal on both channels, is all mid: with the primary output muted, silence.
choose 150 550 1 mute-mid-side   # M/S, the channel pill's first mode
xdotool key shift+1
muted=$(out_window)
echo "muted:      $muted"
import -window "$wid" "$out/key-shift1-muted.png" || fail "screenshot after Shift+1"
xdotool key shift+1
unmuted=$(out_window)
echo "unmuted:    $unmuted"
below "$(out_field "$muted" 6)" -70 && below "$(out_field "$muted" 11)" -60 || fail "Shift+1 does not silence the mid output: $muted"
is_mix "$unmuted" || fail "a second Shift+1 does not bring the mix back: $unmuted"

echo "== header: CAL opens the calibration panel; its test signal replaces the input in the output"
# The CAL pill ends 8 px before the snapshot pill (988,0,28,40). The panel lies at (472,36,620,450),
# its "Test Signal" toggle at (592,74,484,30); while the signal is on, a red line runs over the
# panel's top 3 rows. The default signal: a 1000 Hz sine at -18 dBFS on both channels, -18 LUFS.
click_at 961 20
import -window "$wid" "$out/calibration-panel.png" || fail "screenshot calibration-panel"
click_at 640 89
cal_on=$(out_window)
echo "test tone:  $cal_on"
import -window "$wid" "$out/calibration-signal.png" || fail "screenshot calibration-signal"
click_at 640 89
xdotool key Escape
cal_off=$(out_window)
echo "mix again:  $cal_off"
xdotool mousemove --window "$wid" 1094 300; sleep 0.5   # the margin: no hover read-out in the view
import -window "$wid" "$out/calibration-closed.png" || fail "screenshot calibration-closed"
check_pixel_in "$out/calibration-panel.png" 700 60 "srgb(44,48,56)" "the calibration panel's background"
check_pixel_in "$out/calibration-signal.png" 700 37 "srgb(255,80,80)" "the test signal's red line"
[ "$(pixel_of "$out/calibration-closed.png" 700 60)" != "srgb(44,48,56)" ] || fail "Escape did not close the calibration panel"
near "$(out_field "$cal_on" 19)" 1000 2 && near "$(out_field "$cal_on" 6)" -18 0.3 && below "$(out_field "$cal_on" 11)" -60 \
    || fail "the output does not carry the calibration tone alone: $cal_on"
is_mix "$cal_off" || fail "with the test signal off the output is not the mix again: $cal_off"

kill -TERM "$report_pid"
wait "$report_pid" || fail "the reporting tone client failed"
close_app reference
grep -q "name=\"refRecentFiles\" val=\"$work/reference-3k.wav" "$settings" || fail "the reference run lost refRecentFiles"

# Settings panel: the header's gear pill opens it (620 x 550, right edge 8 px from the content's
# right, top at 36: x 472..1092); its tab pills lie on row 92 (Traces at 648, Display at 802), Save
# and Cancel at (636,563) and (714,563). The Display page's Theme combo sits at (830,171), the
# Traces page's Primary swatch at (838,171); the swatch's colour selector opens to its left with
# the red channel's text box at (471,237). A theme is picked by keys from the ticked item (Balanced,
# Dark, Light). The new theme and colour must hold after Save and a restart, and a later theme
# change must be undone by Cancel, in the settings file and on the screen.
preferences_run()
{
    local settings_pill_x=1038 settings_pill_y=20
    local primary_hex="FFCC6E" primary_rgb="srgb(255,204,110)" primary_stored=$(( 0xffffcc6e - 0x100000000 ))
    prefs_click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep "${3:-0.6}"; }
    prefs_shot() { xdotool mousemove --window "$wid" 1094 300; sleep 0.5; import -window "$wid" "$out/$1.png" || fail "screenshot $1"; }
    prefs_pixel() { pixel_of "$out/$1.png" "$2" "$3"; } # shot x y
    # Pixels of the primary colour in the view, drawn by its curve while the tone plays.
    prefs_primary_pixels() { convert "$out/$1.png" -crop 1076x484+12+40 +repage txt:- | grep -ci "#$primary_hex"; }
    prefs_stored() { grep -o "name=\"$1\" val=\"[^\"]*\"" "$settings" | sed 's/.*val="\([^"]*\)"/\1/'; }
    # A screenshot while the tone plays, so the spectrum draws the primary curve.
    prefs_shot_with_tone()
    {
        "$tone" --target Zandrel --seconds 6 --freq 1250 --level-db -12 >"$out/tone-$1.txt" &
        local tone_pid=$!
        sleep 4
        prefs_shot "$1"
        wait "$tone_pid" || fail "the output does not carry the tone ($1)"
    }
    prefs_theme_by_keys() # downs
    {
        prefs_click 802 92                 # Display
        prefs_click 830 171 0.8            # the Theme combo opens at the ticked item
        for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
        xdotool key Return
        sleep 0.8
    }

    sed -i -e 's/name="meteringVisible" val="[^"]*"/name="meteringVisible" val="0"/' \
           -e 's/name="lufsVisible" val="[^"]*"/name="lufsVisible" val="0"/' \
           -e '/name="uiTheme"/d' -e '/name="[a-zA-Z]*Colour_[0-9]"/d' "$settings"
    launch_app settings-first
    sleep 1
    # The spectrum in Mid/Side: the tone is the same on both inputs, so the primary (mid) curve
    # lies on top of an empty side. Both menus are walked from their top.
    prefs_click 50 550; xdotool key Down Return; sleep 0.8
    prefs_click 150 550; xdotool key Down Return; sleep 0.8
    prefs_shot_with_tone prefs-before
    local balanced; balanced=$(prefs_pixel prefs-before 6 300)
    [ "$(prefs_primary_pixels prefs-before)" -eq 0 ] || fail "the primary colour is drawn before it was chosen"

    prefs_click "$settings_pill_x" "$settings_pill_y" 1.0
    prefs_shot prefs-open
    [ "$(prefs_pixel prefs-open 1084 300)" != "$(prefs_pixel prefs-before 1084 300)" ] || fail "the settings pill opened no panel"
    prefs_theme_by_keys 1                  # Balanced -> Dark
    prefs_shot prefs-dark
    local dark; dark=$(prefs_pixel prefs-dark 6 300)
    [ "$dark" != "$balanced" ] || fail "choosing the Dark theme changed nothing"

    prefs_click 648 92                     # Traces
    prefs_click 838 171 1.0                # the Primary swatch: its colour selector
    prefs_shot prefs-colour-selector
    # No Ctrl+A: each Ctrl press flips listening to the reference. The box opens all selected.
    prefs_click 471 237 0.4                # the red channel's text box
    xdotool type --delay 60 "FF"
    xdotool key Return
    sleep 0.6
    prefs_click 900 51                     # outside the selector: it closes
    prefs_shot prefs-traces
    [ "$(prefs_pixel prefs-traces 838 171)" = "$primary_rgb" ] \
        || fail "the Primary swatch is $(prefs_pixel prefs-traces 838 171), not $primary_rgb"

    prefs_click 636 563 1.0                # Save
    wait_for "uiTheme in the settings file" 40 grep -q 'name="uiTheme" val="0"' "$settings"
    [ "$(prefs_stored midColour_0)" = "$primary_stored" ] || fail "Save stored midColour_0 as '$(prefs_stored midColour_0)', not $primary_stored"
    prefs_shot_with_tone prefs-saved
    [ "$(prefs_pixel prefs-saved 1084 300)" = "$(prefs_pixel prefs-saved 6 300)" ] || fail "Save left the panel open"
    [ "$(prefs_primary_pixels prefs-saved)" -gt 100 ] || fail "the primary curve is not drawn in the chosen colour"
    close_app settings-first

    echo "== settings after a restart: the Dark theme and the chosen primary colour"
    [ "$(prefs_stored uiTheme)" = "0" ] && [ "$(prefs_stored midColour_0)" = "$primary_stored" ] \
        || fail "quitting changed the stored theme or colour: uiTheme $(prefs_stored uiTheme), midColour_0 $(prefs_stored midColour_0)"
    launch_app settings-second
    sleep 1
    prefs_shot_with_tone prefs-restarted
    [ "$(prefs_pixel prefs-restarted 6 300)" = "$dark" ] || fail "after the restart the theme is not Dark"
    local drawn; drawn=$(prefs_primary_pixels prefs-restarted)
    [ "$drawn" -gt 100 ] || fail "after the restart the primary curve is not in the chosen colour ($drawn pixels)"
    echo "primary curve after the restart: $drawn pixels of #$primary_hex"
    prefs_click "$settings_pill_x" "$settings_pill_y" 1.0
    prefs_click 648 92                     # Traces
    prefs_shot prefs-restarted-traces
    [ "$(prefs_pixel prefs-restarted-traces 838 171)" = "$primary_rgb" ] || fail "after the restart the Primary swatch is not the chosen colour"

    echo "== settings: a theme change undone by Cancel"
    prefs_theme_by_keys 1                  # Dark -> Light
    prefs_shot prefs-light
    [ "$(prefs_pixel prefs-light 6 300)" != "$dark" ] || fail "choosing the Light theme changed nothing"
    prefs_click 714 563 1.0                # Cancel
    prefs_shot_with_tone prefs-cancelled
    [ "$(prefs_pixel prefs-cancelled 6 300)" = "$dark" ] || fail "Cancel did not bring the Dark theme back"
    [ "$(prefs_pixel prefs-cancelled 1084 300)" = "$dark" ] || fail "Cancel left the panel open"
    [ "$(prefs_primary_pixels prefs-cancelled)" -gt 100 ] || fail "after Cancel the primary curve lost its colour"
    [ "$(prefs_stored uiTheme)" = "0" ] && [ "$(prefs_stored midColour_0)" = "$primary_stored" ] \
        || fail "Cancel changed the stored theme or colour: uiTheme $(prefs_stored uiTheme), midColour_0 $(prefs_stored midColour_0)"
    # Nothing changed: the header (preset name without its modified mark) is as before.
    convert "$out/prefs-restarted.png" -crop 1076x40+12+0 +repage "$work/header-restarted.png"
    convert "$out/prefs-cancelled.png" -crop 1076x40+12+0 +repage "$work/header-cancelled.png"
    differs "$work/header-restarted.png" "$work/header-cancelled.png" && fail "after Cancel the header differs (preset marked modified?)"
    close_app settings-second
    [ "$(prefs_stored uiTheme)" = "0" ] || fail "the last run changed uiTheme to $(prefs_stored uiTheme)"
    cp "$settings" "$out/prefs.settings"
}

echo "== settings: theme and trace colour saved and kept over a restart, a theme change cancelled"
preferences_run
echo "PASS: tone passed at its level, editor shown ($out/window.png), clean quit; side panels ($out/loudness-panel.png, $out/stereo-panel.png); reference, Ctrl, Shift+1 and the calibration tone in the output; settings kept over a restart and cancelled ($out/prefs-restarted.png, $out/prefs-cancelled.png)"
