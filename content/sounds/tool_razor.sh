#!/usr/bin/env bash
# Razor stroke: a short, bright scrape through foam.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.45 brownnoise gain -6 bandpass 2600 1.2q tremolo 28 60 fade q 0.02 0.45 0.2
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 0.45 whitenoise gain -18 highpass 5000 fade q 0.01 0.45 0.3
sox -m "$WORK/a.wav" "$WORK/b.wav" "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.1 norm -5
