#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run), fresh
# configuration folder: Tools > Perft counts the start position to depth 5
# on every core ("Total nodes: 4865609"), Tools > Benchmark/Cmd runs
# Stockfish's bench to its "Nodes searched"; both windows are photographed
# into the build folder.
#   perft_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/perft.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "perft: $*" >&2; [ -n "${pid:-}" ] && import -window root "$out/perft-failed.png" 2>/dev/null; exit 1; }

source "$here/../window/xvfb_common.sh"

# The output is read back through the clipboard, with Tk as the reader.
python3 -c 'import tkinter' 2>/dev/null || { echo "perft: skipped, python3 has no tkinter"; exit 77; }
[ -x /usr/games/stockfish ] || { echo "perft: skipped, no /usr/games/stockfish"; exit 77; }

mkdir -p "$config"
start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
focus_main

# Tools is the sixth menu; from its first entry, Up wraps to the last one
# (Puzzle Generator), then Syzygy Info, Perft and Benchmark/Cmd.
open_tools_entry() {
  local ups=$1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
  sleep 0.5
  for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
  for _ in $(seq "$ups"); do xdotool key --clearmodifiers Up; sleep 0.2; done
  xdotool key --clearmodifiers Return
}
named_window() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1; }
has_named() { [ -n "$(named_window "$1")" ]; }

open_tools_entry 3
wait_for 20 has_named Perft || fail "Tools > Perft opened no window"
perft=$(named_window Perft)
# Off the main window's menu bar (no window manager places it).
xdotool windowmove --sync "$perft" 1010 590 2>/dev/null || xdotool windowmove "$perft" 1010 590
xdotool windowactivate --sync "$perft" 2>/dev/null || xdotool windowfocus --sync "$perft" || true
sleep 1
import -window root "$out/perft-window-open.png"

# The clipboard as another X client reads it.
clipboard() { python3 -c 'import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())' 2>/dev/null || true; }
# Clicks at a point of a window given relative to its top-left corner.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
  sleep 0.2
}
# Replaces a spin box's number: click, select all, type.
set_spin() {
  click_in "$1" "$2" "$3"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 50 "$4"
}
copied_has() { click_in "$1" "$2" "$3"; clipboard | grep -qF "$4"; }

set_spin "$perft" 290 107 "$(nproc)"
set_spin "$perft" 443 107 5
set_spin "$perft" 533 107 5
click_in "$perft" 530 76   # Start
wait_for 120 copied_has "$perft" 78 189 "Perft completed" || fail "the perft run did not complete"
clipboard | grep -qF "Total nodes: 4865609" || fail "depth 5 did not give 4865609 nodes"
import -window root "$out/perft-window.png"
focus_main

open_tools_entry 4
wait_for 20 has_named "Run benchmark/command" || fail "Tools > Benchmark/Cmd opened no window"
bench=$(named_window "Run benchmark/command")
# Beside the perft window, which stays open.
xdotool windowmove --sync "$bench" 0 560 2>/dev/null || xdotool windowmove "$bench" 0 560
xdotool windowsize --sync "$bench" 700 420 2>/dev/null || xdotool windowsize "$bench" 700 420
xdotool windowraise "$bench"
sleep 1
import -window root "$out/bench-window-open.png"

click_in "$bench" 180 101   # the Stockfish row: "stockfish bench" in the command box
click_in "$bench" 525 175   # Run
expected=$(/usr/games/stockfish bench 2>&1 | grep '^Nodes searched' | tr -s ' ')
[ -n "$expected" ] || fail "Stockfish's own bench printed no node count"
wait_for 300 copied_has "$bench" 79 206 "Nodes searched" || fail "the bench run printed no node count"
got=$(clipboard | grep '^Nodes searched' | tr -s ' ')
[ "$got" = "$expected" ] || fail "the window showed '$got', Stockfish alone '$expected'"
sleep 1
import -window root "$out/bench-window.png"

focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
echo "perft: depth 5 gave 4865609 nodes and the bench '$got'; screenshots $out/perft-window.png and $out/bench-window.png"
