#!/usr/bin/env bash
# Shaving foam: a soft, airy hiss with a little bubbling, about a second long so it can repeat
# while the can is dragged.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/hiss.wav" synth 1.0 pinknoise gain -10 highpass 1800 lowpass 7000 fade q 0.05 1.0 0.25
sox -n -r $RATE -c 1 -b 16 "$WORK/bub.wav" synth 1.0 sine 320 tremolo 9 90 gain -22 fade q 0.05 1.0 0.3
sox -m "$WORK/hiss.wav" "$WORK/bub.wav" -b 16 "$1" norm -6
