#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, as xvfb-run does, but
# with the display number picked by the server itself (-displayfd): xvfb-run
# -a picks it from the lock files it sees, so two tests starting at once
# could take the same number and one of them lose its server mid-run.
#
#   xvfb_run.sh [-a] [-s "SERVER ARGUMENTS"] COMMAND...
set -uo pipefail
server_args="-screen 0 1600x1000x24"
while [ $# -gt 0 ]; do
  case $1 in
    -a) shift ;;
    -s) server_args=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-a] [-s ARGS] COMMAND..." >&2; exit 2; }

dir=$(mktemp -d)
xvfb=
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi; rm -rf "$dir"' EXIT
# shellcheck disable=SC2086  # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/server.log" &
xvfb=$!
# The server writes its number once it takes connections.
for _ in $(seq 300); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb gave no display within 30 s" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
unset XAUTHORITY
"$@"
