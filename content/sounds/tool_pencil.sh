#!/usr/bin/env bash
# A fine pencil or liner stroke: a soft, papery scratch with a little grain in it.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.5 pinknoise gain -8 bandpass 4200 1.5q tremolo 36 40 fade q 0.03 0.5 0.2
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 0.5 brownnoise gain -20 bandpass 1500 1q fade q 0.03 0.5 0.2
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" pad 0 0.1 norm -7
