# Sourced by the scripts that drive the real program under Xvfb: bounded
# waits, the program's windows, and its start-up message.  The script sets
# work, config and fail() first; start_program sets pid, wait_main_window wid.

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# Starts the program in a process group of its own (so that its engines can
# be found) on a fresh home and the configuration folder $config.  No session
# bus: the credential store is then never there, so the start-up message
# about it comes on every machine at the first start in a folder, and is
# answered.
start_program() {
  set -m
  HOME=$work DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$@" -configpath "$config" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  set +m
}

# The main window: the largest visible window of the program, and larger
# than any message box.
window_id() {
  local id best= area=$((400 * 300))
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt $area ]; then area=$((WIDTH * HEIGHT)); best=$id; fi
  done
  echo "$best"
}
# Another visible window of the program (a dialog), or nothing.
dialog_id() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$id" = "$wid" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" -gt 100 ] && [ "$HEIGHT" -gt 40 ]; then echo "$id"; return 0; fi
  done
  return 1
}
# A window's place on the screen with the window manager's frame, as
# "X Y WIDTH HEIGHT" (xdotool's own position counts the frame's offset
# twice); the bottom border is taken as wide as the side ones.
frame_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {ax = $NF} /Absolute upper-left Y/ {ay = $NF}
    /Relative upper-left X/ {rx = $NF} /Relative upper-left Y/ {ry = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print ax - rx, ay - ry, w + 2 * rx, h + ry + rx}'
}
# Whether a window lies inside the screen, frame and all.
on_screen() {
  local x y w h sw sh
  read -r x y w h < <(frame_geometry "$1")
  read -r sw sh < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}
has_window() { [ -n "$(window_id)" ]; }
has_dialog() { dialog_id >/dev/null; }
no_dialog() { ! dialog_id >/dev/null; }
focus_window() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true; }
focus_main() { focus_window "$wid"; }
# Whether the window $1 is no longer shown.
window_gone() {
  local ids
  ids=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) || true
  ! grep -qx "$1" <<<"$ids"
}

wait_main_window() {
  if ! wait_for 60 has_window; then
    if kill -0 "$pid" 2>/dev/null; then echo "the program runs without a window" >&2; else echo "the program has ended" >&2; fi
    tail -n 20 "$work/err.txt" >&2 2>/dev/null || true
    fail "no window"
  fi
  wid=$(window_id)
  focus_main
}

# The start-up message is answered as a person would: a click on its OK
# button, bottom right.
answer_startup_message() {
  wait_for 60 has_dialog || fail "no start-up message"
  local id
  id=$(dialog_id)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1
  wait_for 10 no_dialog || fail "the start-up message stays"
  focus_main
}

# Ctrl+Q over a game still played against an engine asks Save / Discard /
# Cancel (Cancel first): the scripts quit on purpose, so Discard.
discard_if_asked() {
  if wait_for 3 has_dialog; then xdotool key shift+Tab space; fi
}

# The dialog that is up gets the focus: on a busy machine it may not have it
# yet when it shows, and keys would go elsewhere.  None may be up (one just
# closed, the next not yet shown): then nothing.
focus_dialog() {
  local dlg
  dlg=$(dialog_id) || return 0
  focus_window "$dlg"
}

# Types a path into the file dialog that is up and accepts it; returns once
# the dialog is gone, so that a question it leads to is not taken for it.
type_path_in_dialog() {
  local path=$1 dlg
  wait_for 20 has_dialog || fail "no file dialog for $path"
  dlg=$(dialog_id) || fail "no file dialog for $path"
  focus_window "$dlg"
  sleep 0.5
  # The file name field has the focus; replace what it holds (a suggested name).
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key --clearmodifiers Return
  wait_for 20 window_gone "$dlg" || fail "the file dialog stays open for $path"
}

# Types a path into the file dialog that the key combination opens.
file_dialog() {
  local keys=$1 path=$2
  focus_main
  xdotool key --clearmodifiers "$keys"
  wait_for 20 has_dialog || fail "no file dialog after $keys"
  type_path_in_dialog "$path"
  wait_for 20 no_dialog || fail "the file dialog stays open for $path"
}

# Clicks e2, then e4, on the board that a screenshot of the screen shows.
click_e2_e4() {
  local here_common
  here_common=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  focus_main
  import -window root -depth 8 "$work/shot.ppm"
  local e2x e2y e4x e4y
  read -r e2x e2y e4x e4y < <(python3 "$here_common/find_board.py" "$work/shot.ppm") || fail "no board in the screenshot"
  xdotool mousemove --sync "$e2x" "$e2y" click 1
  sleep 0.5
  xdotool mousemove --sync "$e4x" "$e4y" click 1
}
