#!/usr/bin/env bash
# "That's right": two bright rising notes.
source "$(dirname "$0")/lib/sound_lib.sh"
note "$WORK/a.wav" 0.35 81 pluck -6
note "$WORK/b0.wav" 0.45 88 pluck -6
place "$WORK/b.wav" 0.1 "$WORK/b0.wav"
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 25 50 40 norm -3
