#!/usr/bin/env bash
# The board panel (harness program) over mocked BlueZ with two adapters and
# a "ChessUp" board: xdotool clicks Connect, picks the other adapter while
# the scan runs (the panel must answer), and the panel is photographed once
# the scan has ended with the board connected. Run under xvfb-run.
#   eboard_xvfb_test.sh HARNESS BUILD_FOLDER
set -u
harness=$1
out=$2
work=$(mktemp -d)
fail() { echo "eboard: $*" >&2; exit 1; }
source "$(dirname "$0")/bluez_common.sh"
bluez_available || { echo "python3-dbusmock missing"; exit 77; }
trap 'kill "${harness_pid:-}" 2>/dev/null; stop_bluez; rm -rf "$work"' EXIT

start_bluez hci0 hci1
bluez device hci0 AA:BB:CC:DD:EE:10 ChessUp || fail "no board"
bluez service hci0 AA:BB:CC:DD:EE:10 0000180f-0000-1000-8000-00805f9b34fb || fail "no service"

QT_QPA_PLATFORM=xcb "$harness" >"$work/harness.out" 2>"$work/harness.err" &
harness_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Electronic board$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && grep -q adapterComboBox "$work/harness.out" && break
  sleep 0.2
done
[ -n "$win" ] || { cat "$work/harness.err"; fail "no window"; }
read -r _ bx by < <(grep '^connectBtn' "$work/harness.out")
read -r _ cx cy < <(grep '^adapterComboBox' "$work/harness.out")

xdotool mousemove --window "$win" "$bx" "$by" click 1
for _ in $(seq 50); do grep -q StartDiscovery "$work/bluez.log" && break; sleep 0.2; done
grep -q StartDiscovery "$work/bluez.log" || fail "the click started no scan"
# While the scan runs: open the adapter choice and take the second one.
xdotool mousemove --window "$win" "$cx" "$cy" click 1
sleep 0.5
xdotool key Down Return
for _ in $(seq 25); do grep -q '^adapter 1' "$work/harness.out" && break; sleep 0.2; done
grep -q '^adapter 1' "$work/harness.out" || fail "the panel did not answer during the scan"
import -window root "$out/eboard_scanning.png"
for _ in $(seq 120); do grep -q ' Connect$' "$work/bluez.log" && break; sleep 0.2; done
grep -q ' Connect$' "$work/bluez.log" || fail "no Connect reached the board"
# The scan runs its 15 s, then the button reads "Connected".
sleep 17
import -window root "$out/eboard_connected.png"
echo "eboard: screenshots $out/eboard_scanning.png $out/eboard_connected.png"
