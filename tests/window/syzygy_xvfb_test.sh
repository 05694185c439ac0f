#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder whose main JSON names the shared Syzygy tables:
# Tools > Syzygy Info opens "Syzygy Info", whose census ("Total endgames:")
# is photographed into the build folder, then again after Start has checked
# every table.
#   syzygy_xvfb_test.sh PROGRAM BUILD_FOLDER TABLES_FOLDER
set -euo pipefail

program=$1
out=$2
tables=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/syzygy.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "syzygy: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

mkdir -p "$config"
cat >"$config/quorvelmain.json" <<JSON
{ "endgames": { "mode": true, "allpurpose": true, "syzygypath": "$tables" } }
JSON

start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main

# Tools is the sixth menu; Syzygy Info the entry above its last one,
# Puzzle Generator: two steps up from the first.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
xdotool key --clearmodifiers Up
sleep 0.2
xdotool key --clearmodifiers Up
sleep 0.2
xdotool key --clearmodifiers Return
info_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Syzygy Info$' >/dev/null 2>&1; }
wait_for 20 info_shown || fail "Tools > Syzygy Info opened no dialog"
sleep 1
import -window root "$out/syzygy-info.png"
info=$(dialog_id)
# Start, right of the thread count: every table is checked.
eval "$(xdotool getwindowgeometry --shell "$info")"
xdotool mousemove --sync $((X + WIDTH * 65 / 100)) $((Y + 54)) click 1
sleep 3
import -window root "$out/syzygy-info-checked.png"
xdotool windowactivate --sync "$info" 2>/dev/null || xdotool windowfocus --sync "$info" || true
xdotool key --clearmodifiers Escape
wait_for 10 no_dialog || fail "Syzygy Info stays"
focus_main

xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "syzygy: Syzygy Info shown, screenshots $out/syzygy-info.png and $out/syzygy-info-checked.png"
