#!/usr/bin/env bash
# The tools as a user finds them, in the real program on a virtual X server
# at 1366x768 with a window manager (run under xvfb-run), on a fresh
# configuration folder: a PGN opened by File > Open, the SQL tab's
# "SELECT Result, count(*) AS n FROM games GROUP BY Result", the Tree tab
# built and the Games table after it, the puzzle generator over a game with
# a quiet mate in three (a puzzle is written), every tool window of the
# Tools menu and Analyse Current Game opened inside the screen, and the
# piece page's list of sets, and a game of Stockfish against Stockfish whose
# two engine tables leave the board's squares 400 pixels. Screenshots go to
# the build folder and are looked at (the tables' texts are in the pictures
# only).
#   tools_tour_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/toolstour.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT

shot() { import -window root "$out/toolstour-$1.png"; }
fail() {
  echo "toolstour: $*" >&2
  shot failed 2>/dev/null || true
  [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2
  exit 1
}

source "$here/xvfb_common.sh"
source "$here/../dbui/dbwindow_xvfb.sh"

python3 - "$work" <<'PY'
import sys
results = ["1-0", "1/2-1/2", "0-1"]
first, reply = ["e4", "d4", "c4", "Nf3"], ["e5", "c5", "e6", "d5", "Nf6"]
with open(sys.argv[1] + "/games.pgn", "w") as f:
    for k in range(30):
        r = results[k % 3]
        f.write('[Event "Tour"]\n[Site "Here"]\n[Date "2024.01.01"]\n[Round "%d"]\n[White "White %d"]\n'
                '[Black "Black %d"]\n[Result "%s"]\n\n1. %s %s 2. Nc3 Nc6 %s\n\n'
                % (k + 1, k % 5, k % 7, r, first[k % 4], reply[k % 5], r))
with open(sys.argv[1] + "/tactic.pgn", "w") as f:
    f.write('[Event "Tactic"]\n[White "w"]\n[Black "b"]\n[Result "1-0"]\n[SetUp "1"]\n'
            '[FEN "8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - 0 1"]\n\n1. Qb4 c5 2. Rxc5 g2 3. Ra5# 1-0\n\n')
PY

if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
start_program "$program"
wait_main_window
wait_for 60 has_dialog || fail "no start-up message"
msg=$(dialog_id)
xdotool windowactivate --sync "$msg" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for 10 no_dialog || fail "the start-up message stays"
focus_main
click() { xdotool mousemove --sync "$1" "$2" click 1; }
# The top left corner of a window's content on the screen (xdotool's own
# position counts the window manager's frame twice).
origin() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left [XY]: *\(-\?[0-9]*\).*/\1/p' | paste -sd' '; }
# The menu bar's row, at the top of the main window's content.
read -r _ main_y < <(origin "$wid")
bar=$((main_y + 10))
inside() {
  on_screen "$1" || fail "$(xdotool getwindowname "$1") ($(frame_geometry "$1")) is not inside the screen"
}

# ---- the database window: SQL counts, the tree, the games after it ----
file_dialog ctrl+o "$work/games.pgn" "$wid"
wait_for 60 has_viewer || fail "File > Open opened no database window"
vid=$(viewer_id)
sleep 3
# Places at 1366x768, the viewer and the tool windows centred as they open.
click 406 90                              # SQL Query
sleep 1
click 530 180                             # the statement editor
xdotool type --delay 5 "SELECT Result, count(*) AS n FROM games GROUP BY Result"
click 272 117                             # Run
sleep 3
shot sql-groupby
click 532 90                              # Tree
sleep 1
click 530 414                             # Start creating tree
sleep 6
shot tree
click 294 90                              # Games & tables
sleep 2
shot games-after-tree
xdotool windowactivate --sync "$vid" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
wait_for 20 no_viewer || fail "the database window stays"
focus_main

# ---- every tool window of the Tools menu opens inside the screen ----
menu_item() {
  local y=$1 before new
  focus_main
  before=$(visible_ids)
  click 340 "$bar"
  sleep 1.2
  click 400 $((bar + y))
  for _ in $(seq 50); do
    new=$(comm -13 <(echo "$before") <(visible_ids) | head -n1)
    [ -n "$new" ] && break
    sleep 0.2
  done
  [ -n "$new" ] || fail "the Tools entry at $y opened no window"
  sleep 1.5
  echo "$new"
}
# Each entry by its place below the menu bar.
for entry in "49 createdb" "128 booktools" "153 computebook" "257 testpositions" "307 benchmark" "332 perft"; do
  set -- $entry
  tool=$(menu_item "$1")
  inside "$tool"
  shot "tool-$2"
  if [ "$2" = testpositions ]; then
    click 366 70                          # its Engines tab: the overall options whole
    sleep 1
    shot tool-testpositions-engines
  fi
  xdotool windowactivate --sync "$tool" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  sleep 1
done

# ---- Analysis > Analyse Current Game (modal) opens inside the screen ----
focus_main
before=$(visible_ids)
click 214 "$bar"
sleep 1.2
click 299 $((bar + 24))
analyse=
for _ in $(seq 50); do
  analyse=$(comm -13 <(echo "$before") <(visible_ids) | head -n1)
  [ -n "$analyse" ] && break
  sleep 0.2
done
[ -n "$analyse" ] || fail "Analysis > Analyse opened no window"
sleep 1.5
inside "$analyse"
shot tool-analysegame
xdotool windowactivate --sync "$analyse" 2>/dev/null || true
xdotool key --clearmodifiers Escape
sleep 1

# ---- the puzzle generator finds the mate of the game ----
tool=$(menu_item 382)
inside "$tool"
click 695 232                             # input
xdotool type --delay 5 "$work/tactic.pgn"
xdotool key Tab
click 683 266                             # output
xdotool type --delay 5 "$work/puzzles.epd"
xdotool key Tab
click 554 476                             # Sacrifice off
click 683 578                             # Start
wait_for 120 test -s "$work/puzzles.epd" || fail "the puzzle generator wrote no puzzle"
grep -q '^8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - dm 3;' "$work/puzzles.epd" || fail "not the mate: $(cat "$work/puzzles.epd")"
sleep 2
shot puzzle

# ---- the piece page: the list of sets, each with a strip of its pieces ----
xdotool windowactivate --sync "$tool" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
sleep 1
focus_main
xdotool key --clearmodifiers ctrl+comma
settings_shown() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }
wait_for 20 settings_shown || fail "Ctrl+, opened no settings"
sleep 2
settings=$(xdotool search --onlyvisible --name '^Settings$' | head -n1)
read -r settings_x settings_y < <(origin "$settings")
click $((settings_x + 76)) $((settings_y + 350))    # Graphics
sleep 2
click $((settings_x + 408)) $((settings_y + 112))   # the piece style list, opened
sleep 2
shot pieceset-list
xdotool key --clearmodifiers Escape
sleep 0.5
xdotool key --clearmodifiers Escape
settings_gone() { ! settings_shown; }
wait_for 10 settings_gone || fail "the settings stay"

