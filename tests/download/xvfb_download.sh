# Sourced after tests/window/xvfb_common.sh by the download scripts: Tools >
# Download opened as a person does, the window placed at 100,100 and sized
# $1 x $2; sets dlg.
open_download_window() {
  focus_main
  # Tools is the sixth menu; Download is eight entries up from its last.
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --sync $((X + 20)) $((Y + 10)) click 1
  sleep 0.5
  for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Right; sleep 0.2; done
  for _ in 1 2 3 4 5 6 7 8; do xdotool key --clearmodifiers Up; sleep 0.2; done
  xdotool key --clearmodifiers Return
  dl_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Download$' >/dev/null 2>&1; }
  wait_for 20 dl_shown || fail "Tools > Download opened no window"
  dlg=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Download$' | head -1)
  xdotool windowmove --sync "$dlg" 100 100
  xdotool windowsize --sync "$dlg" "$1" "$2"
  sleep 1
}
