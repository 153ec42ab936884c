#!/usr/bin/env bash
# Lipstick on the lips: a soft, creamy glide.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.6 brownnoise gain -8 bandpass 1400 1.5q fade h 0.15 0.6 0.25
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 0.6 sine 760-820 gain -28 fade h 0.15 0.6 0.25
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" pad 0 0.1 norm -7
