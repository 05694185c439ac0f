#!/usr/bin/env bash
# A Lichess bot in the real program on a virtual X server (run under
# xvfb-run), against the mock Bot API: a fresh configuration folder whose
# only setting is the service address; Connect > Lichess bots opens the
# dock, the add button makes a bot whose name, token and engine (Stockfish)
# are typed into its row, "Go online" logs it in, the mock's challenge is
# accepted and its game played on a board tab and listed in the Playing
# tab; no token reaches the configuration folder. Screenshots go to the
# build folder.
#   bot_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/bot.XXXXXX")
config=$work/config/
mkdir -p "$config"
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; if [ -n "${mock:-}" ]; then kill "$mock" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "bot: $*" >&2; import -window root "$out/bot-failed.png" 2>/dev/null || true; exit 1; }

source "$here/xvfb_common.sh"

/usr/bin/python3 "$here/../bot/mockbot/mockbot.py" >"$work/mock.txt" 2>&1 &
mock=$!
wait_for 20 grep -q '^port ' "$work/mock.txt" || fail "the mock Bot API did not start"
port=$(sed -n 's/^port //p' "$work/mock.txt")
api=http://127.0.0.1:$port/_mock
post() { curl -sf -XPOST "$api/$1" -H 'Content-Type: application/json' -d "$2" >/dev/null; }
post account '{"token":"tok-xvfb","account":{"id":"quorvelbot","username":"QuorvelBot","title":"BOT"}}'
printf '[lichess-bot]\nbase_url=http://127.0.0.1:%s/\nchallenge_list="rival;1;0;0;0;0;0;1600"\n' "$port" >"$config/QuorvelGUI.ini"

start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main

# The places below are those of the main window on a 1366x768 screen (the
# first start takes the screen and the first layout gives the board room,
# so the dock starts at 535).
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep "${3:-0.7}"; }
cell() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 100 1; sleep 0.8; }

# Connect > Lichess bots.
click 278 10
click 312 84 1.5
import -window root "$out/bot-dock.png"

# The add button, "Show", then the new row's name, token and engine.
click 42 581
click 265 581 0.5
cell 140 631
xdotool type --delay 40 "QuorvelBot"
xdotool key Return
sleep 0.5
cell 200 631
xdotool type --delay 40 "tok-xvfb"
xdotool key Return
sleep 0.5
cell 285 631
import -window root "$out/bot-engine.png"
xdotool key Return
sleep 0.5
grep -q '"engineName" : "Stockfish' "$config/quorvelbots.json" 2>/dev/null || fail "the bot was not saved with Stockfish"

# Go online; the event stream opens.
click 80 635 3
logged_in() { curl -sf -XPOST "$api/log" -d '{}' | grep -q '/api/stream/event'; }
wait_for 20 logged_in || fail "the bot did not open its event stream"

# A challenge, accepted; then the game, the bot with White.
post event '{"items":[{"raw":"{\"type\":\"challenge\",\"challenge\":{\"id\":\"ch1\",\"challenger\":{\"id\":\"rival\",\"name\":\"Rival\",\"rating\":1600},\"destUser\":{\"name\":\"QuorvelBot\"},\"variant\":{\"key\":\"standard\"},\"rated\":true,\"color\":\"black\",\"speed\":\"blitz\"}}\n"}]}'
accepted() { curl -sf -XPOST "$api/log" -d '{}' | grep -q '/api/challenge/ch1/accept'; }
wait_for 20 accepted || fail "the challenge was not accepted"
post game '{"id":"x1","auto":true,"plies":400,"botWhite":true,"items":[{"json":{"type":"gameFull","id":"x1","white":{"id":"quorvelbot","name":"QuorvelBot","rating":1500},"black":{"id":"rival","name":"Rival","rating":1600},"variant":{"key":"standard"},"speed":"blitz","clock":{"initial":180000,"increment":2000},"initialFen":"startpos","state":{"type":"gameState","moves":"","wtime":180000,"btime":180000,"winc":2000,"binc":2000,"status":"started"}}}]}'
post event '{"items":[{"raw":"{\"type\":\"gameStart\",\"game\":{\"id\":\"x1\"}}\n"}]}'
moves() { curl -sf -XPOST "$api/log" -d '{}' | python3 -c 'import json,sys; d=json.load(sys.stdin); print(len(d["games"].get("x1",{}).get("moves",[])), len(d["illegal"]))'; }
played() { set -- $(moves); [ "$1" -ge 6 ] && [ "$2" -eq 0 ]; }
wait_for 90 played || fail "the game was not played: $(moves)"

# Unselect the row so that the state shows its colours.
click 595 635 1
import -window root "$out/bot-playing-status.png"
click 112 551 1
import -window root "$out/bot-playing-tab.png"

# The dialogs of the dock, each opened from its button as a person would,
# looked at and closed; a dialog's places are taken from its own window.
open_dialog() {
  click "$1" "$2" 1.5
  wait_for 20 has_dialog || fail "no dialog after the click at $1,$2"
  did=$(dialog_id)
  eval "$(xdotool getwindowgeometry --shell "$did")"
  dx=$X; dy=$Y; dw=$WIDTH; dh=$HEIGHT
}
close_dialog() {
  xdotool windowactivate --sync "$did" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  wait_for 10 no_dialog || fail "the dialog stays"
  focus_main
}
click 50 551 1
open_dialog 1179 581
import -window root "$out/bot-settings.png"
close_dialog
open_dialog 1276 581
# "Add built-in", bottom right, fills the three lists.
xdotool mousemove --sync $((dx + dw - 45)) $((dy + dh - 24)) click 1
sleep 1
import -window root "$out/bot-chat.png"
close_dialog
grep -q '"start"' "$config/quorvelbots.json" || fail "the chat templates were not written"
open_dialog 397 635
import -window root "$out/bot-timer.png"
close_dialog
open_dialog 475 635
import -window root "$out/bot-challenge.png"
statuses() { curl -sf -XPOST "$api/log" -d '{}' | grep -q '/api/users/status'; }
wait_for 20 statuses || fail "the challenge button did not ask who is online"
# "Add online bots" at the list's top left opens the range dialog; OK adds
# the mock's online bots.
post online '{"lines":[{"id":"onlinebot","username":"OnlineBot","perfs":{"blitz":{"rating":2100}}}]}'
xdotool mousemove --sync $((dx + 60)) $((dy + 30)) click 1
sleep 1.5
ask=
for id in $(xdotool search --onlyvisible --name 'Add Online Bots' 2>/dev/null); do ask=$id; done
[ -n "$ask" ] || fail "no Add Online Bots dialog"
import -window root "$out/bot-addonline.png"
xdotool windowactivate --sync "$ask" 2>/dev/null || true
xdotool key --clearmodifiers Return
queried() { curl -sf -XPOST "$api/log" -d '{}' | grep -q '/api/bot/online'; }
wait_for 20 queried || fail "the online bots were not asked for"
sleep 1
import -window root "$out/bot-challenge-online.png"
close_dialog

! grep -rq 'tok-xvfb' "$config" || fail "the token reached the configuration folder"

focus_main
xdotool key --clearmodifiers ctrl+q
discard_if_asked
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "bot: ok, screenshots $out/bot-*.png"
