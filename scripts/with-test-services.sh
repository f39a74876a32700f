#!/usr/bin/env bash
# Runs a command beside the real components the tests talk to: a private session bus with
# gnome-keyring's Secret Service (unlocked, its data in a temporary folder), a second bus
# with no secrets provider at all, a third with a keyring of its own that a test may lock, an
# X server (Xvfb) for the window tests, and two PulseAudio servers: one whose default source is
# a virtual microphone fed through a FIFO (the dictation capture tests and walks write a signal
# into it), and one with no microphone at all, only an output and its monitor.
set -euo pipefail
tmp=$(mktemp -d /tmp/quillora-test.XXXXXX)
pulse=""
pulse_no_mic=""
trap '[ -n "$pulse" ] && kill "$pulse" 2>/dev/null; [ -n "$pulse_no_mic" ] && kill "$pulse_no_mic" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/config" "$tmp/run" "$tmp/bare" "$tmp/lockable/data" "$tmp/lockable/run" "$tmp/no-mic/run"
chmod 700 "$tmp/run" "$tmp/bare" "$tmp/lockable/run" "$tmp/no-mic/run"
export XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
export QUILLORA_TEST_TMP="$tmp"

# The sound server, private to this run: its socket is $XDG_RUNTIME_DIR/pulse/native. Its
# microphone is a pipe source: 48 kHz stereo s16 written into $QUILLORA_TEST_MICROPHONE_FIFO,
# at the pace of real time (the source takes what it is given as it comes). The null sink is
# an output that plays nowhere; its monitor is not a microphone.
cat > "$tmp/pulse.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=quillora_test format=s16le rate=48000 channels=2
load-module module-pipe-source source_name=quillora_microphone file=$tmp/microphone.fifo format=s16le rate=48000 channels=2
set-default-sink quillora_test
set-default-source quillora_microphone
PA
# The second: an output only, so its default source is that output's monitor, as on a
# computer without a microphone.
cat > "$tmp/no-mic.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=quillora_speakers format=s16le rate=48000 channels=2
PA
if command -v pulseaudio >/dev/null; then
  pulseaudio -n -F "$tmp/pulse.pa" --exit-idle-time=-1 --daemonize=no --use-pid-file=no \
    --log-target=file:"$tmp/pulse.log" >/dev/null 2>&1 &
  pulse=$!
  XDG_RUNTIME_DIR="$tmp/no-mic/run" pulseaudio -n -F "$tmp/no-mic.pa" --exit-idle-time=-1 --daemonize=no \
    --use-pid-file=no --log-target=file:"$tmp/no-mic.log" >/dev/null 2>&1 &
  pulse_no_mic=$!
  for _ in $(seq 50); do [ -S "$tmp/run/pulse/native" ] && [ -p "$tmp/microphone.fifo" ] && break; sleep 0.1; done
  if [ -S "$tmp/run/pulse/native" ] && [ -p "$tmp/microphone.fifo" ]; then
    export QUILLORA_TEST_PULSE=1 QUILLORA_TEST_MICROPHONE_FIFO="$tmp/microphone.fifo"
  fi
  for _ in $(seq 50); do [ -S "$tmp/no-mic/run/pulse/native" ] && break; sleep 0.1; done
  [ -S "$tmp/no-mic/run/pulse/native" ] && export QUILLORA_TEST_PULSE_NO_MICROPHONE="unix:$tmp/no-mic/run/pulse/native"
fi

# A bus that knows no services, so nothing can be activated on it.
cat > "$tmp/bare/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$tmp/bare/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

inner=$(cat <<'INNER'
set -euo pipefail
# The keyring daemon ends by itself with the session bus.
echo -n quillora-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
export QUILLORA_TEST_SECRET_SERVICE=1
dbus-daemon --nofork --config-file="$QUILLORA_TEST_TMP/bare/bus.conf" >/dev/null 2>&1 &
bare=$!
for _ in $(seq 50); do [ -S "$QUILLORA_TEST_TMP/bare/bus" ] && break; sleep 0.1; done
export QUILLORA_TEST_BARE_BUS="unix:path=$QUILLORA_TEST_TMP/bare/bus"
lockable_dir=$QUILLORA_TEST_TMP/lockable
dbus-daemon --session --nofork --address="unix:path=$lockable_dir/bus" >/dev/null 2>&1 &
lockable=$!
for _ in $(seq 50); do [ -S "$lockable_dir/bus" ] && break; sleep 0.1; done
echo -n quillora-test | DBUS_SESSION_BUS_ADDRESS="unix:path=$lockable_dir/bus" \
  XDG_RUNTIME_DIR="$lockable_dir/run" XDG_DATA_HOME="$lockable_dir/data" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
export QUILLORA_TEST_LOCKABLE_BUS="unix:path=$lockable_dir/bus"
# The accessibility bus (at-spi2-core) on this session bus, with its registry: the window tests
# read from it what a screen reader reads of the program, and the program's toolkits expose
# their trees on it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
a11y=$!
gdbus wait --session --timeout 5 org.a11y.Bus >/dev/null 2>&1 || true
status=0
# -noreset: by default Xvfb resets when its last client leaves, dropping a client that connected
# in that moment before answering it, so the next window test's program could not open the display.
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$@" || status=$?
kill "$bare" "$lockable" "$a11y" 2>/dev/null || true
exit $status
INNER
)
dbus-run-session -- bash -c "$inner" bash "$@"
