#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run) over a tree
# project of three plies written beforehand: Analysis > "Voskar Chess
# Analysis" shows the dock, the project is made active in its table, More...
# > "View tree's image" draws the tree (narrowed until it fits), Stats shows
# the statistics, and More... > "Export to Opening books" writes the tree's
# first three moves of every position as PGN games that pgn-extract reads
# without a word. Screenshots go to the build folder.
#   treetools_xvfb_test.sh PROGRAM BUILD_FOLDER TOOLS_TEST_BINARY
set -euo pipefail

program=$1
out=$2
writer=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/treetools.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "treetools: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"
mkdir -p "$config"

# First start: the start-up message, then the configuration folder exists.
start_program "$program"
wait_main_window
answer_startup_message
sleep 2
kill -9 -"$pid" 2>/dev/null || true
pid=
QVG_TREE_CONFIG=$config QT_QPA_PLATFORM=offscreen "$writer" --gtest_also_run_disabled_tests \
  --gtest_filter='*WriteXvfbProject' >/dev/null || fail "the project was not written"

start_program "$program"
wait_main_window
sleep 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
mx=$X my=$Y
at() { xdotool mousemove --sync $((mx + $1)) $((my + $2)) click 1; }

# Analysis is the fourth menu; its third entry is the tree dock.
at 210 10; sleep 0.8
at 276 86; sleep 2
import -window root "$out/treetools-dock.png"
# The project's "active" cell: its editor takes True.
at 127 550; sleep 0.5
xdotool click --repeat 2 1; sleep 0.5
xdotool key --clearmodifiers Down; sleep 0.3
xdotool key --clearmodifiers Return; sleep 3
import -window root "$out/treetools-active.png"

# A window of the title other than the main one (whose title follows the
# active tool window).
titled_window() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null); do
    [ "$id" = "$wid" ] && continue
    echo "$id"; return 0
  done
  return 1
}
graph_shown() { titled_window "Tree Graph" >/dev/null; }
# More..., then "View tree's image", the third button.
at 1319 644; sleep 1.5
at 695 316
wait_for 20 graph_shown || fail "no tree graph"
sleep 2
# Twelve clicks on one spot: the pointer is moved once, since a synced move
# to where it already stands waits for a motion that never comes.
at 659 155
for _ in $(seq 11); do xdotool click 1; sleep 0.15; done
sleep 1
import -window root "$out/treetools-graph.png"
graph=$(titled_window "Tree Graph")
xdotool windowmove "$graph" 0 760
sleep 1

stats_shown() { titled_window "Stats of project Openings" >/dev/null; }
at 1178 644
wait_for 10 stats_shown || fail "no statistics"
sleep 1
import -window root "$out/treetools-stats.png"
xdotool key --clearmodifiers Return
sleep 1

# More..., "Export to Opening books"; PGN, a path, Top 3, OK.
at 1319 644; sleep 1.5
at 695 468; sleep 1.5
at 695 296; sleep 0.5
xdotool key --clearmodifiers Down Return; sleep 0.5
at 714 329; sleep 0.3
xdotool type --delay 20 "$work/tree.pgn"
xdotool key --clearmodifiers Tab; sleep 0.3
at 703 420
xdotool key --clearmodifiers ctrl+a; xdotool type "3"; xdotool key --clearmodifiers Tab; sleep 0.5
import -window root "$out/treetools-export.png"
at 723 569
wait_for 20 test -s "$work/tree.pgn" || fail "no PGN written"
sleep 1
import -window root "$out/treetools-exported.png"
xdotool key --clearmodifiers Return
extractor=$(command -v pgn-extract || echo /usr/games/pgn-extract)
"$extractor" -s -o "$work/read.pgn" "$work/tree.pgn" 2>"$work/extract.err" || fail "pgn-extract failed"
[ ! -s "$work/extract.err" ] || fail "pgn-extract: $(cat "$work/extract.err")"
games=$(grep -c '^\[Event ' "$work/read.pgn")
[ "$games" = 39 ] || fail "pgn-extract read $games games, not 39"
echo "treetools: 39 games read back"
