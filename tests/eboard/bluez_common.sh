# Sourced by the virtual-X scripts of the board panel: a private D-Bus daemon
# as the system bus with BlueZ mocked on it. The script sets work (a scratch
# folder) and fail() first and calls stop_bluez when it ends.
bluez_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bluez_py=/usr/bin/python3
bluez_pids=()

bluez_available() { $bluez_py -c 'import dbusmock' 2>/dev/null && command -v dbus-daemon >/dev/null; }

# Starts the bus and the mock (calls logged to $work/bluez.log) and adds
# the adapters named in the arguments (hci0, hci1 ...).
start_bluez() {
  dbus-daemon --session --nofork --print-address=1 >"$work/address" &
  bluez_pids+=($!)
  local _
  for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/address")
  export DBUS_SYSTEM_BUS_ADDRESS
  [ -n "$DBUS_SYSTEM_BUS_ADDRESS" ] || fail "no bus"
  "$bluez_here/bluetoothd" -l "$work/bluez.log" >"$work/mock.out" 2>&1 &
  bluez_pids+=($!)
  bluez_up() {
    dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.bluez 2>/dev/null | grep -q true
  }
  for _ in $(seq 100); do bluez_up && break; sleep 0.2; done
  bluez_up || fail "the mocked BlueZ did not start"
  local adapter
  for adapter in "$@"; do bluez adapter "$adapter" "host-$adapter" || fail "no adapter $adapter"; done
}

# One command of bluezmock.py.
bluez() { $bluez_py "$bluez_here/bluezmock.py" "$@"; }

stop_bluez() {
  local p
  for p in "${bluez_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait "${bluez_pids[@]}" 2>/dev/null || true
  bluez_pids=()
}
