#!/usr/bin/env bash
# The database window in the real program on a virtual X server (run under
# xvfb-run), on a fresh configuration folder: File > Open of a 2,000-game
# PGN opens the window; a click on row 3 shows its game, which "Open game"
# puts on the main board, where Ctrl+S saves it with its last move; the SQL
# tab runs "SELECT * FROM Players"; Export writes the 2,000 games that
# pgn-extract reads; "Show as a panel" docks the window; Ctrl+Q ends the
# program with exit code 0. Screenshots go to the build folder.
#   window_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
windowtests=$here/../window
work=$(mktemp -d "$out/dbwindow.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "dbwindow: $*" >&2
  import -window root "$out/dbwindow-failed.png" 2>/dev/null || true
  [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2
  cp "$work"/game3.pgn "$out/" 2>/dev/null || true
  exit 1
}

source "$windowtests/xvfb_common.sh"

extract=$(command -v pgn-extract || echo /usr/games/pgn-extract)
[ -x "$extract" ] || fail "pgn-extract is not installed"

games=$work/window-games.pgn
python3 "$here/make_window_pgn.py" "$games" 2000 >"$work/last-moves.txt"

start_program "$program"
wait_main_window
answer_startup_message

source "$here/dbwindow_xvfb.sh"

# ---- File > Open of the PGN opens the window over its 2,000 games ----
file_dialog ctrl+o "$games" "$wid"
wait_for 60 has_viewer || fail "File > Open of $games opened no database window"
vid=$(viewer_id)
xdotool windowactivate --sync "$vid" 2>/dev/null || true
sleep 2
eval "$(xdotool getwindowgeometry --shell "$vid")"
vx=$X vy=$Y vw=$WIDTH vh=$HEIGHT
import -window root "$out/dbwindow-opened.png"

# The form: a top row of 30 px, the tab bar, the Main tab's selector row and
# the table header, then rows of the table's default height. The splitter
# gives the tabs two thirds of the width.
left=$(((vw - 8) * 2 / 3))
row_h=${DBWINDOW_ROW_HEIGHT:-31}
table_top=$((vy + ${DBWINDOW_TABLE_TOP:-107}))
row3_y=$((table_top + row_h * 2 + row_h / 2))
xdotool mousemove --sync $((vx + 120)) "$row3_y" click 1
sleep 2
import -window root "$out/dbwindow-row3.png"

# "Open game" sits in the middle of the board pane's button row.
right_x=$((vx + left + 8 + (vw - left - 8) / 2 - 16))
xdotool windowactivate --sync "$vid" 2>/dev/null || true
sleep 0.5
xdotool mousemove --sync "$right_x" $((vy + ${DBWINDOW_BUTTON_ROW:-43})) click 1
sleep 1
xdotool mousemove --sync "$right_x" $((vy + ${DBWINDOW_BUTTON_ROW:-43})) click 1
sleep 2
saved=$work/game3.pgn
file_dialog ctrl+s "$saved" "$wid"
problems=
wait_for 20 test -s "$saved" || problems="$problems; nothing saved from the main board"
# The builder stores the games in the order its threads finish them: the
# game of row 3 is the one the main board got, and it must end as it did.
shown=$(sed -n 's/^\[Round "\([0-9]*\)"\]/\1/p' "$saved" 2>/dev/null || true)
if [ -z "$shown" ]; then
  problems="$problems; the main board got no game of the file"
else
  last=$(awk -v k="$shown" '$1 == k { print $2 }' "$work/last-moves.txt")
  # The move text may put the result on a line of its own.
  tr '\n' ' ' <"$saved" | grep -Eq "(^| |\.)$last +(1-0|0-1|1/2-1/2)" ||
    problems="$problems; game $shown does not end with $last"
fi

# ---- the SQL tab runs SELECT * FROM Players ----
xdotool windowactivate --sync "$vid" 2>/dev/null || true
tabs_y=$((vy + ${DBWINDOW_TABS:-45}))
xdotool mousemove --sync $((vx + ${DBWINDOW_SQL_TAB:-160})) "$tabs_y" click 1
sleep 1
xdotool mousemove --sync $((vx + left / 2)) $((tabs_y + ${DBWINDOW_SQL_EDIT:-80})) click 1
xdotool type --delay 5 "SELECT * FROM Players"
xdotool mousemove --sync $((vx + ${DBWINDOW_RUN_X:-50})) $((tabs_y + ${DBWINDOW_RUN_Y:-30})) click 1
sleep 2
import -window root "$out/dbwindow-sql.png"

# ---- Export of the whole database to PGN ----
exported=$work/exported.pgn
xdotool mousemove --sync $((vx + vw - ${DBWINDOW_EXPORT_FROM_RIGHT:-290})) $((vy + 16)) click 1
export_dlg() { xdotool search --all --onlyvisible --pid "$pid" --name '^Export' 2>/dev/null | head -n1; }
has_export() { [ -n "$(export_dlg)" ]; }
wait_for 20 has_export || fail "Export opened no dialog"
edlg=$(export_dlg)
xdotool windowactivate --sync "$edlg" 2>/dev/null || true
sleep 0.5
import -window root "$out/dbwindow-export.png"
eval "$(xdotool getwindowgeometry --shell "$edlg")"
echo "dbwindow: export dialog '$(xdotool getwindowname "$edlg")' at $X,$Y ${WIDTH}x$HEIGHT" >&2
# The SQL tab was current, so the dialog offers its rows: the whole
# database is the first choice.
xdotool mousemove --sync $((X + ${DBWINDOW_EXPORT_WHOLE_X:-20})) $((Y + ${DBWINDOW_EXPORT_WHOLE_Y:-21})) click 1
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + ${DBWINDOW_EXPORT_PATH:-112})) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$exported"
xdotool key --clearmodifiers Return
no_export() { ! has_export; }
wait_for 20 no_export || fail "the export dialog stays open"
exported_all() { [ "$(pgn_count "$exported")" = 2000 ]; }
pgn_count() {
  "$extract" -o /dev/null "$1" 2>&1 | tr '\r' '\n' | sed -n 's/^\(.* \)\{0,1\}\([0-9][0-9]*\) games\{0,1\} matched out of.*/\2/p' | tail -n1
}
wait_for 60 exported_all || fail "the export holds $(pgn_count "$exported") games, not 2000"

# ---- Show as a panel ----
xdotool windowactivate --sync "$vid" 2>/dev/null || true
xdotool mousemove --sync $((vx + vw - ${DBWINDOW_SWITCH_FROM_RIGHT:-190})) $((vy + 16)) click 1
wait_for 20 no_viewer || fail "Show as a panel left the window"
grep -q '^dlgmode=false' "$config/QuorvelGUI.ini" || fail "the setting says no panel"
sleep 2
focus_main
import -window root "$out/dbwindow-panel.png"

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(tail -n 5 "$work/err.txt")"
[ -z "$problems" ] || fail "${problems#; }"
echo "dbwindow: ok, screenshots in $out"
