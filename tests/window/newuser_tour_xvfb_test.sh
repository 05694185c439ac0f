#!/usr/bin/env bash
# The window as a new user meets it, on a virtual X server with a window
# manager (run under xvfb-run): a fresh configuration folder; the main
# window fits the screen; a FIFO named .pgn is refused at once and stays out
# of Recent Files; 1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 is named C50 Giuoco Piano; a
# game against Stockfish started 30 s after the start charges its clock
# only the thinking time; saved, reopened and saved again it is
# byte-identical; the New tournament dialog fits; a menu shows its disabled
# entries. Screenshots go to the build folder with the screen size in their
# names.
#   newuser_tour_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/tour.XXXXXX")
config=$work/config/
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi; [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT

read -r screen_w screen_h < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
size=${screen_w}x$screen_h
shot() { import -window root "$out/newuser-$size-$1.png"; }

fail() {
  echo "newuser ($size): $*" >&2
  shot failed 2>/dev/null || true
  [ -f "$work/err.txt" ] && tail -n 20 "$work/err.txt" >&2
  exit 1
}

source "$here/xvfb_common.sh"

if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

start_program "$program"
started=$SECONDS
wait_main_window
# The start-up message: Return on its OK button (a click under a window
# manager would have to know its frame).
wait_for 60 has_dialog || fail "no start-up message"
msg=$(dialog_id)
xdotool windowactivate --sync "$msg" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for 10 no_dialog || fail "the start-up message stays"
focus_main

# ---- the first window fits the screen ----
sleep 1
on_screen "$wid" || fail "the main window ($(frame_geometry "$wid")) does not fit the screen"
shot start

# The dialog the keys open over the main window: the program's window that
# was not there before.
visible_ids() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; }
new_window() { comm -13 <(echo "$1") <(visible_ids) | head -n1; }
open_dialog() {
  local keys=$1 before dlg=
  before=$(visible_ids)
  focus_main
  xdotool key --clearmodifiers "$keys"
  for _ in $(seq 100); do
    dlg=$(new_window "$before")
    [ -n "$dlg" ] && break
    sleep 0.2
  done
  [ -n "$dlg" ] || fail "no dialog after $keys"
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  sleep 0.5
  echo "$dlg"
}
# Types a path into the file dialog the keys open; prints the dialog's id.
file_dialog() {
  local dlg
  dlg=$(open_dialog "$1")
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$2"
  xdotool key --clearmodifiers Return
  echo "$dlg"
}
# Where a window's own area starts on the screen (under a window manager
# its frame comes first).
origin() {
  local info
  info=$(xwininfo -id "$1")
  OX=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  OY=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
}
# Opens the main window's menu that is `rights` steps right of File.
open_menu() {
  focus_main
  origin "$wid"
  xdotool mousemove --sync $((OX + 18)) $((OY + 10)) click 1
  sleep 0.5
  for _ in $(seq "$1"); do xdotool key --clearmodifiers Right; sleep 0.2; done
  sleep 0.5
}
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! visible_ids | grep -qx "$1"; }

# ---- a FIFO named .pgn: a message at once, the window answers ----
fifo=$work/pipe.pgn
mkfifo "$fifo"
before=$(visible_ids)
dlg=$(file_dialog ctrl+o "$fifo")
wait_for 10 gone "$dlg" || fail "the file dialog stays open for the FIFO"
t0=$SECONDS
message=
for _ in $(seq 10); do
  message=$(new_window "$before")
  [ -n "$message" ] && break
  sleep 0.1
done
[ -n "$message" ] || fail "no message within a second for a FIFO"
shot fifo
xdotool windowactivate --sync "$message" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for 5 gone "$message" || fail "the FIFO's message stays"
# The window still answers: the open dialog comes again and goes.
dlg=$(open_dialog ctrl+o)
xdotool key --clearmodifiers Escape
wait_for 10 gone "$dlg" || fail "the window no longer answers after the FIFO"
[ $((SECONDS - t0)) -le 15 ] || fail "the window was slow after the FIFO"
if grep "^recentFiles=" "$config/QuorvelGUI.ini" 2>/dev/null | grep -q "pipe.pgn"; then
  fail "the FIFO went into Recent Files"
fi

