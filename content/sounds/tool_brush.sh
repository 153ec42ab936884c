#!/usr/bin/env bash
# Make-up brush: a gentle swish that rises and falls, for the highlight and blush brushes.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.7 pinknoise gain -8 bandpass 3200 0.8q fade h 0.25 0.7 0.35
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 0.7 pinknoise gain -16 highpass 6000 fade h 0.3 0.7 0.3
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" pad 0 0.15 norm -6
