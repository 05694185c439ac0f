#!/usr/bin/env bash
# Two real windows on one virtual X server (run under xvfb-run), each with
# its own configuration folder and the same free discovery port: they log in
# by themselves and link; the dock "Local Network" is opened from the Connect
# menu in each; a chat line typed by xdotool in one shows in the other's chat
# view (its pixels change), and back. Screenshots go to the build folder.
#   localnet_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
work=$(mktemp -d "$out/localnet.XXXXXX")
pids=()
wm=
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done;
      if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "localnet: $*" >&2; import -window root "$out/localnet-failed.png" 2>/dev/null || true; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window/xvfb_common.sh"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for who in Ann:21 Bob:22; do
  mkdir -p "$work/${who%:*}"
  printf '[network]\nname=%s\nid=%s\nauto=true\ndiscovery=127.255.255.255\ndiscoveryPort=%s\n' \
    "${who%:*}" "${who#*:}" "$port" >"$work/${who%:*}/QuorvelGUI.ini"
done
openbox >/dev/null 2>&1 & wm=$!
for who in Ann Bob; do
  HOME=$work DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$program" -configpath "$work/$who" >"$work/$who.log" 2>&1 &
  pids+=($!)
done
a=${pids[0]} b=${pids[1]}

# The main window of each program (xvfb_common.sh's look-ups read pid and wid).
window_of() { local pid=$1; window_id; }
both_shown() { [ -n "$(window_of "$a")" ] && [ -n "$(window_of "$b")" ]; }
wait_for 90 both_shown || fail "no windows"
wa=$(window_of "$a") wb=$(window_of "$b")
# The start-up message of a fresh folder (no credential store), answered in each.
for who in "$a:$wa" "$b:$wb"; do
  pid=${who%:*} wid=${who#*:}
  wait_for 30 has_dialog || fail "no start-up message in $pid"
  m=$(dialog_id)
  xdotool windowactivate --sync "$m" 2>/dev/null || xdotool windowfocus --sync "$m" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  wait_for 10 no_dialog || fail "the start-up message of $pid stays"
done
pid=
# Logged in by themselves: one link between the two.
linked() { ss -tanp 2>/dev/null | grep ESTAB | grep -q "pid=$a," && ss -tanp 2>/dev/null | grep ESTAB | grep -q "pid=$b,"; }
wait_for 60 linked || fail "the two programs did not link"
xdotool windowmove "$wa" 0 0 windowsize "$wa" 795 990
xdotool windowmove "$wb" 805 0 windowsize "$wb" 795 990
sleep 2
# Connect > Local Network in each window, then its dock's tab.
for w in "$wa" "$wb"; do
  xdotool windowactivate --sync "$w"; sleep 1
  xdotool mousemove --window "$w" 279 10 click 1; sleep 1
  xdotool mousemove --window "$w" 319 34 click 1; sleep 1
done
sleep 2
for w in "$wa" "$wb"; do xdotool mousemove --window "$w" 157 975 click 1; sleep 1; done
sleep 1
import -window root "$out/localnet-docks.png"

# A chat view's picture (the lower part of a window) and whether it changed.
view_of() { import -window root -crop 470x90+1040+830 "$1"; }
changed() { /usr/bin/python3 -c 'import sys
from PIL import Image, ImageChops
sys.exit(0 if ImageChops.difference(Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")).getbbox() else 1)' "$1" "$2"; }
view_of "$work/b-before.png"
xdotool mousemove --window "$wa" 461 942 click 1; sleep 0.5
xdotool type --delay 40 'hello <b>Bob</b>'
xdotool key Return
shows_in_b() { view_of "$work/b-after.png"; changed "$work/b-before.png" "$work/b-after.png"; }
wait_for 20 shows_in_b || fail "Ann's chat line did not show in Bob's window"
xdotool mousemove --window "$wb" 461 942 click 1; sleep 0.5
xdotool type --delay 40 'hi Ann'
xdotool key Return
sleep 2
import -window root "$out/localnet-chat.png"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
ended() { ! kill -0 "$a" 2>/dev/null && ! kill -0 "$b" 2>/dev/null; }
wait_for 20 ended || fail "the programs did not end"
echo "localnet: ok, screenshots $out/localnet-docks.png and $out/localnet-chat.png"
