#!/usr/bin/env bash
# The Tree and Stats tabs in the real program on a virtual X server (run
# under xvfb-run -s "-screen 0 1600x1000x24"), on a fresh configuration
# folder: File > Open of the first 2,000 games of a PGN file builds their
# database and opens the window; the Tree tab's "Start creating tree" at
# depth 8 ends with "Tree created."; the e2e4 row shows the position after
# 1.e4 on the window's board and lists its games, its Win cell those it won;
# the Stats tab reports the games. Screenshots go to the build folder and are
# looked at (the texts are in the picture only).
#   tree_xvfb_test.sh PROGRAM BUILD_FOLDER [PGN]
# Without a PGN file 2,000 short games of five first moves (e4 the most
# played) are written for the run.
set -euo pipefail

program=$1
out=$2
source_db=${3:-}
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
if [ -n "$source_db" ]; then
  awk '/^\[Event /{n++} n>2000{exit} {print}' "$source_db" >"$db"
else
  python3 - "$db" <<'PY'
import sys
first = ["e4", "e4", "d4", "c4", "Nf3", "g3"]
reply = ["e5", "c5", "e6", "d5", "Nf6"]
results = ["1-0", "1/2-1/2", "0-1"]
with open(sys.argv[1], "w") as f:
    for k in range(2000):
        r = results[k % 3]
        f.write('[Event "Tree run"]\n[Site "Here"]\n[Date "2024.01.01"]\n[Round "%d"]\n' % (k + 1))
        f.write('[White "White %d"]\n[Black "Black %d"]\n[Result "%s"]\n\n' % (k % 40, (k // 40) % 40, r))
        f.write("1. %s %s 2. Nc3 Nc6 %s\n\n" % (first[k % 6], reply[(k // 5) % 5], r))
PY
fi
extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$extract" ] || fail "pgn-extract is not installed"
# The first moves as the tree orders them (most played first): the row of e2e4.
e4_row=$("$extract" -s -Wuci --notags -w 100000 "$db" 2>/dev/null | awk 'NF{print $1}' | sort | uniq -c | sort -k1,1nr -k2 | awk '{print $2}' | grep -n '^e2e4$' | cut -d: -f1)
[ -n "$e4_row" ] || fail "no game of $db starts with e2e4"

start_program "$program"
wait_main_window
answer_startup_message

source "$here/dbwindow_xvfb.sh"

file_dialog ctrl+o "$db" "$wid"
wait_for 60 has_viewer || fail "File > Open of $db opened no database window"
vid=$(viewer_id)
xdotool windowactivate --sync "$vid" 2>/dev/null || true
# The viewer is placed once its size stops changing.
geometry() { xdotool getwindowgeometry --shell "$vid" | tr '\n' ' '; }
placed() { local a; a=$(geometry); sleep 0.3; [ "$a" = "$(geometry)" ]; }
wait_for 30 placed || fail "the database window keeps moving"
eval "$(xdotool getwindowgeometry --shell "$vid")"
vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT

# The viewer's picture below its file line (whose cursor blinks), as a hash.
shot() { import -window root -crop "$((vw < 600 ? vw : 600))x$((vh - 40))+$vx+$((vy + 30))" +repage png:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# Waits up to $1 seconds until the picture differs from $2 and then stays the
# same for a second: the program has answered and is idle.
settled_after() {
  local limit=$1 before=$2 a b end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    a=$(shot)
    sleep 1
    b=$(shot)
    [ "$a" = "$b" ] && [ "$a" != "$before" ] && return 0
  done
  return 1
}
still() { local a; a=$(shot); sleep 1; [ "$a" = "$(shot)" ]; }
wait_for 30 still || fail "the database window does not settle"
import -window root "$out/dbtree-opened.png"

# Places in the window at 1600x1000 (the viewer at the top left, as it opens).
tab_y=$((vy + 46))
tree_tab_x=$((vx + 303)) stats_tab_x=$((vx + 359))
click() { xdotool mousemove --sync "$1" "$2" click 1; }

# ---- the tree at depth 8 ----
before=$(shot)
click "$tree_tab_x" "$tab_y"
settled_after 30 "$before" || fail "the Tree tab did not show"
import -window root "$out/dbtree-start.png"
# The ply box, then the start button.
click $((vx + 266)) $((vy + 401))
xdotool key --clearmodifiers ctrl+a
xdotool type 8
before=$(shot)
click $((vx + 302)) $((vy + 369))
settled_after 120 "$before" || fail "the tree build did not end"
import -window root "$out/dbtree-created.png"

# ---- the e2e4 row, then its Win cell ----
# A click on the first row's Move cell, then down by keys to the e2e4 row.
before=$(shot)
click $((vx + 50)) $((vy + 122))
for _ in $(seq $((e4_row - 1))); do xdotool key Down; done
settled_after 30 "$before" || fail "the e2e4 row did not show its position"
import -window root "$out/dbtree-e2e4.png"
before=$(shot)
xdotool key Right Right
settled_after 30 "$before" || fail "the Win cell listed no games"
import -window root "$out/dbtree-e2e4-win.png"

# ---- the Stats tab, without Elo ----
before=$(shot)
click "$stats_tab_x" "$tab_y"
settled_after 30 "$before" || fail "the Stats tab did not show"
# Elo off, then Start.
click $((vx + 493)) $((vy + 312))
before=$(shot)
click $((vx + 246)) $((vy + 312))
settled_after 120 "$before" || fail "the statistics did not end"
import -window root "$out/dbtree-stats.png"

focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "dbtree: done, screenshots in $out"
