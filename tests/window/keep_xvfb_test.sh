#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run) keeps a game as
# it was given: a move made on the board, then File > Open asks before the
# game is replaced (Cancel keeps it, Discard lets the file in); the opened
# engine game saved, opened from that file and saved again gives the same
# bytes and the input's header; Save To Database, asked for its file, keeps
# the game's Event and Site (read back with sqlite3); over a game against
# Stockfish, File > Open asks first, and so does Ctrl+Q once a new tab has
# put that game on a tab behind it.
#   keep_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/keep.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "keep: $*" >&2; exit 1; }
shot() { import -window root "$out/window-keep-$1.png"; }

source "$here/xvfb_common.sh"

input=$work/engine-game.pgn
cat >"$input" <<'EOF'
[Event "Lab Cup"]
[Site "Riga"]
[Date "2016.07.28"]
[Round "1"]
[White "Maverick 1.5"]
[Black "Stockfish 7"]
[Result "*"]
[FEN "nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1"]
[PlyCount "4"]
[SetUp "1"]
[TimeControl "10+0.05"]
[Variant "fischerandom"]
[GameStartTime "2016-07-28T10:00:00.000 UTC"]

1. d4 {+0.13/12 0.29s} d5 {-0.17/15 0.30s} 2. c3 $1 {+0.22/13 0.28s}
Nb6 {+M1/51 0.003s, Black mates} *
EOF

plain=$work/club-game.pgn
cat >"$plain" <<'EOF2'
[Event "Club"]
[Site "Hall"]
[Date "2020.01.01"]
[Round "2"]
[White "Ann"]
[Black "Bob"]
[Result "*"]

1. d4 d5 2. c4 *
EOF2

question_up() { has_dialog; }
# Keys to the question that is up, once it has the focus.
answer() {
  focus_dialog
  sleep 0.3
  xdotool key --clearmodifiers "$@"
}

start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish 15.1"' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"

