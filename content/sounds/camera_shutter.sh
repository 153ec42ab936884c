#!/usr/bin/env bash
# A friendly camera shutter: a crisp click, a short airy swish, and a second softer click.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/click1.wav" synth 0.025 square 2200-900 gain -10 fade q 0.001 0.025 0.02
sox -n -r $RATE -c 1 -b 16 "$WORK/swish.wav" synth 0.12 pinknoise gain -14 highpass 1800 fade q 0.01 0.12 0.09
sox -n -r $RATE -c 1 -b 16 "$WORK/click2.wav" synth 0.03 square 1600-700 gain -13 fade q 0.001 0.03 0.025
place "$WORK/swish_at.wav" 0.015 "$WORK/swish.wav"
place "$WORK/click2_at.wav" 0.11 "$WORK/click2.wav"
mix "$1" "$WORK/click1.wav" "$WORK/swish_at.wav" "$WORK/click2_at.wav"
