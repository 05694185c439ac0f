#!/usr/bin/env bash
# "New tournament" in the real program on a virtual X server (run under
# xvfb-run). The configuration folder is new: no settings, only an engine
# list (Stockfish and Fairy-Max) and a tournament file naming them as its
# players at 5 s + 0.1 s. The Tournaments menu opens "New tournament",
# Return starts it, the tournament dock fills while the games play, the
# same menu opens the "Tournament Result" dock, screenshots go to the build
# folder, and Ctrl+Q ends the program with no engine left.
#   tournament_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/tournew.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "tournament: $*" >&2; [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2; exit 1; }

source "$here/xvfb_common.sh"

sf=$(command -v stockfish || echo /usr/games/stockfish)
fm=$(command -v fairymax || echo /usr/games/fairymax)
[ -x "$sf" ] && [ -x "$fm" ] || fail "stockfish or fairymax missing"

mkdir -p "$config"
cat >"$config/quorvelengines.json" <<JSON
[
  { "app": { "name": "Xvfb-SF", "protocol": "uci", "command": "$sf", "elo": 0 } },
  { "app": { "name": "Xvfb-FM", "protocol": "wb", "command": "$fm", "elo": 0 } }
]
JSON
cat >"$config/quorveltour.json" <<'JSON'
{
  "base": { "type": "roundrobin", "games per pair": 20, "concurrency": 2, "event": "Xvfb cup" },
  "players": [ "Xvfb-SF", "Xvfb-FM" ],
  "time control": { "mode": "allmoves", "time": 5, "increment": 0.1, "margin": 1 }
}
JSON

start_program "$program"
wait_main_window
answer_startup_message

# File is the first menu, Tournaments the third; its first entry is "Demo"
# and "New Tour" follows after a separator.
dialog_shown() { xdotool search --onlyvisible --name '^New tournament - ' >/dev/null 2>&1; }
demo_shown() { xdotool search --onlyvisible --name '^Demo tournament$' >/dev/null 2>&1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
# Opens the Tournaments menu and takes its entry `downs` steps down.
tournaments_entry() {
  xdotool mousemove --sync $((X + 18)) $((Y + 10)) click 1
  sleep 0.5
  xdotool key --clearmodifiers Right Right
  sleep 0.5
  for _ in $(seq "$1"); do xdotool key --clearmodifiers Down; sleep 0.2; done
  xdotool key --clearmodifiers Return
}
for downs in 1 2; do
  tournaments_entry "$downs"
  if wait_for 10 dialog_shown; then break; fi
  if demo_shown; then xdotool key --clearmodifiers Escape; sleep 0.5; fi
  xdotool key --clearmodifiers Escape Escape
done
dialog_shown || fail "the Tournaments menu opened no New tournament dialog"
sleep 1
import -window root "$out/tour-new-dialog.png"
dialog=$(xdotool search --onlyvisible --name '^New tournament - ' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog" || true
# Start is the dialog's default button.
xdotool key --clearmodifiers Return
dialog_gone() { ! dialog_shown; }
wait_for 30 dialog_gone || fail "Return did not start the tournament"

engines_running() { [ "$(pgrep -P "$pid" | wc -l)" -ge 2 ]; }
wait_for 60 engines_running || fail "no engine processes for the tournament"
playing=$(ls "$config"/*playing* 2>/dev/null | head -n1 || true)
# A few seconds of games: the tournament dock lists the records.
sleep 8
import -window root "$out/tour-new.png"

# A finished game gives the result table its rows: the playing file is
# written after every game.
game_done() { grep -Eqs '"result" *: *"(1-0|0-1|1/2-1/2)"' "$config"/*playing*; }
wait_for 150 game_done || fail "no game finished"
sleep 2

# The result dock is opened as a user does, by its toggle in the Tournaments
# menu: after "New Tour" come the "Tournament" and "Tournament Result"
# toggles. Its result table lists both players with their scores.
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
eval "$(xdotool getwindowgeometry --shell "$wid")"
tournaments_entry $((downs + 2))
sleep 2
# It joins the tabs below the board beside "Engine info", the first one;
# a click on its tab brings it to the front.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 170)) $((Y + HEIGHT - 16)) click 1
sleep 4
import -window root "$out/tour-result.png"
engine_pids=$(pgrep -P "$pid" || true)

xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 40 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left"; fi
for e in $engine_pids; do
  if kill -0 "$e" 2>/dev/null; then fail "engine $e left running"; fi
done
echo "tournament: ok (playing file ${playing:-none}), screenshots $out/tour-new-dialog.png $out/tour-new.png $out/tour-result.png"
