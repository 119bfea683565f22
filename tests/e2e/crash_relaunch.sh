#!/bin/sh
# A return after a long absence, the host killed (SIGKILL: no flush on the way
# out) while it waits for its next command, and a relaunch 30 s later: the
# relaunch shows the save of one clean return, with the absence paid and its
# raid recorded once.
# Usage: crash_relaunch.sh GAME RESOURCES WORK SOURCE_DIR
set -eu
game=$1 resources=$2 work=$3 source=$4
rm -rf "$work"
mkdir -p "$work/crashed" "$work/clean"
keys="background_time current_count total_count raid_count raid_datetime_01 raid_lost_count_01"
keys="$keys beat_off_pattern_01 raid_datetime_02 raid_lost_total_count defense_count raid_now"
launch=1767225600
relaunch=$((launch + 1 + 20000 + 30))

host() {
    TZ=UTC "$game" --headless --resources "$resources" --save-dir "$1" --clock "$2" --seed 7 --script -
}
play() {
    cat "$source/crash_relaunch.play"
    echo "save $keys"
}

# The return, then the kill.
mkfifo "$work/commands"
host "$work/crashed" $launch <"$work/commands" >"$work/killed.out" 2>"$work/killed.err" &
pid=$!
exec 3>"$work/commands"
play >&3
tries=0
until grep -q '^total_count=' "$work/killed.out"; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
        kill -9 $pid
        echo "the host never printed the save" >&2
        exit 1
    fi
    sleep 0.05
done
kill -9 $pid
rc=0
wait $pid || rc=$?
exec 3>&-
echo "== the return, then the host killed (exit $rc)"
cat "$work/killed.out"
echo "== relaunched 30 s later"
echo "save $keys" | host "$work/crashed" $relaunch 2>"$work/relaunch.err"

# The same return ended cleanly, and its relaunch.
play | host "$work/clean" $launch >/dev/null 2>"$work/clean.err"
echo "== one clean return, relaunched 30 s later"
echo "save $keys" | host "$work/clean" $relaunch 2>"$work/clean-relaunch.err"