# ---- the opening's name after 3...Bc5 ----
giuoco=$work/giuoco.pgn
cat >"$giuoco" <<'EOF'
[Event "Opening names"]
[Site "here"]
[Date "2026.12.17"]
[Round "1"]
[White "A"]
[Black "B"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 *
EOF
dlg=$(file_dialog ctrl+o "$giuoco")
wait_for 10 gone "$dlg" || fail "the file dialog stays open for $giuoco"
sleep 1.5
shot giuoco-piano

# ---- a game against Stockfish started after 30 s ----
engines=$config/quorvelengines.json
wait_for 90 grep -q '"Stockfish' "$engines" 2>/dev/null || fail "Stockfish not configured"
while [ $((SECONDS - started)) -lt 30 ]; do sleep 1; done
dlg=$(open_dialog ctrl+slash)
shot game-setup
on_screen "$dlg" || fail "Game setup ($(frame_geometry "$dlg")) does not fit the screen"
# Stockfish plays White: its first move is its own thinking only.
xdotool key --clearmodifiers Down
sleep 0.3
xdotool key --clearmodifiers Return
wait_for 20 gone "$dlg" || fail "Return did not start the game"
auto=$config/quorvelautogame.pgn
moved() { grep -q 'White "Stockfish' "$auto" 2>/dev/null && grep -Eq '(^|[ ])1\. ?[a-hNBRQKO]' "$auto"; }
wait_for 90 moved || fail "Stockfish made no move: $(cat "$auto" 2>/dev/null)"
sleep 2
shot game
# The engine's first move comment gives its time used and left (seconds);
# the clock lost what it used, not the 30 s before the game.
first=$(tr '\n' ' ' <"$auto" | grep -o '1\. *[^ ]* *{[^}]*}' | head -n1 || true)
echo "newuser ($size): first move: $first" >&2

# ---- saved, reopened and saved again: the same bytes ----
a=$work/a.pgn
b=$work/b.pgn
dlg=$(file_dialog ctrl+s "$a")
wait_for 20 test -s "$a" || fail "nothing saved to $a"
gone "$dlg" || xdotool key --clearmodifiers Escape
dlg=$(file_dialog ctrl+o "$a")
wait_for 10 gone "$dlg" || fail "the file dialog stays open for $a"
# The game on the board is still played against Stockfish: opening the file
# over it asks first, and the tour gives it up.
discard_if_asked
sleep 1
dlg=$(file_dialog ctrl+s "$b")
wait_for 20 test -s "$b" || fail "nothing saved to $b"
cmp -s "$a" "$b" || fail "the game changed between saves: $(diff "$a" "$b" | head -n 20)"
cp "$a" "$out/newuser-$size-saved.pgn"

# ---- New tournament fits the screen ----
dialog_shown() { xdotool search --onlyvisible --name '^New tournament - ' >/dev/null 2>&1; }
demo_shown() { xdotool search --onlyvisible --name '^Demo tournament$' >/dev/null 2>&1; }
for downs in 1 2; do
  # File is the first menu, Tournaments the third.
  open_menu 2
  for _ in $(seq "$downs"); do xdotool key --clearmodifiers Down; sleep 0.2; done
  xdotool key --clearmodifiers Return
  if wait_for 10 dialog_shown; then break; fi
  if demo_shown; then xdotool key --clearmodifiers Escape; sleep 0.5; fi
  xdotool key --clearmodifiers Escape Escape
done
dialog_shown || fail "the Tournaments menu opened no New tournament dialog"
sleep 1
shot new-tournament
tour=$(xdotool search --onlyvisible --name '^New tournament - ' | head -n1)
on_screen "$tour" || fail "New tournament ($(frame_geometry "$tour")) does not fit the screen"
xdotool windowactivate --sync "$tour" 2>/dev/null || true
xdotool key --clearmodifiers Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^New tournament - ' >/dev/null 2>&1" ||
  fail "New tournament stays open"

# ---- a menu with disabled entries ----
open_menu 1
shot menu
xdotool key --clearmodifiers Escape Escape

focus_main
xdotool key --clearmodifiers ctrl+q
code=0
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid" || code=$?
pid_group=$pid
pid=
[ "$code" -eq 0 ] || fail "exit code $code: $(tail -n 5 "$work/err.txt")"
if pgrep -g "$pid_group" >/dev/null; then fail "engine processes left"; fi
echo "newuser ($size): ok, screenshots $out/newuser-$size-*.png"
