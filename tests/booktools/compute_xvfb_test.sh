#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder with a "computingbook" preset (depth 1, max ply 2):
# Tools > Compute Opening Book, Start, Done; polyglot info-book reads the
# book. Then a longer run is killed with -9 after its 60-second store, and
# the restarted program's window asks "Resume". Screenshots go into the
# build folder.
#   compute_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")/../window" && pwd)
work=$(mktemp -d "$out/computebook.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "computebook: $*" >&2
  import -window root "$out/computebook-failed.png" 2>/dev/null || true
  exit 1
}

source "$here/xvfb_common.sh"

book=$work/computed.bin
preset() {
  mkdir -p "$config"
  cat >"$config/QuorvelGUI.ini" <<INI
[computingbook]
path=$book
maxply=$1
score=-500
timer="{\"mode\":\"depth\",\"depth\":1}"
INI
}

# The window of that title; the smallest, should the name match more.
computing_window() {
  local id best= area=
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '^Build Opening Books by Computing$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -z "$area" ] || [ $((WIDTH * HEIGHT)) -lt "$area" ]; then area=$((WIDTH * HEIGHT)); best=$id; fi
  done
  echo "$best"
}
has_computing_window() { [ -n "$(computing_window)" ]; }

# Tools > Compute Opening Book by clicks: the menu's title, then the entry
# below the key manager and Book tools (where other entries' states do not
# move it).
open_computing_window() {
  focus_main
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --sync $((X + 335)) $((Y + 10)) click 1
  sleep 0.7
  xdotool mousemove --sync $((X + 418)) $((Y + 162)) click 1
  wait_for 20 has_computing_window || fail "Tools > Compute Opening Book opened no window"
  cw=$(computing_window)
  xdotool windowactivate --sync "$cw" 2>/dev/null || xdotool windowfocus --sync "$cw" 2>/dev/null || true
  sleep 1
}

# The Start/Stop/Done button, left below the form.
click_processing_button() {
  eval "$(xdotool getwindowgeometry --shell "$cw")"
  xdotool mousemove --sync $((X + BTN_X)) $((Y + BTN_Y)) click 1
}

start_and_wait_main() {
  start_program "$program"
  wait_main_window
}

BTN_X=70
BTN_Y=282

# ---- a whole run ----
preset 2
start_and_wait_main
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
open_computing_window
import -window root "$out/computebook-form.png"
click_processing_button
wait_for 120 test -s "$book" || fail "no book written"
sleep 1
import -window root "$out/computebook-done.png"
[ ! -e "$book.tmp" ] || fail "the resume file stays after the run"
(cd "$work" && /usr/games/polyglot info-book -bin computed.bin) >"$work/info.txt" 2>&1 || fail "info-book refused the book: $(cat "$work/info.txt")"
grep -q "Lines for white" "$work/info.txt" || fail "info-book: $(cat "$work/info.txt")"
focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=

# ---- killed after a store, asked to resume ----
rm -f "$book"
sed -i 's/^maxply=.*/maxply=5/' "$config/QuorvelGUI.ini"
start_and_wait_main
open_computing_window
click_processing_button
engine_running() { pgrep -P "$pid" -f stockfish >/dev/null; }
wait_for 60 engine_running || fail "Start started no engine"
sleep 5
import -window root "$out/computebook-running.png"
# The store comes with the first result after 60 s of the run; a loaded
# machine starts the engine and answers late.
wait_for 300 test -s "$book.tmp" || fail "no resume file 300 s after the start"
kill -9 -"$pid"
pid=
start_and_wait_main
resume_asked() { xdotool search --onlyvisible --name '^Resume$' >/dev/null 2>&1; }
open_computing_window
wait_for 20 resume_asked || fail "no Resume question"
import -window root "$out/computebook-resume.png"
xdotool key --clearmodifiers Escape
focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || true
echo "computebook: book read by info-book, resume asked; screenshots in $out/computebook-*.png"
