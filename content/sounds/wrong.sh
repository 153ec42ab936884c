#!/usr/bin/env bash
# "Not quite": a gentle falling pair, soft rather than harsh.
source "$(dirname "$0")/lib/sound_lib.sh"
note "$WORK/a.wav" 0.18 67 triangle -8 0.12
note "$WORK/b0.wav" 0.3 61 triangle -8 0.25
place "$WORK/b.wav" 0.15 "$WORK/b0.wav"
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" norm -5
