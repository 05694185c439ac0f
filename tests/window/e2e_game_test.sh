#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run): a fresh
# configuration folder with Stockfish configured from the engines folder;
# Ctrl+O opens a PGN that names "Stockfish 15.1" as Black; clicks on e2 and
# e4; Stockfish answers; Ctrl+S saves to a new file that pgn-extract reads;
# Ctrl+Q ends the program with no engine left.
#   e2e_game_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/e2e.XXXXXX")
config=$work/config/
shot=$out/window-e2e-game.png
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "e2e: $*" >&2
  import -window root "$shot" 2>/dev/null || true
  exit 1
}

source "$here/xvfb_common.sh"

extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$extract" ] || fail "pgn-extract is not installed"

game_in=$work/against-stockfish.pgn
game_out=$work/saved-game.pgn
cat >"$game_in" <<'EOF'
[Event "Against the engine"]
[Site "here"]
[White "Tester"]
[Black "Stockfish 15.1"]
[Result "*"]

*
EOF

start_program "$program"
wait_main_window
answer_startup_message

engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish 15.1"' "$engines" 2>/dev/null || fail "Stockfish not configured"

file_dialog ctrl+o "$game_in"
sleep 1
click_e2_e4

# Stockfish's answer reaches the auto-saved game: two plies.
auto=$config/quorvelautogame.pgn
answered() { grep -Eq '1\. ?e4 +[a-hKQRBNO][^ ]*' "$auto" 2>/dev/null; }
wait_for 150 answered || fail "Stockfish did not answer: $(cat "$auto" 2>/dev/null)"
grep -q 'Stockfish 15.1' "$auto" || fail "the game does not name Stockfish: $(cat "$auto")"
sleep 1
import -window root "$shot"

file_dialog ctrl+s "$game_out"
# The save may finish just after the dialog has closed.
wait_for 20 test -s "$game_out" || fail "nothing saved to $game_out"
report=$("$extract" -s "$game_out" 2>&1 >"$work/extracted.pgn") || fail "pgn-extract failed: $report"
[ -z "$report" ] || fail "pgn-extract warns: $report"
grep -Eq '1\. ?e4 ' "$work/extracted.pgn" || fail "no 1. e4 in the saved game: $(cat "$game_out")"
grep -q '\[Black "Stockfish 15.1"\]' "$game_out" || fail "the saved game lost its players: $(cat "$game_out")"

focus_main
xdotool key --clearmodifiers ctrl+q
discard_if_asked

code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left: $(pgrep -a -g "$pid_group")"; fi
echo "e2e: ok, screenshot $shot"
