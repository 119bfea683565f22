#!/bin/sh
# What the host and scripts/randomplay accept: each bad flag, Java property
# or setting is refused with a message and exit 2 before anything runs, and
# the edges of the good ones are played. A case line is the words of one run
# ("game" stands for the host with --headless, the Resources and a save
# directory); the output is each case, its exit code and the host's own
# "game:" lines (with --help, its standard output).
# Usage: host_settings.sh GAME RESOURCES WORK SOURCE_DIR
set -u
game=$1 resources=$2 work=$3 source=$4
rm -rf "$work"
mkdir -p "$work/save"
echo quit >"$work/quit.script"

check() {
    label=$*
    for w in "$@"; do
        shift
        case $w in
        game) set -- "$@" "$game" --headless --resources "$resources" --save-dir "$work/save" ;;
        randomplay) set -- "$@" "$source/../../scripts/randomplay" ;;
        *) set -- "$@" "$w" ;;
        esac
    done
    # A run that is wrongly let through stops at quit or, at worst, at the timeout.
    (cd "$work" && timeout 30 env -u NEND_API_KEY -u NEND_SPOT_ID TZ=UTC "$@") >"$work/out" 2>"$work/err"
    echo "$label: exit $?"
    grep -E '^(game|randomplay): ' "$work/err"
    case $label in *--help*) cat "$work/out" ;; esac
}

check game --help --frame 0x0
check game --frame 0x0 --script quit.script
check game --frame 640x0 --script quit.script
check game --frame 100000x100000 --script quit.script
check game --frame 8193x1136 --script quit.script
check game --frame +640x1136 --script quit.script
check game --frame 8192x1 --script quit.script
check game --frame 1x8192 --script quit.script
check game --script ''
check game --save-dir '' --script quit.script
check game --resources '' --script quit.script
check game --java --java-option -Dgame.apiLevel=abc --script quit.script
check game --java --java-option -Dgame.apiLevel=0 --script quit.script
check game --java --java-option -Dgame.apiLevel=0x1e --script quit.script
check game --java --java-option -Dgame.videoReady=maybe --script quit.script
check game --java --java-option -Dgame.autoCallbacks= --script quit.script
check game --java --java-option -Dgame.videoready=true --script quit.script
check NEND_API_KEY=0123456789abcdef game --script quit.script
check NEND_API_KEY=0123456789ABCDEF0123456789abcdef01234567 game --script quit.script
check NEND_API_KEY= game --script quit.script
check NEND_SPOT_ID=12345 game --script quit.script
check NEND_SPOT_ID=12345x game --script quit.script
check NEND_API_KEY=ffffffffffffffffffffffffffffffffffffffff NEND_SPOT_ID=123456 game --script quit.script
check randomplay --seeds 5-1
check randomplay --seeds 1-3,x
check randomplay --seeds ''
check randomplay --ci --actions 0
