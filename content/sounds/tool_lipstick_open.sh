#!/usr/bin/env bash
# The lipstick's cap comes off: a hollow pop and a tiny bright glint.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/pop.wav" synth 0.09 sine 900-300 gain -3 fade q 0.002 0.09 0.06
note "$WORK/g0.wav" 0.3 96 sine -14
place "$WORK/g.wav" 0.08 "$WORK/g0.wav"
mix "$WORK/m.wav" "$WORK/pop.wav" "$WORK/g.wav"
sox "$WORK/m.wav" -b 16 "$1" gain -6 reverb 20 50 30 norm -4
