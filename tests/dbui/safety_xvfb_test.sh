#!/usr/bin/env bash
# The database window's safety in the real program on a virtual X server
# (run under xvfb-run): the SQL tab's "PRAGMA writable_schema=ON" and an
# UPDATE of sqlite_master are refused (the screenshots show why); an
# ATTACH asks first naming the file and, answered No, reaches nothing. Screenshots go to the build folder.
#   safety_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
windowtests=$here/../window
work=$(mktemp -d "$out/dbsafety.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "dbsafety: $*" >&2
  import -window root "$out/dbsafety-failed.png" 2>/dev/null || true
  [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2
  exit 1
}

source "$windowtests/xvfb_common.sh"
sqlite=$(command -v sqlite3) || fail "sqlite3 is not installed"

games=$work/safety.pgn
for k in 1 2 3; do
  printf '[Event "Safety"]\n[Site "Here"]\n[Date "2024.01.01"]\n[Round "%d"]\n[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n' "$k"
done >"$games"
other=$work/other.db3
"$sqlite" "$other" "CREATE TABLE Notes (Text TEXT); INSERT INTO Notes VALUES ('kept');"

start_program "$program"
wait_main_window
answer_startup_message
source "$here/dbwindow_xvfb.sh"

file_dialog ctrl+o "$games" "$wid"
wait_for 60 has_viewer || fail "File > Open of $games opened no database window"
vid=$(viewer_id)
xdotool windowactivate --sync "$vid" 2>/dev/null || true
sleep 2
eval "$(xdotool getwindowgeometry --shell "$vid")"
vx=$X vy=$Y vw=$WIDTH
left=$(((vw - 8) * 2 / 3))
tabs_y=$((vy + ${DBWINDOW_TABS:-45}))

# Types one statement into the SQL tab and runs it.
run_sql() {
  xdotool windowactivate --sync "$vid" 2>/dev/null || true
  xdotool mousemove --sync $((vx + left / 2)) $((tabs_y + ${DBWINDOW_SQL_EDIT:-80})) click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 5 "$1"
  xdotool mousemove --sync $((vx + ${DBWINDOW_RUN_X:-50})) $((tabs_y + ${DBWINDOW_RUN_Y:-30})) click 1
  sleep 2
}

xdotool mousemove --sync $((vx + ${DBWINDOW_SQL_TAB:-160})) "$tabs_y" click 1
sleep 1
run_sql "PRAGMA writable_schema=ON"
import -window root "$out/dbsafety-writable-schema.png"
run_sql "UPDATE sqlite_master SET sql = 'CREATE TABLE Games (x)' WHERE name = 'Games'"
import -window root "$out/dbsafety-update-master.png"

# ATTACH asks first; No leaves the other file alone.
# The viewer is a window of its own: the question is one window more.
windows() { visible_ids | wc -l; }
more_windows() { [ "$(windows)" -gt "$1" ]; }
same_windows() { [ "$(windows)" -le "$1" ]; }
shown=$(windows)
run_sql "ATTACH '$other' AS o"
wait_for 10 more_windows "$shown" || fail "ATTACH asked nothing"
import -window root "$out/dbsafety-attach-question.png"
xdotool key --clearmodifiers Escape
wait_for 10 same_windows "$shown" || fail "the ATTACH question stays"
run_sql "DELETE FROM o.Notes"
[ "$("$sqlite" "$other" 'SELECT count(*) FROM Notes')" = 1 ] || fail "the other file was changed"
import -window root "$out/dbsafety-attach-refused.png"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code"
echo "dbsafety: done"
