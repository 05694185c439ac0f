#!/usr/bin/env bash
# The analysis-tree dock in the real program on a virtual X server (run
# under xvfb-run): a fresh configuration folder, Stockfish configured by a
# first start; then Analysis > Voskar Chess Analysis, New project on the
# start position (Auto, Top moves 3, Max ply 2, Depth only 8), activated by
# its "active" cell, Stockfish with 4 engines, Start, until the "Cannot
# expand any more" box. The tree file's node count is read with jq; after a
# restart and a new activation the project list shows that count again.
# Screenshots of the dock, the dialog, the Node and Tree tabs go to the
# build folder.
#   analysistree_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/tree.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "analysis tree: $*" >&2
  import -window root "$out/tree-failed.png" 2>/dev/null || true
  exit 1
}

source "$here/xvfb_common.sh"

quit_program() {
  focus_main
  xdotool key --clearmodifiers ctrl+q
  discard_if_asked
  local code=0
  wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
  wait "$pid" || code=$?
  pid=
  [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
}
shot() { import -window root "$out/tree-$1.png"; }
# Window-relative clicks: the main window and the dialog move between runs.
at() { xdotool mousemove --sync $((WX + $1)) $((WY + $2)) click "${3:-1}"; }
in_dialog() { xdotool mousemove --sync $((DX + $1)) $((DY + $2)) click 1; }
main_geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; WX=$X; WY=$Y; }
tree_file=$config/vka/quorvel-vka.0.json
project_file=$config/quorvel-vka-project.json
tree_nodes() { jq '.nodes|length' "$tree_file" 2>/dev/null || echo 0; }
# The "active" cell of the first project, then True in its editor.
activate_first() {
  xdotool mousemove --sync $((WX + 127)) $((WY + 550)) click --repeat 2 --delay 120 1
  sleep 0.8
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 0.3
  at 400 700
}

# The first start writes the settings and configures Stockfish; the tree's
# engine list is read when the panel starts, so a second start lists it.
start_program "$program"
wait_main_window
answer_startup_message
wait_for 90 grep -q '"Stockfish' "$config/quorvelengines.json" 2>/dev/null || fail "Stockfish not configured"
quit_program

start_program "$program"
wait_main_window
sleep 1.5
main_geometry
# Analysis is the fourth menu; the dock's entry the third, after the coach.
at 211 10
sleep 0.7
for _ in 1 2 3; do xdotool key --clearmodifiers Down; sleep 0.1; done
xdotool key --clearmodifiers Return
sleep 1.5
shot dock

at 1178 535
wait_for 10 has_dialog || fail "no new-project dialog"
sleep 1
did=$(dialog_id)
eval "$(xdotool getwindowgeometry --shell "$did")"; DX=$X; DY=$Y
xdotool type --delay 50 "xvfb tree"
# Limit: "Top moves" (the item above "Top percent"), 3; Max ply 2; Depth 8.
in_dialog 155 117; sleep 0.5; xdotool key Up; sleep 0.2; xdotool key Return; sleep 0.3
spin() { in_dialog "$1" "$2"; sleep 0.2; xdotool key ctrl+a; xdotool type "$3"; sleep 0.2; }
spin 240 117 3
spin 184 144 2
spin 127 223 8
sleep 0.5
shot newproject
in_dialog 153 430
wait_for 10 no_dialog || fail "the dialog stayed"
wait_for 10 grep -q '"xvfb tree"' "$project_file" || fail "no project in $project_file"
jq -e '.project[0] | .topMode == 0 and .top == 3 and .maxPly == 2 and .depth == 8 and .timerMode == 0 and .expandingMode == 1' \
  "$project_file" >/dev/null || fail "the project's settings: $(cat "$project_file")"

activate_first
sleep 2
# Concurrency 4 (Stockfish is the only engine, and chosen), then Start.
at 438 451; sleep 0.2; xdotool key ctrl+a; xdotool type 4; xdotool key Tab
sleep 0.5
at 60 451
stockfish_count() { pgrep -P "$pid" -f stockfish | wc -l; }
wait_for 30 bash -c "[ \$(pgrep -P $pid -f stockfish | wc -l) -ge 4 ]" || fail "fewer than 4 engines: $(stockfish_count)"
shot evaluating
wait_for 240 has_dialog || fail "no \"Cannot expand any more\" box"
sleep 0.5
shot cannotexpand
xdotool key Return
wait_for 10 no_dialog || fail "the box stays"
# The Node tab: the root's moves, scored, the best in blue.
at 120 500
sleep 1.5
shot node
at 175 500
sleep 1
# The tree tab's first row opened.
at 150 532; sleep 0.3; xdotool key Return; sleep 1
shot tree
# The stop saved the tree at once.
wait_for 30 bash -c "[ \$(jq '.nodes|length' '$tree_file' 2>/dev/null || echo 0) -gt 21 ]" || fail "no tree file"
nodes=$(tree_nodes)
echo "tree nodes: $nodes"
jq -e '.nodes|length > 21' "$tree_file" >/dev/null || fail "too few nodes: $nodes"
quit_program

# After a restart the project comes back inactive; activated, its tree loads
# with the same count.
start_program "$program"
wait_main_window
sleep 2
main_geometry
shot restarted
activate_first
sleep 3
shot reloaded
count=$(jq '.project[0].nodeCnt' "$project_file")
[ "$count" = "$nodes" ] || fail "the project lists $count nodes, the tree file $nodes"
quit_program
echo "analysis tree: $nodes nodes"