# ---- Stockfish against Stockfish: two engine tables, squares of 400 px ----
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main
xdotool key --clearmodifiers ctrl+slash
setup_shown() { xdotool search --onlyvisible --name '^Game setup$' >/dev/null 2>&1; }
wait_for 20 setup_shown || fail "Ctrl+/ opened no Game setup"
sleep 1
setup=$(xdotool search --onlyvisible --name '^Game setup$' | head -n1)
xdotool windowactivate --sync "$setup" 2>/dev/null || true
# Keys go to the dialog only once it has the focus (a busy machine is slow
# to give it).
setup_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$setup" ]; }
wait_for 20 setup_active || fail "the Game setup window did not take the focus"
xdotool key --clearmodifiers Down         # White: Stockfish
sleep 1
read -r setup_x setup_y < <(origin "$setup")
click $((setup_x + 263)) $((setup_y + 115))   # Black's list, opened
sleep 1.5
xdotool key --clearmodifiers Down
sleep 0.3
xdotool key --clearmodifiers Return       # Black: Stockfish
sleep 1
shot game-setup
xdotool key --clearmodifiers Return       # OK
setup_gone() { ! setup_shown; }
wait_for 20 setup_gone || fail "Return did not start the game"
two_engines() { [ "$(pgrep -P "$pid" -f stockfish | wc -l)" -ge 2 ]; }
wait_for 30 two_engines || fail "not two Stockfish processes for the game"
moved() { grep -Eq '(^|[ ])1\. ?[a-hNBRQKO]' "$config/quorvelautogame.pgn" 2>/dev/null; }
wait_for 90 moved || fail "Stockfish made no move"
# Both tables under way, with their status lines.
sleep 8
shot game
import -window root -depth 8 "$work/game.ppm"
read -r _ e2y _ e4y < <(python3 "$here/find_board.py" "$work/game.ppm") || fail "no board in the game's screenshot"
edge=$(( (e2y - e4y) * 4 ))
# Within the two-pixel grain of the board finder.
[ "$edge" -ge 396 ] || fail "the board's squares are $edge pixels in the game"
echo "toolstour: the squares are $edge pixels during the game"

focus_main
xdotool key --clearmodifiers ctrl+q
discard_if_asked
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "toolstour: done, screenshots in $out"
