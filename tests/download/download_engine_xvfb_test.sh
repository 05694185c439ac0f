#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run): its kept
# download list names an engine archive (Fairy-Stockfish zipped by zip, its
# size and SHA-256) on the loopback web mock. Tools > Download, the engine's
# Download button: the checked transfer and the unpacking run, the add-engine
# dialog that follows is accepted, and the new engine plays Black against
# e2e4 in a game opened from a PGN that names it. Screenshots go to the
# build folder.
#   download_engine_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/dlengine.XXXXXX")
config=$work/config/
web_pid=
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi;
      if [ -n "$web_pid" ]; then kill "$web_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "download engine: $*" >&2; import -window root "$out/dlengine-failed.png" 2>/dev/null || true; exit 1; }

source "$here/../window/xvfb_common.sh"
source "$here/xvfb_download.sh"

engine_program=/usr/games/fairy-stockfish
[ -x "$engine_program" ] || fail "fairy-stockfish is not installed"
mkdir -p "$config" "$work/site/dl" "$work/src/fairy" "$work/engines"
cp "$engine_program" "$work/src/fairy/fairy-stockfish"
(cd "$work/src" && zip -q -r "$work/site/dl/fairy.zip" fairy)
size=$(stat -c %s "$work/site/dl/fairy.zip")
sum=$(sha256sum "$work/site/dl/fairy.zip" | cut -d' ' -f1)

mkfifo "$work/web.in"
/usr/bin/python3 "$here/../window/web_mock_server.py" "$work/site" <"$work/web.in" >"$work/web.log" 2>&1 &
web_pid=$!
exec 9>"$work/web.in"
wait_for 20 grep -q '^PORTS ' "$work/web.log" || fail "no web mock"
port=$(sed -n 's/^PORTS \([0-9]*\).*/\1/p' "$work/web.log")

cat >"$config/QuorvelGUI.ini" <<INI
[dl]
path_engine=$work/engines
INI
cat >"$config/quorveldllist.json" <<JSON
{
  "base": { "urls": [], "version": "2" },
  "books": [], "db": [],
  "engines": [ { "name": "Fairy-Stockfish", "ver": "11.1", "os": "linux", "type": "uci",
                 "author": "Fairy-Stockfish developers", "elo": "3000",
                 "url": "http://127.0.0.1:$port/static/dl/fairy.zip", "file": "fairy.zip",
                 "main": "fairy/fairy-stockfish", "size": $size, "sha256": "$sum" } ]
}
JSON

start_program "$program"
wait_main_window
answer_startup_message
engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish 15.1"' "$engines" 2>/dev/null || fail "the engines folder's Stockfish not configured"

open_download_window 900 600
import -window root "$out/dlengine-list.png"

# The item's Download button, in the status column at the right.
eval "$(xdotool getwindowgeometry --shell "$dlg")"
xdotool mousemove --sync $((X + WIDTH - 196)) $((Y + 112)) click 1
wait_for 60 grep -q "^REQ GET /static/dl/fairy.zip" "$work/web.log" || fail "no request for the archive"
add_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Add' >/dev/null 2>&1; }
configured() { grep -q "$work/engines/fairy/fairy-stockfish" "$engines" 2>/dev/null; }
# The dialog probes the engine at once and closes when it answers: the
# picture is taken while it shows, when it is caught.
caught=
for _ in $(seq 1200); do
  if add_shown; then import -window root "$out/dlengine-add.png"; caught=1; break; fi
  configured && break
  sleep 0.05
done
wait_for 60 configured || fail "the downloaded engine was not added: $(cat "$engines")"
grep -q "Download of http://127.0.0.1:$port/static/dl/fairy.zip succeeded (saved to $work/engines/fairy.zip)" \
  "$work/out.txt" || fail "no success line: $(cat "$work/out.txt")"
[ -x "$work/engines/fairy/fairy-stockfish" ] || fail "the engine was not unpacked: $(ls -R "$work/engines")"
cmp -s "$engine_program" "$work/engines/fairy/fairy-stockfish" || fail "the unpacked engine differs"
[ ! -e "$work/engines/fairy.zip.part" ] || fail "the .part file stayed"
name=$(/usr/bin/python3 - "$engines" "$work/engines/fairy/fairy-stockfish" <<'PY'
import json, sys
for engine in json.load(open(sys.argv[1])):
    if engine["app"].get("command") == sys.argv[2]:
        print(engine["app"]["name"])
PY
)
[ -n "$name" ] || fail "no configuration names the downloaded engine: $(cat "$engines")"
sleep 1
import -window root "$out/dlengine-added.png"
grep -q '"status" *: *"downloaded"' "$config/quorveldllist.json" || fail "the list does not keep the item downloaded"

# The list window closes; a game whose Black is the new engine is opened.
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
xdotool key --clearmodifiers Escape
sleep 1
xdotool search --all --onlyvisible --pid "$pid" --name '^Download$' >/dev/null 2>&1 && xdotool windowclose "$dlg" 2>/dev/null || true
game_in=$work/against-download.pgn
cat >"$game_in" <<PGN
[Event "Against the downloaded engine"]
[Site "here"]
[White "Tester"]
[Black "$name"]
[Result "*"]

*
PGN
file_dialog ctrl+o "$game_in"
sleep 1
click_e2_e4
auto=$config/quorvelautogame.pgn
answered() { grep -Eq '1\. ?e4 +[a-hKQRBNO][^ ]*' "$auto" 2>/dev/null; }
wait_for 150 answered || fail "the downloaded engine did not answer: $(cat "$auto" 2>/dev/null)"
grep -qF "$name" "$auto" || fail "the game does not name the engine: $(cat "$auto")"
sleep 1
import -window root "$out/dlengine-played.png"

focus_main
xdotool key --clearmodifiers ctrl+q
discard_if_asked
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
group=$pid
pid=
if pgrep -g "$group" >/dev/null; then fail "engine processes left: $(pgrep -a -g "$group")"; fi
if [ -n "$caught" ]; then shown="photographed"; else shown="gone before its picture"; fi
echo "download engine: ok, $name played; the add-engine dialog $shown"
