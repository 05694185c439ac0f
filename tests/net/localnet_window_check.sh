#!/bin/bash
# Two real windows on one display, each with its own configuration folder:
# they log in by themselves, the dock "Local Network" is opened from the
# Connect menu, and a chat line typed in each shows in the other.  Run as
#   xvfb-run -a -s "-screen 0 1600x1000x24" tests/net/localnet_window_check.sh build /tmp/out
# and look at chat.png.
set -u
OUT=${2:-/tmp/qvg-localnet-check}; mkdir -p "$OUT"
BIN=${1:-build}/app/QuorvelGUI
PORT=45977
for x in a b; do
  rm -rf $OUT/cfg$x; mkdir -p $OUT/cfg$x
  id=$([ $x = a ] && echo 21 || echo 22)
  printf '[network]\nname=%s\nid=%s\nauto=true\ndiscovery=127.255.255.255\ndiscoveryPort=%s\n' "$([ $x = a ] && echo Ann || echo Bob)" $id $PORT > $OUT/cfg$x/QuorvelGUI.ini
done
openbox >/dev/null 2>&1 & WM=$!
sleep 1
$BIN -configpath $OUT/cfga > $OUT/a.log 2>&1 & A=$!
sleep 4
$BIN -configpath $OUT/cfgb > $OUT/b.log 2>&1 & B=$!
sleep 8
WA=$(xdotool search --pid $A --onlyvisible --name QuorvelGUI | head -1)
WB=$(xdotool search --pid $B --onlyvisible --name QuorvelGUI | head -1)
echo "windows $WA $WB"
import -window root $OUT/start.png
xdotool windowmove $WA 0 0 windowsize $WA 795 990
xdotool windowmove $WB 805 0 windowsize $WB 795 990
sleep 2
# Open the dock from the Connect menu in each window.
for W in $WA $WB; do
  xdotool windowactivate --sync $W; sleep 1
  xdotool mousemove --window $W 279 10 click 1; sleep 1
  import -window root $OUT/menu-$W.png
  xdotool mousemove --window $W 319 34 click 1; sleep 1
done
sleep 2
for W in $WA $WB; do
  xdotool mousemove --window $W 157 975 click 1; sleep 1
done
sleep 1
import -window root $OUT/docks.png
xdotool mousemove --window $WA 461 942 click 1; sleep 0.5
xdotool type --delay 40 'hello <b>Bob</b>'
xdotool key Return; sleep 2
xdotool mousemove --window $WB 461 942 click 1; sleep 0.5
xdotool type --delay 40 'hi Ann'
xdotool key Return; sleep 2
import -window root $OUT/chat.png
import -window root -crop 800x260+805+740 $OUT/chat-b.png
sleep 1
kill $A $B; sleep 3; kill -9 $A $B 2>/dev/null; kill $WM
