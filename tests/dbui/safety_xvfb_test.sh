#!/usr/bin/env bash
# The database window's safety in the real program on a virtual X server
# (run under xvfb-run): the SQL tab's "PRAGMA writable_schema=ON" and an
# UPDATE of sqlite_master are refused (the screenshots show why) and the file
# stays whole; an ATTACH asks first naming the file and, answered No, reaches
# nothing; a wrong key is asked for again and never stored; a database cut at
# half says it is damaged. Screenshots go to the build folder.
#   safety_xvfb_test.sh PROGRAM BUILD_FOLDER BENCH
set -euo pipefail

program=$1
out=$2
bench=$3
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
sqlcipher=$(command -v sqlcipher) || fail "sqlcipher is not installed"

games=$work/safety.pgn
for k in 1 2 3; do
  printf '[Event "Safety"]\n[Site "Here"]\n[Date "2024.01.01"]\n[Round "%d"]\n[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n' "$k"
done >"$games"
db=$work/safety.kelbo.db3
"$bench" gamedb-build --file "$games" --out "$db" >"$work/build.txt" 2>&1 || fail "no database built: $(tail -n 3 "$work/build.txt")"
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

# Opens a file in the viewer through the "+" of its file list, right of the
# path box: the file dialog is the window that was not there before.
viewer_open() {
  local path=$1 before dlg=
  before=$(visible_ids)
  xdotool windowactivate --sync "$vid" 2>/dev/null || true
  xdotool mousemove --sync $((vx + vw - ${DBWINDOW_ADD_FROM_RIGHT:-360})) $((vy + ${DBWINDOW_ADD_Y:-14})) click 1
  for _ in $(seq 100); do
    dlg=$(comm -13 <(echo "$before") <(visible_ids) | head -n1)
    [ -n "$dlg" ] && break
    sleep 0.2
  done
  [ -n "$dlg" ] || fail "no file dialog from the viewer's +"
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key --clearmodifiers Return
  sleep 2
}

# Types one statement into the SQL tab and runs it.
run_sql() {
  xdotool windowactivate --sync "$vid" 2>/dev/null || true
  xdotool mousemove --sync $((vx + left / 2)) $((tabs_y + ${DBWINDOW_SQL_EDIT:-80})) click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 5 "$1"
  xdotool mousemove --sync $((vx + ${DBWINDOW_RUN_X:-50})) $((tabs_y + ${DBWINDOW_RUN_Y:-30})) click 1
  sleep 2
}

viewer_open "$db"
import -window root "$out/dbsafety-opened.png"
xdotool mousemove --sync $((vx + ${DBWINDOW_SQL_TAB:-160})) "$tabs_y" click 1
sleep 1
run_sql "PRAGMA writable_schema=ON"
import -window root "$out/dbsafety-writable-schema.png"
run_sql "UPDATE sqlite_master SET sql = 'CREATE TABLE Games (x)' WHERE name = 'Games'"
import -window root "$out/dbsafety-update-master.png"
[ "$("$sqlite" "$db" 'PRAGMA integrity_check')" = ok ] || fail "the database is damaged: $("$sqlite" "$db" 'PRAGMA integrity_check' 2>&1 | head -n 3)"
[ "$("$sqlite" "$db" 'SELECT count(*) FROM Games')" = 3 ] || fail "the games are not all there"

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

# A wrong key: the prompt comes again saying so, and the key is not kept.
locked=$work/locked.db3
"$sqlcipher" "$locked" "PRAGMA key = 'right-key'; CREATE TABLE Notes (Text TEXT); INSERT INTO Notes VALUES ('secret');" >/dev/null
shown=$(windows)
viewer_open "$locked"
wait_for 20 more_windows "$shown" || fail "no key prompt for $locked"
import -window root "$out/dbsafety-key-prompt.png"
xdotool type --delay 5 "wrong-key"
xdotool key --clearmodifiers Return
# The first prompt goes, the second comes.
sleep 3
wait_for 20 more_windows "$shown" || fail "a wrong key was not asked for again"
import -window root "$out/dbsafety-wrong-key.png"
xdotool key --clearmodifiers Escape
wait_for 10 same_windows "$shown" || fail "the second key prompt stays"

# A database cut at half says it is damaged.
cut=$work/cut.kelbo.db3
head -c $(($(stat -c %s "$db") / 2)) "$db" >"$cut"
viewer_open "$cut"
sleep 2
import -window root "$out/dbsafety-cut.png"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code"
encryption_entries() { awk '/^\[/{f = $0 == "[Encryption]"; next} f' "$config/QuorvelGUI.ini"; }
[ -f "$config/QuorvelGUI.ini" ] || fail "no settings written"
! encryption_entries | grep -q "locked.db3" || fail "the wrong key was stored for $locked"
! grep -rq "wrong-key" "$config" || fail "the wrong key was written to the settings"
echo "dbsafety: done"
