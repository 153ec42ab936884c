#!/usr/bin/env bash
# Powder puff: three soft pats, muffled, with a dusty whisper after each.
source "$(dirname "$0")/lib/sound_lib.sh"
for i in 0 1 2; do
  sox -n -r $RATE -c 1 -b 16 "$WORK/p$i.wav" synth 0.14 brownnoise gain -4 lowpass 600 fade q 0.003 0.14 0.12
  sox -n -r $RATE -c 1 -b 16 "$WORK/w$i.wav" synth 0.2 pinknoise gain -20 highpass 3000 fade q 0.02 0.2 0.15
  sox -m "$WORK/p$i.wav" "$WORK/w$i.wav" "$WORK/m$i.wav"
done
place "$WORK/m1d.wav" 0.28 "$WORK/m1.wav"
place "$WORK/m2d.wav" 0.56 "$WORK/m2.wav"
mix "$WORK/all.wav" "$WORK/m0.wav" "$WORK/m1d.wav" "$WORK/m2d.wav"
sox "$WORK/all.wav" -b 16 "$1" pad 0 0.1 norm -6
