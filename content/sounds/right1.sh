#!/usr/bin/env bash
# A single sparkling ding.
source "$(dirname "$0")/lib/sound_lib.sh"
note "$WORK/a.wav" 0.5 88 pluck -4
note "$WORK/b.wav" 0.5 100 sine -20 0.5
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 25 50 40 norm -3
