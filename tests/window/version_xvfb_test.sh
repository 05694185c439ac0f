#!/usr/bin/env bash
# The real program on a virtual X server (run under xvfb-run) with a fresh
# configuration folder whose settings name a local version site serving
# "60;0.60 beta;3": about 10 s after start the "New version" window opens
# and the settings file holds the build number 60.
#   version_xvfb_test.sh PROGRAM BUILD_FOLDER
set -euo pipefail

program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$out/version.XXXXXX")
config=$work/config
shot=$out/window-new-version.png
trap 'for p in ${pid:-} ${server:-}; do kill -9 -"$p" 2>/dev/null || kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

fail() { echo "version: $*" >&2; exit 1; }

source "$here/xvfb_common.sh"

mkdir -p "$work/files/site/dl" "$config"
printf '60;0.60 beta;3' >"$work/files/site/dl/ver2.txt"
printf '<b>Sponsors</b>' >"$work/files/site/dl/sponsor.txt"

mkfifo "$work/server-in"
set -m
python3 "$here/web_mock_server.py" "$work/files" <"$work/server-in" >"$work/server.txt" &
server=$!
set +m
exec 3>"$work/server-in"
wait_for 20 grep -q '^PORTS' "$work/server.txt" || fail "no mock server"
port=$(awk '/^PORTS/ {print $2; exit}' "$work/server.txt")

cat >"$config/QuorvelGUI.ini" <<INI
[check-version]
site=http://127.0.0.1:$port/static/site
mode=true
date=0
number=58
INI

set -m
HOME=$work "$program" -configpath "$config/" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
set +m
started=$SECONDS

new_version_window() { xdotool search --all --onlyvisible --pid "$pid" --name '^New version$' 2>/dev/null | head -n1; }
has_new_version() { [ -n "$(new_version_window)" ]; }
wait_for 90 has_new_version || fail "no New version window"
elapsed=$((SECONDS - started))
[ $elapsed -ge 9 ] || fail "the window came after ${elapsed}s, before the 10 s delay"

wid=$(new_version_window)
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 1
import -window root "$shot"

ini_number() { grep -q '^number=60$' "$config/QuorvelGUI.ini"; }
wait_for 10 ini_number || fail "number 60 not stored"
grep -q '^GET /static/site/dl/ver2.txt HTTP/1.1$' <(sed -n 's/^REQ //p' "$work/server.txt") || fail "no version request"
echo "version: New version window after ${elapsed}s, screenshot $shot"
