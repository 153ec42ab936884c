#!/usr/bin/env bash
# A contact lens settles on the eye: a soft wet pop and a small glint.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/pop.wav" synth 0.12 sine 500-1300 gain -4 fade q 0.003 0.12 0.08
note "$WORK/g0.wav" 0.35 91 sine -14
place "$WORK/g.wav" 0.07 "$WORK/g0.wav"
mix "$WORK/m.wav" "$WORK/pop.wav" "$WORK/g.wav"
sox "$WORK/m.wav" -b 16 "$1" reverb 25 50 40 norm -5
