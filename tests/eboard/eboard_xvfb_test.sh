#!/usr/bin/env bash
# The board panel (harness program) over mocked BlueZ with two adapters and
# a "ChessUp" board: xdotool clicks Connect, picks the other adapter while
# the scan runs (the panel must answer), and the panel is photographed once
# the board's service is listed. Run under xvfb-run.
set -u
harness=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
$py -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock missing"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --session --nofork --print-address=1 >"$work/address" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/address")
[ -n "$DBUS_SYSTEM_BUS_ADDRESS" ] || { echo "no bus"; exit 1; }
"$here/bluetoothd" -l "$work/bluez.log" >"$work/mock.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  $py "$here/bluezmock.py" adapter hci0 desk 2>/dev/null && break
  sleep 0.2
done
$py "$here/bluezmock.py" adapter hci1 dongle || { echo "mock not up"; exit 1; }
$py "$here/bluezmock.py" device hci0 AA:BB:CC:DD:EE:10 ChessUp
$py "$here/bluezmock.py" service hci0 AA:BB:CC:DD:EE:10 0000180f-0000-1000-8000-00805f9b34fb

QT_QPA_PLATFORM=xcb "$harness" >"$work/harness.out" 2>"$work/harness.err" &
pids+=($!)
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Electronic board$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && grep -q adapterComboBox "$work/harness.out" && break
  sleep 0.2
done
[ -n "$win" ] || { echo "no window"; cat "$work/harness.err"; exit 1; }
read -r _ bx by < <(grep '^connectBtn' "$work/harness.out")
read -r _ cx cy < <(grep '^adapterComboBox' "$work/harness.out")

xdotool mousemove --window "$win" "$bx" "$by" click 1
for _ in $(seq 50); do grep -q StartDiscovery "$work/bluez.log" && break; sleep 0.2; done
grep -q StartDiscovery "$work/bluez.log" || { echo "the click started no scan"; exit 1; }
# While the scan runs: open the adapter choice and take the second one.
xdotool mousemove --window "$win" "$cx" "$cy" click 1
sleep 0.5
xdotool key Down Return
for _ in $(seq 25); do grep -q '^adapter 1' "$work/harness.out" && break; sleep 0.2; done
grep -q '^adapter 1' "$work/harness.out" || { echo "the panel did not answer during the scan"; exit 1; }
import -window root "$out/eboard_scanning.png"
# The board's service line, then the end of the 15 s scan: "Connected".
for _ in $(seq 120); do grep -q ' Connect$' "$work/bluez.log" && break; sleep 0.2; done
grep -q ' Connect$' "$work/bluez.log" || { echo "no Connect reached the board"; exit 1; }
sleep 17
import -window root "$out/eboard_connected.png"
echo "screenshots: $out/eboard_scanning.png $out/eboard_connected.png"
