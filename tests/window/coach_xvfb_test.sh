#!/usr/bin/env bash
# The coach in the real program on a virtual X server (run under xvfb-run):
# a fresh configuration folder; a first start configures Stockfish from the
# engines folder, the coach is then set to auto with that engine, and after
# a second start the Analysis menu shows the Coach dock. In the human game
# 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6?? played by clicks the coach shows the red
# ball at 3...Nf6. Screenshots go to the build folder.
#   coach_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/coach.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "coach: $*" >&2
  import -window root "$out/coach-failed.png" 2>/dev/null || true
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

# The first start writes the settings and configures Stockfish.
start_program "$program"
wait_main_window
answer_startup_message
engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish' "$engines" 2>/dev/null || fail "Stockfish not configured"
quit_program

engine=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[0]["name"])' "$engines" 2>/dev/null ||
  grep -o '"name" *: *"Stockfish[^"]*"' "$engines" | head -n1 | sed 's/.*: *"\(.*\)"/\1/')
[ -n "$engine" ] || fail "no engine name in $engines"
python3 - "$config/QuorvelGUI.ini" "$engine" <<'EOF'
import sys
path, engine = sys.argv[1], sys.argv[2]
lines, section = [], None
for line in open(path).read().splitlines():
    if line.startswith("["):
        section = line
    elif section == "[coach]" and line.startswith("engine="):
        line = "engine=" + engine
    elif section == "[coach]" and line.startswith("mode="):
        line = "mode=true"
    elif section == "[coach]" and line.startswith("book_info="):
        line = "book_info=false"
    lines.append(line)
open(path, "w").write("\n".join(lines) + "\n")
EOF
grep -q "^engine=$engine" "$config/QuorvelGUI.ini" || fail "the coach settings were not written"

start_program "$program"
wait_main_window
sleep 1
# The Analysis menu is the fourth of the menu bar; "Coach" its second entry.
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --sync $((X + 211)) $((Y + 10)) click 1
sleep 0.7
xdotool key --clearmodifiers Down
sleep 0.1
xdotool key --clearmodifiers Down
sleep 0.1
xdotool key --clearmodifiers Return
sleep 1
# The dock comes as a tab beside "Moves"; its tab raises it, and the coach's
# engine starts when it shows.
xdotool mousemove --sync $((X + 1253)) $((Y + 449)) click 1
engine_running() { pgrep -P "$pid" -f stockfish >/dev/null; }
wait_for 30 engine_running || fail "the coach started no engine"
import -window root "$out/coach-dock.png"

# Clicks from square to square; the board is found again before each move,
# since the dock's text may resize it.
play() {
  import -window root -depth 8 "$work/shot.ppm"
  local points
  points=$(python3 "$here/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
  read -r ax ay bx by < <(python3 - $points "$1" "$2" <<'EOF'
import sys
e2x, e2y, e4x, e4y = map(float, sys.argv[1:5])
step = (e2y - e4y) / 2
def point(square):
    f, r = ord(square[0]) - 97, int(square[1])
    return int(e2x + (f - 4) * step), int(e2y - (r - 2) * step)
print(*point(sys.argv[5]), *point(sys.argv[6]))
EOF
)
  xdotool mousemove --sync "$ax" "$ay" click 1
  sleep 0.4
  xdotool mousemove --sync "$bx" "$by" click 1
}
# Pixels of the coach's balls in the right part of the window, where the
# board is not: "red", "yellow" (still computing) or "green".
ball_pixels() {
  import -window root -depth 8 "$work/ball.ppm"
  python3 - "$work/ball.ppm" "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
head = data.split(b"\n", 3)
w, h = map(int, head[1].split())
px = head[3]
tests = {
    "red": lambda r, g, b: r > 180 and g < 90 and b < 90,
    "yellow": lambda r, g, b: r > 200 and g > 150 and b < 80,
    "green": lambda r, g, b: g > 100 and r < 90 and b < 90,
}
test = tests[sys.argv[2]]
n = 0
for y in range(h // 4, h * 3 // 4, 2):
    for x in range(w * 6 // 10, w, 2):
        i = (y * w + x) * 3
        if test(px[i], px[i + 1], px[i + 2]):
            n += 1
sys.exit(0 if n > 20 else 1)
EOF
}
red_ball() { ball_pixels red; }
checked() { ! ball_pixels yellow && { ball_pixels green || ball_pixels red; }; }

# The coach ignores a move made while it still checks the last one: each
# move waits for its verdict (two searches of 3 s at most, which took up to
# 45 s with their engine's start and these screenshots on a loaded machine).
for move in "e2 e4" "e7 e5" "d1 h5" "b8 c6" "f1 c4"; do
  play $move
  sleep 0.5
  wait_for 120 checked || fail "no verdict after $move"
done
red_ball && fail "a red ball before the blunder"
import -window root "$out/coach-before.png"
play g8 f6
wait_for 120 red_ball || fail "no red ball after 3...Nf6"
sleep 0.5
import -window root "$out/coach-blunder.png"
quit_program
echo "coach: ok, screenshots $out/coach-dock.png $out/coach-before.png $out/coach-blunder.png"
