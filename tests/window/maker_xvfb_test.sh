#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder: Tools > Book tools opens "Book tools", the two paths
# are typed and Process makes a ZLV book of a small PGN file; the finished
# run is photographed ("Completed." in the info bar). The book then goes
# into the qvg-engines folder of a copy of the program, which installs it at
# its next start; the book panel with the start position's book moves is
# photographed, and their counts are checked against sqlite3.
#   maker_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/maker.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "maker: $*" >&2; import -window root "$out/maker-failed.png" 2>/dev/null || true; tail -5 "$work/err.txt" >&2 2>/dev/null || true; exit 1; }

source "$here/xvfb_common.sh"

# Ctrl+Q in the main window; the program must end, and cleanly.
quit_program() {
  focus_main
  xdotool key --clearmodifiers ctrl+q
  wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Two 40-ply openings, each played often enough for the default repeat of 3.
ruy="1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7
11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 16. d5 c4 17. Bg5 h6 18. Be3 Nc5 19. Qd2 h5 20. Bg5 Be7"
qgd="1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 8. cxd5 Nxd5 9. Bxe7 Qxe7 10. Nxd5 exd5
11. Rc1 Be6 12. Qa4 c5 13. Qa3 Rc8 14. Bb5 a6 15. dxc5 bxc5 16. O-O Qa7 17. Be2 Nd7 18. Nd4 Qb8 19. Nxe6 fxe6 20. e4 d4"
pgn=$work/games.pgn
: >"$pgn"
for result in 1-0 1-0 1/2-1/2 0-1; do
  printf '[Event "x"]\n[Result "%s"]\n\n%s %s\n\n' "$result" "$ruy" "$result" >>"$pgn"
done
for result in 0-1 0-1 1/2-1/2; do
  printf '[Event "x"]\n[Result "%s"]\n\n%s %s\n\n' "$result" "$qgd" "$result" >>"$pgn"
done
book=$work/made.zlv.db3

mkdir -p "$config"
start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main

# Tools is the sixth menu; Book tools its fifth entry that is enabled.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
for _ in 1 2 3 4; do xdotool key --clearmodifiers Down; sleep 0.2; done
xdotool key --clearmodifiers Return
tools_window() { xdotool search --all --onlyvisible --pid "$pid" --name '^Book tools$' 2>/dev/null | grep -vx "$wid" | head -1; }
tools_shown() { [ -n "$(tools_window)" ]; }
wait_for 20 tools_shown || fail "Tools > Book tools opened no window"
sleep 1
tools=$(tools_window)
eval "$(xdotool getwindowgeometry --shell "$tools")"
tx=$X ty=$Y

# The two path boxes (a click into each, the path typed, Return), then Process.
type_path() {
  xdotool mousemove --sync $((tx + $1)) $((ty + $2)) click 1
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$3"
  xdotool key --clearmodifiers Return
  sleep 0.3
}
type_path 420 150 "$pgn"
type_path 420 307 "$book"
import -window root "$out/maker-paths.png"
xdotool mousemove --sync $((tx + 374)) $((ty + 466))
sleep 0.3
xdotool click 1
wait_for 60 grep -q "Exported, #games: 7" "$work/out.txt" || fail "the book was not made"
wait_for 30 test -s "$book" || fail "no book at $book"
sleep 1.5
import -window root "$out/maker-completed.png"
rows=$(sqlite3 "$book" "SELECT COUNT(*) FROM Book")
[ "$rows" -gt 0 ] || fail "the book has no rows"
items=$(sqlite3 "$book" "SELECT Value FROM Info WHERE Name='ItemCount'")
[ "$items" = "$rows" ] || fail "ItemCount $items, rows $rows"

quit_program

# A copy of the program with the book in its qvg-engines folder.
bin=$work/bin
mkdir -p "$bin/qvg-engines"
cp "$program" "$bin/QuorvelGUI"
[ -d "$(dirname "$program")/languages" ] && ln -s "$(dirname "$program")/languages" "$bin/languages"
ln -s "$(command -v stockfish || echo /usr/games/stockfish)" "$bin/qvg-engines/stockfish"
cp "$book" "$bin/qvg-engines/made.zlv.db3"
start_program "$bin/QuorvelGUI"
wait_main_window
wait_for 60 grep -q 'made.zlv.db3' "$config/quorvelmain.json" 2>/dev/null || fail "the book was not installed"
focus_main

# Windows (the seventh menu) > Docks > Books/Egtb.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Right; sleep 0.2; done
for _ in 1 2 3; do xdotool key --clearmodifiers Down; sleep 0.2; done
xdotool key --clearmodifiers Right
sleep 0.5
for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Down; sleep 0.2; done
xdotool key --clearmodifiers Return
sleep 1
# The dock comes to the front as a tab beside Moves; its tab clicked too.
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "main window at $X,$Y ${WIDTH}x$HEIGHT" >>"$work/geometry.txt"
xdotool mousemove --sync 1270 552
sleep 0.3
xdotool click 1
sleep 1
# Floated (its title bar's float button) and widened, so that the W/D/L
# columns show.
xdotool mousemove --sync 1387 418
sleep 0.3
xdotool click 1
panel_window() { xwininfo -root -tree 2>/dev/null | awk '/ "Books\/Egtb": / { print $1; exit }'; }
panel_floats() { [ -n "$(panel_window)" ]; }
wait_for 10 panel_floats || fail "the book panel did not float"
xdotool windowsize "$(panel_window)" 760 260
xdotool windowmove "$(panel_window)" 200 560
sleep 2
import -window root "$out/maker-book-panel.png"
start="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
wdl=$(sqlite3 "$book" "SELECT Move || ' ' || Win || '/' || Draw || '/' || Loss FROM Book WHERE EPD='$start' ORDER BY Move" | tr '\n' ' ')
[ "$wdl" = "d2d4 0/1/2 e2e4 2/1/1 " ] || fail "start rows in sqlite3: $wdl"

quit_program
echo "maker: book of $rows rows made and installed (start moves in sqlite3: $wdl); screenshots" \
  "$out/maker-completed.png and $out/maker-book-panel.png"
