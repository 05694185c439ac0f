#!/bin/sh
# A scripted UCI engine for the faults no real engine shows on demand.
# The first argument picks the behaviour:
#   silent      reads its input and never answers
#   crash       handshakes, then dies in the middle of its first search
#   garbage     answers the handshake between lines of noise
#   longline    sends a 40,000-byte line before "uciok"
#   ignoreterm  ignores SIGINT, SIGTERM and "quit"
#   lc0         searches with Lc0-style per-move statistics
#   json        searches with "info ... json" tables
#   banner      prints a banner at once, before anyone asked
#   closein     answers the first "isready", then closes its input, says
#               "info string input closed" and sleeps
#   closeout    at its first search closes its output and sleeps on
#   lateuci     answers "uci" only once the file named by the second
#               argument exists
#   table       answers each position from the table file named by the
#               second argument; a third argument names a file that gets
#               every line read.  The table holds blocks
#                   position <text after "position ", exactly as sent>
#                   <lines printed on "go">
#                   @wait
#                   <lines printed on "stop">
#                   end
#               "position *" answers positions no block names; a block
#               with no lines is an engine that never answers; "@wait"
#               and what follows are optional.  A line "@delay S" waits S
#               seconds before the lines after it.
mode="$1"
table="$2"
log="$3"
position=""

# Prints the lines of the current position's block for "go" or "stop",
# waiting where a line says "@delay S" (awk writes the lines: a flood of
# them comes out as fast as the reader takes them).
answer() {
    key="position $position"
    if ! grep -qxF -- "$key" "$table"; then key="position *"; fi
    awk -v key="$key" -v phase="$1" '
        !on && $0 == key { on = 1; next }
        on && $0 == "end" { exit }
        on && $0 == "@wait" { if (phase == "go") exit; waited = 1; next }
        on && (phase == "go" || waited) && /^@delay / { fflush(); system("sleep " substr($0, 8)); next }
        on && (phase == "go" || waited) { print }
    ' "$table"
}

if [ "$mode" = ignoreterm ]; then
    trap '' INT TERM
fi
if [ "$mode" = banner ]; then
    echo "id name BannerEngine printed too early"
    echo "banner done" >&2
fi

handshake() {
    echo "id name Fake $mode"
    echo "id author QuorvelGUI tests"
    echo "option name Hash type spin default 16 min 1 max 1024"
    echo "option name Ponder type check default false"
    echo "option name Style type combo default Normal var Solid var Normal var Risky"
    echo "option name UCI_AnalyseMode type check default false"
    echo "option name Broken"
    if [ "$mode" = table ]; then
        echo "option name MultiPV type spin default 1 min 1 max 500"
        echo "option name Threads type spin default 1 min 1 max 512"
    fi
    echo "uciok"
}

while IFS= read -r line; do
    case "$mode" in
    silent) continue ;;
    table)
        if [ -n "$log" ]; then printf '%s\n' "$line" >> "$log"; fi
        case "$line" in
        position\ *) position="${line#position }"; continue ;;
        go*) answer go; continue ;;
        stop) answer stop; continue ;;
        esac
        ;;
    esac
    case "$line" in
    uci)
        if [ "$mode" = garbage ]; then
            printf '\001\002\377 binary noise\n'
            echo "hello from nowhere"
            printf 'info depth x score cp\n'
            printf 'bestmove\n'
        fi
        if [ "$mode" = lateuci ]; then
            while [ ! -e "$2" ]; do sleep 0.02; done
        fi
        if [ "$mode" = longline ]; then
            head -c 40000 /dev/zero | tr '\0' 'x'
            echo
        fi
        handshake
        ;;
    isready)
        echo "readyok"
        if [ "$mode" = closein ]; then
            exec 0<&-
            echo "info string input closed"
            sleep 5
            exit 0
        fi
        ;;
    go*)
        case "$mode" in
        crash)
            echo "info depth 1 score cp 10 nodes 100 pv e2e4"
            exit 3
            ;;
        closeout)
            echo "info depth 1 score cp 10 nodes 100 pv e2e4"
            exec 1>&-
            sleep 30
            exit 0
            ;;
        lc0)
            echo "info string e2e4 (322 ) N:     123 (+ 2) (P: 10.52%) (Q:  0.01234)"
            echo "info string d2d4 (293 ) N:      99 (+ 1) (P:  9.11%) (Q: -0.00200)"
            echo "info string node  (20 ) N:     222 (+ 3) (P: 100.0%) (Q:  0.00900)"
            echo "info depth 3 seldepth 5 score cp 21 nodes 3000000000 nps 3000000000 tbhits 0 time 1 pv e2e4 e7e5"
            echo "bestmove e2e4 ponder e7e5"
            ;;
        json)
            echo 'info depth 1 json {"table":{"name":"moves","header":["move","visits"],"rows":[["e2e4",10],["d2d4",7]]},"arrow":["e2e4","d2d4"],"bubble":{"cell":"e4","value":3}} nodes 5'
            echo "bestmove d2d4"
            ;;
        *)
            echo "info depth 1 score cp 5 nodes 10 pv e2e4"
            echo "bestmove e2e4"
            ;;
        esac
        ;;
    quit)
        if [ "$mode" != ignoreterm ]; then exit 0; fi
        ;;
    esac
done
