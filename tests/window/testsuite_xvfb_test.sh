#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder: a first start configures Stockfish; with the test
# suite's settings then naming bratko-kopec.epd, that engine and 100,000
# nodes, Tools > Test positions opens "Test Positions", Start runs the suite
# to its end, the run is saved to the journal (sqlite3 reads its brief) and
# loaded back from the journal dialog. Screenshots go to the build folder.
#   testsuite_xvfb_test.sh PROGRAM BUILD_FOLDER EPD_FILE
set -euo pipefail

program=$1
out=$2
epd=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/testsuite.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "testsuite: $*" >&2; import -window root "$out/testsuite-failed.png" 2>/dev/null || true; exit 1; }

source "$here/xvfb_common.sh"
mkdir -p "$config"

quit_program() {
  focus_main
  xdotool key --clearmodifiers ctrl+q
  wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
  pid=
}

# First start: the engines folder's Stockfish gets its configuration.
start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
sleep 1
quit_program
engine=$(grep -o '"name" *: *"Stockfish[^"]*"' "$config/quorvelengines.json" | head -1 | sed 's/.*: *"\(.*\)"/\1/')
[ -n "$engine" ] || fail "no Stockfish name"

cat >>"$config/QuorvelGUI.ini" <<INI

[testsuite]
path=$epd
engines=$engine
timer="{'time control':{'mode':'nodes','nodes':100000}}"
concurrency=2
extraPly=1
bestmoveMode=true
INI

start_program "$program"
wait_main_window
sleep 2
focus_main

# The smallest window of a title, not the main window (whose title follows
# the active tool window).  Without --all xdotool gives every window of the
# program or of the title.
titled_window() {
  local id best= area=
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null); do
    [ "$id" = "$wid" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -z "$area" ] || [ $((WIDTH * HEIGHT)) -lt "$area" ]; then area=$((WIDTH * HEIGHT)); best=$id; fi
  done
  echo "$best"
}
suite_shown() { [ -n "$(titled_window "Test Positions")" ]; }
# Tools is the sixth menu; from its first entry, Up wraps to the last one
# (Puzzle Generator), then Syzygy Info, Perft, Benchmark/Cmd, Journal and
# Test positions.
for attempt in 1 2; do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
  sleep 0.5
  for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
  for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Up; sleep 0.2; done
  xdotool key --clearmodifiers Return
  if wait_for 10 suite_shown; then break; fi
  xdotool key --clearmodifiers Escape
  sleep 1
done
suite_shown || fail "Tools > Test positions opened no window"
suite=$(titled_window "Test Positions")
xdotool windowactivate --sync "$suite" 2>/dev/null || xdotool windowfocus --sync "$suite" || true
sleep 1
import -window root "$out/testsuite-open.png"

# Start: the first button of the top row, centred on the row's wrapped
# status text (four lines at this width).
eval "$(xdotool getwindowgeometry --shell "$suite")"
sx=$X sy=$Y sw=$WIDTH
xdotool mousemove --sync $((sx + 40)) $((sy + 42)) click 1
sleep 2
import -window root "$out/testsuite-started.png"
[ -n "${STOP_AFTER_START:-}" ] && exit 0

db=$config/qvgjournal.db3
# The context menu from the right end of the top row (a check box, which
# leaves the menu to the window): "Save to Journal" is its seventh
# entry on the "Test suite" tab; its note is answered with Return.
save_to_journal() {
  xdotool mousemove --sync $((sx + sw - 50)) $((sy + 16)) click 3
  sleep 0.7
  for _ in 1 2 3 4 5 6 7; do xdotool key --clearmodifiers Down; sleep 0.1; done
  xdotool key --clearmodifiers Return
  sleep 1
  import -window root "$out/testsuite-saved.png"
  xdotool key --clearmodifiers Return
  sleep 0.5
}
completed() {
  [ -f "$db" ] && sqlite3 "$db" "SELECT Brief FROM Journal ORDER BY ID DESC LIMIT 1" | grep -q "completed: 24$"
}
# The run's end is read from the journal: saved again until its brief
# counts all 24 answers.
done_run=
for _ in $(seq 1 40); do
  sleep 5
  save_to_journal
  if completed; then done_run=1; break; fi
done
[ -n "$done_run" ] || fail "the run did not end: $(sqlite3 "$db" 'SELECT Brief FROM Journal' 2>/dev/null | tail -1)"
import -window root "$out/testsuite-done.png"
row=$(sqlite3 "$db" "SELECT Type, Brief FROM Journal ORDER BY ID DESC LIMIT 1")
[ "$row" = "testsuite|bratko-kopec.epd; tests: 24; engines: 1; completed: 24" ] || fail "journal row: $row"

# "Load from Journal" (the eighth entry).
xdotool mousemove --sync $((sx + sw - 50)) $((sy + 16)) click 3
sleep 0.7
for _ in 1 2 3 4 5 6 7 8; do xdotool key --clearmodifiers Down; sleep 0.1; done
xdotool key --clearmodifiers Return
journal_shown() { [ -n "$(titled_window Journal)" ]; }
wait_for 10 journal_shown || fail "no Journal dialog"
jd=$(titled_window Journal)
sleep 1
import -window root "$out/testsuite-journal.png"
eval "$(xdotool getwindowgeometry --shell "$jd")"
jx=$X jy=$Y jw=$WIDTH
loaded_note() { [ -n "$(titled_window Success)" ]; }
# The first row, then "load" at the top right; on a busy machine the first
# click may come before the dialog takes input, so again until the note shows.
for _ in 1 2 3; do
  xdotool mousemove --sync $((jx + 200)) $((jy + 75)) click 1
  sleep 0.5
  xdotool mousemove --sync $((jx + jw - 94)) $((jy + 18)) click 1
  if wait_for 10 loaded_note; then break; fi
done
loaded_note || { import -window root "$out/testsuite-journal-failed.png"; fail "no note of the loaded record"; }
sleep 0.5
import -window root "$out/testsuite-loaded.png"
note=$(titled_window Success)
note_gone() { [ -z "$(titled_window Success)" ]; }
for _ in 1 2 3; do
  xdotool windowfocus --sync "$note" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  if wait_for 3 note_gone; then break; fi
done
note_gone || { import -window root "$out/testsuite-note-stays.png"; fail "the note of the loaded record stays"; }
journal_gone() { ! xdotool search --all --onlyvisible --pid "$pid" --name '^Journal$' 2>/dev/null | grep -qx "$jd"; }
close_journal() {
  xdotool windowactivate --sync "$jd" 2>/dev/null || xdotool windowfocus --sync "$jd" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  wait_for 3 journal_gone
}
close_journal || close_journal || { import -window root "$out/testsuite-journal-stays.png"; fail "Journal stays"; }
sleep 1
import -window root "$out/testsuite-after-load.png"

quit_program
echo "testsuite: run saved and loaded, screenshots $out/testsuite-*.png"
