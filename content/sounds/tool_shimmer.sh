#!/usr/bin/env bash
# A highlight swept on: a soft swish with a rising sparkle over it.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/s.wav" synth 0.8 pinknoise gain -12 bandpass 3000 0.8q fade h 0.2 0.8 0.4
note "$WORK/n1.wav" 0.25 88 sine -16
note "$WORK/n2.wav" 0.25 92 sine -16
note "$WORK/n3.wav" 0.35 95 sine -16
place "$WORK/p2.wav" 0.15 "$WORK/n2.wav"
place "$WORK/p3.wav" 0.3 "$WORK/n3.wav"
mix "$WORK/m.wav" "$WORK/s.wav" "$WORK/n1.wav" "$WORK/p2.wav" "$WORK/p3.wav"
sox "$WORK/m.wav" -b 16 "$1" gain -4 reverb 20 50 40 norm -6