# 1. e4 made by two clicks on the board.
focus_main
sleep 1
import -window root -depth 8 "$work/shot.ppm"
read -r e2x e2y e4x e4y < <(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
xdotool mousemove --sync "$e2x" "$e2y" click 1
sleep 0.5
xdotool mousemove --sync "$e4x" "$e4y" click 1
sleep 1
autogame=$config/quorvelautogame.pgn
wait_for 10 grep -Eq "1\. ?e4" "$autogame" || fail "the move was not made"

# File > Open of a game of chess over it: the question comes; Cancel keeps the game.
focus_main
xdotool key --clearmodifiers ctrl+o
type_path_in_dialog "$plain"
wait_for 10 question_up || { shot no-question; fail "no question before the game was replaced"; }
shot question
answer Escape
wait_for 20 no_dialog || fail "the question stays"
sleep 1

# Again, and Discard: the file comes in.
focus_main
xdotool key --clearmodifiers ctrl+o
type_path_in_dialog "$plain"
# (asked again: Cancel had kept the game with its unsaved move)
wait_for 10 question_up || fail "no question the second time"
answer shift+Tab space
wait_for 20 no_dialog || fail "the question stays after Discard"
sleep 1
focus_main
xdotool key --clearmodifiers ctrl+s
type_path_in_dialog "$work/club.pgn"
wait_for 20 test -s "$work/club.pgn" || { shot no-club-save; fail "no save of the club game"; }
grep -q '\[White "Ann"\]' "$work/club.pgn" || fail "Discard did not open the game: $(cat "$work/club.pgn")"

# The engine game of another program (chess960) opens in a tab of its own.
focus_main
xdotool key --clearmodifiers ctrl+o
type_path_in_dialog "$input"
sleep 2
no_dialog || { shot unexpected-open; fail "a question over a game just opened"; }
shot opened

# Saved, opened from that file, saved again.
focus_main
xdotool key --clearmodifiers ctrl+s
type_path_in_dialog "$work/a.pgn"
wait_for 20 test -s "$work/a.pgn" || { shot no-first-save; fail "no first save"; }
focus_main
xdotool key --clearmodifiers ctrl+o
type_path_in_dialog "$work/a.pgn"
sleep 1
no_dialog || { shot unexpected; fail "a question over a game just saved"; }
focus_main
xdotool key --clearmodifiers ctrl+s
type_path_in_dialog "$work/b.pgn"
wait_for 20 test -s "$work/b.pgn" || { shot no-second-save; fail "no second save"; }
cmp -s "$work/a.pgn" "$work/b.pgn" || fail "the second save differs: $(diff "$work/a.pgn" "$work/b.pgn")"
[ "$(grep '^\[' "$work/a.pgn")" = "$(grep '^\[' "$input")" ] || fail "the header changed: $(diff <(grep '^\[' "$input") <(grep '^\[' "$work/a.pgn"))"
for comment in "{+0.13/12 0.29s}" "{+M1/51 0.003s, Black mates}" '$1'; do
  grep -qF "$comment" "$work/a.pgn" || fail "lost $comment: $(cat "$work/a.pgn")"
done
grep -q "hm::" "$work/a.pgn" && fail "a player prefix in the file"

# Save To Database from the File menu; no path set, so the file is asked for.
focus_main
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
shot menu
# Down to "Save To Database": Chess, Chess960, Reset, New game, New human vs
# human, Open, Open PGN from URL, Recent Files, New Tab, Close Tab, Save, then it.
for _ in $(seq 1 12); do xdotool key Down; sleep 0.1; done
shot menu-at
xdotool key Return
db=$work/games.kelbo.db3
type_path_in_dialog "$db"
wait_for 30 test -s "$db" || fail "no database written"
sleep 1
shot database
# The notice waits for nobody; it is closed as a person would, on its OK.
if has_dialog; then
  note=$(dialog_id)
  focus_window "$note"
  xdotool key Return
fi
wait_for 10 no_dialog || { shot notice; fail "the database notice stays"; }
row=$(sqlite3 "$db" "SELECT e.Name || '|' || s.Name || '|' || g.Date || '|' || g.TimeControl FROM Games g JOIN Events e ON e.ID = g.EventID JOIN Sites s ON s.ID = g.SiteID")
[ "$row" = "Lab Cup|Riga|2016.07.28|10+0.05" ] || fail "the database holds: $row"

# A game against Stockfish (Ctrl+/, Stockfish for White): File > Open over
# it asks first, and so does Ctrl+Q.
focus_main
xdotool key --clearmodifiers ctrl+slash
setup_shown() { xdotool search --onlyvisible --name '^Game setup$' >/dev/null 2>&1; }
wait_for 20 setup_shown || fail "Ctrl+/ opened no Game setup dialog"
sleep 1
dialog=$(xdotool search --onlyvisible --name '^Game setup$' | head -n1)
focus_window "$dialog"
xdotool key --clearmodifiers Down
sleep 0.3
xdotool key --clearmodifiers Return
setup_gone() { ! setup_shown; }
wait_for 20 setup_gone || fail "Return did not start the game"
moved() { grep -q 'White "Stockfish' "$autogame" 2>/dev/null && grep -Eq '(^|[ ])1\. ?[a-hNBRQKO]' "$autogame"; }
wait_for 90 moved || fail "Stockfish made no move: $(cat "$autogame" 2>/dev/null)"
sleep 0.5
focus_main
xdotool key --clearmodifiers ctrl+o
type_path_in_dialog "$plain"
wait_for 10 question_up || { shot no-engine-question; fail "no question over the engine game"; }
shot engine-question
answer Escape
wait_for 20 no_dialog || fail "the question over the engine game stays"

# A new tab in front: the engine game behind it is asked about all the same.
focus_main
xdotool key --clearmodifiers ctrl+t
sleep 1
no_dialog || { shot new-tab; fail "a question on a new tab"; }
shot new-tab
focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 10 question_up || { shot no-quit-question; fail "Ctrl+Q over the engine game behind a new tab asked nothing"; }
shot quit-question
answer shift+Tab space
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || { shot quit; fail "the program did not end"; }
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left"; fi
echo "keep: ok, screenshots $out/window-keep-*.png"
