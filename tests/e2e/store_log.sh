#!/bin/sh
# An hour of production on a save past the tutorial, then the background:
# the store folds its write-ahead log into the save there, and again at quit,
# so the log beside the save holds a few pages at most, whatever the hour
# wrote into it. The host waits for its next command while the log is
# measured.
# Usage: store_log.sh GAME RESOURCES WORK
set -eu
game=$1 resources=$2 work=$3
rm -rf "$work"
mkdir -p "$work/save"
wal="$work/save/UserDefault.sqlite-wal"
# The log's header and four frames of the store's 1 KB pages.
limit=$((32 + 4 * (1024 + 24)))

mkfifo "$work/commands"
TZ=UTC "$game" --headless --resources "$resources" --save-dir "$work/save" --clock 1767225600 --seed 7 \
    --script - <"$work/commands" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/commands"

# Waits until the host has printed line $1 (it prints after each command).
await() {
    tries=0
    until grep -qx "$1" "$work/out"; do
        tries=$((tries + 1))
        if [ $tries -gt 1200 ]; then
            kill $pid
            echo "the host never printed $1" >&2
            exit 1
        fi
        sleep 0.05
    done
}
logSize() { if [ -f "$wal" ]; then stat -c %s "$wal"; else echo 0; fi; }
verdict() {
    if [ "$2" -le $limit ]; then echo "$1: a few pages at most"; else echo "$1: more than a few pages"; fi
}

cat >&3 <<'COMMANDS'
set bool show_prologue true
set bool tutorial_end true
set text fecundity 100.000000
set text current_count 10000
set text total_count 10000
wait 3600
save tutorial_end
COMMANDS
await "tutorial_end=true"
verdict "the log after an hour" "$(logSize)"

printf 'background\nsave raid_now\n' >&3
await "raid_now=false"
verdict "the log after the background" "$(logSize)"

printf 'foreground\nwait 60\nquit\n' >&3
exec 3>&-
rc=0
wait $pid || rc=$?
echo "exit $rc"
verdict "the log after the quit" "$(logSize)"
