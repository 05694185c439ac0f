#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run) with a fresh
# configuration whose Syzygy folder is empty and whose mirror is a throttled
# FTP server on loopback serving the shared tables: Tools > Download, the
# Syzygy tab (3 and 4 men chosen by the stored state), Start; photographed
# into the build folder mid-run, then Stop.
#   download_xvfb_test.sh PROGRAM BUILD_FOLDER TABLES_FOLDER
set -euo pipefail

program=$1
out=$2
tables=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/download.XXXXXX")
config=$work/config/
ftp_pid=
trap 'if [ -n "${pid:-}" ]; then kill -9 -"$pid" 2>/dev/null || true; fi;
      if [ -n "$ftp_pid" ]; then kill "$ftp_pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() { echo "download: $*" >&2; import -window root "$out/download-failed.png" 2>/dev/null || true; exit 1; }

source "$here/../window/xvfb_common.sh"
source "$here/xvfb_download.sh"

mkdir -p "$config" "$work/tables" "$work/mirror/pub/syzygy/3-6men"
cp "$tables"/* "$work/mirror/pub/syzygy/3-6men/"
mkfifo "$work/ftp.in"
/usr/bin/python3 "$here/ftp_mock_server.py" "$work/mirror" chessdb chessdb 4000 <"$work/ftp.in" >"$work/ftp.log" 2>&1 &
ftp_pid=$!
exec 9>"$work/ftp.in"
wait_for 20 grep -q '^PORT ' "$work/ftp.log" || fail "no FTP server"
port=$(sed -n 's/^PORT //p' "$work/ftp.log")

cat >"$config/quorvelmain.json" <<JSON
{ "endgames": { "mode": true, "allpurpose": true, "syzygypath": "$work/tables" } }
JSON
cat >"$config/QuorvelGUI.ini" <<INI
[dl]
syzygyMirror=ftp://127.0.0.1:$port/pub/syzygy
INI
cat >"$config/quorvelsyzygydownload.json" <<JSON
{ "rtbw": true, "rtbz": true, "all": [3, 4] }
JSON

start_program "$program"
wait_main_window
answer_startup_message
focus_main

open_download_window 800 600
import -window root "$out/download-dialog.png"

# The Syzygy tab is the fourth, about 380 pixels in.
eval "$(xdotool getwindowgeometry --shell "$dlg")"
xdotool mousemove --sync $((X + 380)) $((Y + 57)) click 1
sleep 1
import -window root "$out/download-syzygy.png"
# Start: bottom right of the tab.
xdotool mousemove --sync $((X + WIDTH - 70)) $((Y + HEIGHT - 60)) click 1
wait_for 30 grep -q 'active=2' "$work/ftp.log" || fail "no transfers started"
sleep 3
import -window root "$out/download-syzygy-running.png"
ls "$work/tables" >"$out/download-tables.txt"
grep -c '^DONE' "$work/ftp.log" >"$out/download-done-count.txt" || true
# Stop.
xdotool mousemove --sync $((X + WIDTH - 70)) $((Y + HEIGHT - 60)) click 1
sleep 1
import -window root "$out/download-syzygy-stopped.png"
if grep -q 'active=3' "$work/ftp.log"; then fail "more transfers than the concurrency"; fi

focus_main
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
