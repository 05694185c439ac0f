# Sourced after tests/window/xvfb_common.sh by the scripts that drive the
# database window of the real program: the file dialog and the viewer.

# Types a path into the file dialog that the keys open over the window
# given: the dialog is the program's window that was not there before.
visible_ids() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort; }
file_dialog() {
  local keys=$1 path=$2 over=$3 before dlg=
  before=$(visible_ids)
  xdotool windowactivate --sync "$over" 2>/dev/null || xdotool windowfocus --sync "$over" 2>/dev/null || true
  xdotool key --clearmodifiers "$keys"
  for _ in $(seq 100); do
    dlg=$(comm -13 <(echo "$before") <(visible_ids) | head -n1)
    [ -n "$dlg" ] && break
    sleep 0.2
  done
  [ -n "$dlg" ] || fail "no file dialog after $keys"
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key --clearmodifiers Return
  sleep 1
}

viewer_id() { xdotool search --all --onlyvisible --pid "$pid" --name '^Database Viewer - ' 2>/dev/null | head -n1; }
has_viewer() { [ -n "$(viewer_id)" ]; }
no_viewer() { ! has_viewer; }
