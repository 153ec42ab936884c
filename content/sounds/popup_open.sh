#!/usr/bin/env bash
# A window opening: a soft upward sweep under a bright two-note sparkle.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/sweep.wav" synth 0.22 sine 420-880 gain -10 fade q 0.01 0.22 0.12
note "$WORK/n1.wav" 0.25 84 pluck -6
note "$WORK/n2.raw.wav" 0.3 91 pluck -8
place "$WORK/n2.wav" 0.08 "$WORK/n2.raw.wav"
sox -m "$WORK/sweep.wav" "$WORK/n1.wav" "$WORK/n2.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 30 50 50 norm -4
