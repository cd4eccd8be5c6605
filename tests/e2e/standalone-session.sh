# Shared by the end-to-end run and scripts/measure-cpu.sh (sourced, not run): a private X server
# and JACK server for the standalone, launching and closing it like a user, and its CPU figure.
# The caller sets app, closer and work (a temporary folder) and calls start_session first.

pids=()
cleanup()
{
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}

fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && tail -20 "$work/app.log"; exit 1; }

wait_for()
{
    local what="$1" tries="$2"; shift 2
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.25; done
    fail "timed out waiting for $what"
}

# A temporary HOME, Xvfb on a free display and a JACK server on the dummy driver; the wrapper's
# own settings choose the JACK device with the input not muted.
start_session()
{
    export HOME="$work/home"
    mkdir -p "$HOME/.config" "$HOME/Pictures"
    unset XDG_CONFIG_HOME
    export JACK_DEFAULT_SERVER="zandrel-e2e-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    trap cleanup EXIT

    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for "Xvfb" 40 test -s "$work/display"
    export DISPLAY=":$(cat "$work/display")"
    "$closer" --intern || fail "cannot reach the X server"

    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
    pids+=($!)
    wait_for "the JACK server" 40 jack_lsp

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
}

# Starts the application (its log in app-<name>.log) and waits for its window and its JACK ports;
# sets app_pid and wid.
launch_app() # name
{
    "$app" >"$work/app-$1.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_for "the $1 run's window" 80 sh -c 'xdotool search --onlyvisible --name "^Zandrel" | grep -q .'
    wait_for "the $1 run's JACK ports" 120 sh -c 'jack_lsp | grep -q "^Zandrel:in_1$"'
    wid=$(xdotool search --name "^Zandrel" | head -1)
}

# Closes the window like a user: the application must quit within 20 s with status 0.
close_app() # name
{
    local rc
    "$closer" "$wid" || fail "no $1 window to close"
    for _ in $(seq 80); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$app_pid" 2>/dev/null && fail "the $1 run did not quit within 20 s"
    wait "$app_pid"; rc=$?
    [ "$rc" -eq 0 ] || fail "the $1 run exited with $rc"
}

# The application's own CPU time (utime + stime of every thread) over the given seconds, as a
# share of one core, printed with one decimal.
app_cpu_percent() # seconds
{
    local ticks0 ticks1 t0 t1
    ticks0=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat"); t0=$(date +%s%N)
    sleep "$1"
    ticks1=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat"); t1=$(date +%s%N)
    awk -v a="$ticks0" -v b="$ticks1" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f\n", 100 * (b - a) / hz / ((t1 - t0) / 1e9) }'
}

# The footer's side-panel toggles at the right end of its row in a 1100 x 600 window at UI scale 1
# (LUFS then STEREO); a click shows the panel, the pointer then rests in the margin beside the view.
footer_panel_toggle() # lufs | stereo
{
    case "$1" in
        lufs) xdotool mousemove --window "$wid" 990 550 click 1 ;;
        stereo) xdotool mousemove --window "$wid" 1055 550 click 1 ;;
    esac
    sleep 0.6
    xdotool mousemove --window "$wid" 1094 300
    sleep 0.4
}
