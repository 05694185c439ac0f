#!/usr/bin/env bash
# The Tree and Stats tabs in the real program on a virtual X server (run
# under xvfb-run -s "-screen 0 1600x1000x24"), on a fresh configuration
# folder: File > Open of the first 2,000 games of a PGN file builds their
# database and opens the window; the Tree tab's "Start creating tree" at
# depth 8 ends with "Tree created."; the e2e4 row shows the position after
# 1.e4 on the window's board and lists its games, its Win cell those it won;
# the Stats tab reports the games. Screenshots go to the build folder and are
# looked at (the texts are in the picture only).
#   tree_xvfb_test.sh PROGRAM BUILD_FOLDER PGN
set -euo pipefail

program=$1
out=$2
source_db=$3
here=$(cd "$(dirname "$0")" && pwd)
windowtests=$here/../window
work=$(mktemp -d "$out/dbtree.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "dbtree: $*" >&2
  import -window root "$out/dbtree-failed.png" 2>/dev/null || true
  [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2
  exit 1
}

source "$windowtests/xvfb_common.sh"

db=$work/games.pgn
awk '/^\[Event /{n++} n>2000{exit} {print}' "$source_db" >"$db"
extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$extract" ] || fail "pgn-extract is not installed"
# The first moves as the tree orders them (byte-wise): the row of e2e4.
e4_row=$("$extract" -s -Wuci --notags -w 100000 "$db" 2>/dev/null | awk 'NF{print $1}' | sort -u | grep -n '^e2e4$' | cut -d: -f1)
[ -n "$e4_row" ] || fail "no game of $db starts with e2e4"

start_program "$program"
wait_main_window
answer_startup_message

source "$here/dbwindow_xvfb.sh"

file_dialog ctrl+o "$db" "$wid"
wait_for 60 has_viewer || fail "File > Open of $db opened no database window"
vid=$(viewer_id)
xdotool windowactivate --sync "$vid" 2>/dev/null || true
sleep 2
eval "$(xdotool getwindowgeometry --shell "$vid")"
vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT
import -window root "$out/dbtree-opened.png"

# Places in the window at 1600x1000 (the viewer at the top left, as it opens).
tab_y=$((vy + 46))
tree_tab_x=$((vx + 303)) stats_tab_x=$((vx + 359))
click() { xdotool mousemove --sync "$1" "$2" click 1; }

# ---- the tree at depth 8 ----
click "$tree_tab_x" "$tab_y"
sleep 1
import -window root "$out/dbtree-start.png"
click $((vx + 266)) $((vy + 401))
xdotool key --clearmodifiers ctrl+a
xdotool type 8
click $((vx + 302)) $((vy + 369))
# The build of 2,000 games at depth 8 takes well under a second here.
sleep 5
import -window root "$out/dbtree-created.png"

# ---- the e2e4 row, then its Win cell ----
click $((vx + 456)) $((vy + 122))
for _ in $(seq $((e4_row - 1))); do xdotool key Down; sleep 0.1; done
sleep 2
import -window root "$out/dbtree-e2e4.png"
xdotool key Right
xdotool key Right
sleep 2
import -window root "$out/dbtree-e2e4-win.png"

# ---- the Stats tab, without Elo ----
click "$stats_tab_x" "$tab_y"
sleep 1
click $((vx + 493)) $((vy + 312))
click $((vx + 246)) $((vy + 312))
sleep 10
import -window root "$out/dbtree-stats.png"

focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "dbtree: done, screenshots in $out"
