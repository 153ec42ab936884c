#!/usr/bin/env bash
# A light "bloop" for a toast: two bubbly rising blips.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.09 sine 620-980 gain -6 fade q 0.004 0.09 0.06
sox -n -r $RATE -c 1 -b 16 "$WORK/b0.wav" synth 0.11 sine 880-1320 gain -8 fade q 0.004 0.11 0.08
place "$WORK/b.wav" 0.07 "$WORK/b0.wav"
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$WORK/c.wav"
sox "$WORK/c.wav" -b 16 "$1" pad 0 0.5 reverb 20 50 40 norm -4
